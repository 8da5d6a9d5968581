#!/usr/bin/env bash
# scripts/check-includes on small trees: a clean one passes; each upward include fails and is
# named by file and line.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-includes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree() {  # a fresh tree whose layers include only downward
  rm -rf "$work/t"
  mkdir -p "$work/t"/game/{tuning,presentation,shaving,level,final,scenes} "$work/t"/{water,examples}
  mkdir -p "$work/t"/platform/{core,io,render,ui,tween}
  echo '#include "platform/core/x.h"' >"$work/t/water/w.h"
  printf '#include "platform/core/x.h"\n#include "platform/io/i.h"\n' >"$work/t/platform/render/r.h"
  printf '#include "platform/render/r.h"\n#include "platform/tween/t.h"\n' >"$work/t/platform/ui/u.h"
  echo '#include "platform/core/x.h"' >"$work/t/platform/core/y.cpp"
  echo '#include "water/w.h"' >"$work/t/game/presentation/p.h"
  printf '#include "game/presentation/p.h"\n#include <vector>\n' >"$work/t/game/shaving/s.cpp"
  printf '#include "game/shaving/s.h"\n#include "game/level/l.h"\n' >"$work/t/game/final/f.cpp"
  echo '#include "game/final/f.h"' >"$work/t/game/scenes/sc.cpp"
}

tree
"$check" "$work/t" || { echo "FAIL: a clean tree was rejected"; exit 1; }

fails() {  # <file> <line> <text>: the tree with that line added must fail, naming file:line
  tree
  printf '%s\n' "$3" >>"$work/t/$1"
  if out=$("$check" "$work/t" 2>&1); then
    echo "FAIL: accepted $1: $3"
    exit 1
  fi
  grep -q "^$1:$2: " <<<"$out" || { echo "FAIL: $1:$2 not named in: $out"; exit 1; }
}

fails game/shaving/s.cpp 3 '#include "game/level/level_generator.h"'
fails game/presentation/p.h 2 '  #  include <game/scenes/registry.h>'
fails game/final/f.cpp 3 '#include "game/scenes/final_stage.h"'
fails game/level/l.cpp 1 '#include "game/extras/thing.h"'
fails platform/core/x.h 1 '#include "game/level/save_data.h"'
fails platform/core/x.h 1 '#include "water/rivulo_surface.h"'
fails water/w.h 2 '#include "game/presentation/p.h"'
fails examples/e.cpp 1 '#include "game/scenes/registry.h"'
fails game/level/l.cpp 1 '#include "../scenes/registry.h"'
fails game/level/l.cpp 1 '#include "./level_generator.h"'
fails game/scenes/sc.cpp 2 '#include "../../platform/core/x.h"'
fails platform/core/x.h 1 '#include "platform/render/mesh.h"'
fails platform/io/i.h 1 '#include <platform/render/gl_api.h>'
fails platform/render/r.h 3 '#include "platform/ui/canvas.h"'
fails platform/tween/t.h 1 '#include "platform/io/input.h"'
echo "check-includes: all cases behave"
