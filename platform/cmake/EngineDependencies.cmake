# The engine's dependencies, found once for the whole build (their targets are global, so water/,
# the game and a consumer's own folders all see them). Every one comes from Debian packages
# installed by scripts/setup. The browser build (EMSCRIPTEN) takes only what WebAssembly can
# have: the header-only libraries from their own folders, GLFW and WebGL 2 from emscripten, and
# Bullet from its cached em++ build.
include_guard(GLOBAL)

if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED GLOBAL)
find_package(glm REQUIRED GLOBAL)
find_package(nlohmann_json REQUIRED GLOBAL)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET GLOBAL bullet)
find_package(glfw3 REQUIRED GLOBAL)
find_package(Fontconfig REQUIRED GLOBAL)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET GLOBAL epoxy)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET GLOBAL openal)

# Bullet's CMake config gives relative paths; its pkg-config file is right. Its headers are
# included as system headers so that our warnings stay ours.
add_library(eng_bullet INTERFACE)
target_include_directories(eng_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(eng_bullet INTERFACE ${BULLET_LINK_LIBRARIES})

# stb is a set of single-file libraries; Debian ships them prebuilt in libstb.
add_library(eng_stb INTERFACE)
target_include_directories(eng_stb SYSTEM INTERFACE /usr/include/stb)
target_link_libraries(eng_stb INTERFACE stb)

# GL through libepoxy (GL 3.3 core or GL ES 3.0, whichever context the window got).
add_library(eng_gl INTERFACE)
target_link_libraries(eng_gl INTERFACE PkgConfig::EPOXY)

# The system font for UI text.
add_library(eng_fontconfig INTERFACE)
target_link_libraries(eng_fontconfig INTERFACE Fontconfig::Fontconfig)
target_compile_definitions(eng_fontconfig INTERFACE ENG_HAS_FONTCONFIG)
