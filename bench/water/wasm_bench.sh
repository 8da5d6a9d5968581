#!/usr/bin/env bash
# Builds the wave timing driver for WebAssembly with SIMD (emscripten) and runs it under node;
# also reports whether the sub-step's loops came out as wasm SIMD (f32x4 operations in the
# disassembly). Usage: bench/water/wasm_bench.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-build/wasm-water}
mkdir -p "$out/include"
# GLM is header-only: Debian's copy, without the rest of /usr/include in the wasm build.
ln -sfn /usr/include/glm "$out/include/glm"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
flags=(-std=c++20 -O3 -DNDEBUG -msimd128 -ffp-contract=off -fno-trapping-math -fno-math-errno -I. -isystem "$out/include")
em++ "${flags[@]}" -c water/wave_solver.cpp -o "$out/wave_solver.o"
em++ "${flags[@]}" bench/water/wave_timing.cpp "$out/wave_solver.o" -o "$out/wave_timing.js" \
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node
simd=unknown
if command -v wasm-objdump >/dev/null; then
  simd=$(wasm-objdump -d "$out/wave_timing.wasm" | grep -c 'f32x4' || true)
elif command -v llvm-objdump-14 >/dev/null; then
  simd=$(llvm-objdump-14 -d "$out/wave_solver.o" | grep -c 'f32x4' || true)
fi
echo "f32x4 operations in the solver: $simd"
# Node 20 would fetch the .wasm as a URL; it reads the file with fetch off.
node --no-experimental-fetch "$out/wave_timing.js"
