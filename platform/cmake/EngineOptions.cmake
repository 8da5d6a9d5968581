# The engine's build settings, for the engine's own code and for a project that builds on it.
#
#   include(<engine>/platform/cmake/EngineOptions.cmake)   (platform/CMakeLists.txt does it)
#   eng_compile_options()   every target made after this in the calling folder and below gets
#                           the engine's flags and warnings
#
# platform_flags carries what every translation unit linked with the engine must share (the
# language level, no contraction into fused multiply-adds, the sanitizers, the WebAssembly
# features); each engine library links it publicly, so a consumer gets it by linking a module.
include_guard(GLOBAL)

option(ENG_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ENG_WERROR "Treat warnings as errors" OFF)

# Same float results on every CPU: no fused multiply-add contraction anywhere (the water solver
# also flushes subnormals to zero where the hardware can; README says where results can differ).
set(ENG_SHARED_COMPILE_OPTIONS -ffp-contract=off)
set(ENG_SHARED_LINK_OPTIONS)
if(EMSCRIPTEN)
  # WebAssembly SIMD (Chrome and Edge 91, Firefox 89, Safari 16.4 and later; README). No tail
  # calls: the routines hand control on through their scheduler's loop.
  list(APPEND ENG_SHARED_COMPILE_OPTIONS -msimd128)
  # Its clang 14 has the coroutines only as std::experimental (platform/routine/coroutine.h) and
  # warns about that on every coroutine.
  list(APPEND ENG_SHARED_COMPILE_OPTIONS
    $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
endif()
if(ENG_SANITIZE)
  list(APPEND ENG_SHARED_COMPILE_OPTIONS
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  list(APPEND ENG_SHARED_LINK_OPTIONS -fsanitize=address,undefined)
endif()

# Warnings are the engine's own rule for its code; a consumer opts in with eng_compile_options().
set(ENG_WARNING_OPTIONS $<$<COMPILE_LANGUAGE:CXX>:-Wall> $<$<COMPILE_LANGUAGE:CXX>:-Wextra>)
if(ENG_WERROR)
  list(APPEND ENG_WARNING_OPTIONS $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
endif()

add_library(platform_flags INTERFACE)
target_compile_features(platform_flags INTERFACE cxx_std_20)
target_compile_options(platform_flags INTERFACE ${ENG_SHARED_COMPILE_OPTIONS})
target_link_options(platform_flags INTERFACE ${ENG_SHARED_LINK_OPTIONS})

# A macro, so that the language settings land in the calling folder's scope. A folder that
# inherits them from its parent (platform/ inside the game's tree) adds nothing twice.
macro(eng_compile_options)
  if(NOT ENG_COMPILE_OPTIONS_APPLIED)
    set(ENG_COMPILE_OPTIONS_APPLIED ON)
    if(NOT DEFINED CMAKE_CXX_STANDARD)
      set(CMAKE_CXX_STANDARD 20)
    endif()
    set(CMAKE_CXX_STANDARD_REQUIRED ON)
    set(CMAKE_CXX_EXTENSIONS OFF)
    add_compile_options(${ENG_SHARED_COMPILE_OPTIONS} ${ENG_WARNING_OPTIONS})
    add_link_options(${ENG_SHARED_LINK_OPTIONS})
  endif()
endmacro()
