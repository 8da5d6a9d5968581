# The browser build's dependencies (included by EngineDependencies.cmake under emscripten). The
# same target names as the desktop build, so the module CMake files do not care which one they are
# in; global like those, so every folder of the build sees them.

# Debian's header-only libraries, each from its own folder: the host's whole /usr/include on the
# include path would shadow the WebAssembly sysroot's C library headers.
set(ENG_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
foreach(dir glm nlohmann)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing (scripts/setup installs it)")
  endif()
  file(MAKE_DIRECTORY ${ENG_HOST_INCLUDE})
  file(CREATE_LINK /usr/include/${dir} ${ENG_HOST_INCLUDE}/${dir} SYMBOLIC)
endforeach()

add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

add_library(glm::glm INTERFACE IMPORTED GLOBAL)
target_include_directories(glm::glm SYSTEM INTERFACE ${ENG_HOST_INCLUDE})

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${ENG_HOST_INCLUDE})

# Bullet compiled from Debian's sources with em++ by scripts/web-deps, into the repository's build/.
cmake_path(SET ENG_WEB_BULLET_DEFAULT NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../../build/web-deps/bullet")
set(ENG_WEB_BULLET_ROOT "${ENG_WEB_BULLET_DEFAULT}" CACHE PATH
    "Bullet built with em++ (scripts/web-deps)")
if(NOT EXISTS ${ENG_WEB_BULLET_ROOT}/lib/libBulletDynamics.a)
  message(FATAL_ERROR "no em++ Bullet in ${ENG_WEB_BULLET_ROOT}: run scripts/web-deps")
endif()
add_library(eng_bullet INTERFACE)
target_include_directories(eng_bullet SYSTEM INTERFACE ${ENG_WEB_BULLET_ROOT}/include/bullet)
target_link_libraries(eng_bullet INTERFACE
  ${ENG_WEB_BULLET_ROOT}/lib/libBulletDynamics.a ${ENG_WEB_BULLET_ROOT}/lib/libBulletCollision.a
  ${ENG_WEB_BULLET_ROOT}/lib/libLinearMath.a)

# stb's implementations compiled here (Debian's libstb is a host library); they are C.
enable_language(C)
add_library(eng_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/stb_impl.c)
target_include_directories(eng_stb SYSTEM PUBLIC /usr/include/stb)

# GLFW 3 and WebGL 2 are emscripten's own libraries.
add_library(glfw INTERFACE IMPORTED GLOBAL)
target_link_options(glfw INTERFACE -sUSE_GLFW=3)
add_library(eng_gl INTERFACE)
target_link_options(eng_gl INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# OpenAL is emscripten's own too (on WebAudio); platform/audio links it as -lopenal.
# No fontconfig: the page bundles its font file.
add_library(eng_fontconfig INTERFACE)
