# Every dependency comes from Debian packages installed by scripts/setup. The browser build
# (EMSCRIPTEN) takes only what WebAssembly can have: the header-only libraries from their own
# folders, GLFW and WebGL 2 from emscripten, and Bullet from its cached em++ build.
if(EMSCRIPTEN)
  include(cmake/WebDependencies.cmake)
  return()
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(glm REQUIRED)
find_package(CLI11 REQUIRED)
find_package(nlohmann_json REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(glfw3 REQUIRED)
find_package(Fontconfig REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)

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
