# Every outside library enters the build here, as imported targets, so a
# missing package fails at configure time with a clear message.

find_package(Threads REQUIRED)

find_package(SDL REQUIRED)
find_package(SDL_mixer REQUIRED)
find_package(SDL_image REQUIRED)
if(NOT TARGET kest::sdl)
  add_library(kest::sdl INTERFACE IMPORTED)
  set_target_properties(kest::sdl PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${SDL_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${SDL_LIBRARY}"
    INTERFACE_COMPILE_DEFINITIONS "_GNU_SOURCE=1;_REENTRANT")
  add_library(kest::sdl_mixer INTERFACE IMPORTED)
  set_target_properties(kest::sdl_mixer PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${SDL_MIXER_INCLUDE_DIRS}"
    INTERFACE_LINK_LIBRARIES "${SDL_MIXER_LIBRARIES};kest::sdl")
  add_library(kest::sdl_image INTERFACE IMPORTED)
  set_target_properties(kest::sdl_image PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${SDL_IMAGE_INCLUDE_DIRS}"
    INTERFACE_LINK_LIBRARIES "${SDL_IMAGE_LIBRARIES};kest::sdl")
endif()

set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED)          # OpenGL::GL OpenGL::GLU
find_package(GLEW REQUIRED)            # GLEW::GLEW
find_package(box2d CONFIG REQUIRED)    # box2d::box2d
find_package(CURL REQUIRED)            # CURL::libcurl
find_package(X11 REQUIRED)             # X11::X11

find_path(LODEPNG_INCLUDE_DIR lodepng.h)
find_library(LODEPNG_LIBRARY lodepng)
if(NOT LODEPNG_INCLUDE_DIR OR NOT LODEPNG_LIBRARY)
  message(FATAL_ERROR "LodePNG not found: install liblodepng-dev (tools/install-deps)")
endif()
if(NOT TARGET kest::lodepng)
  add_library(kest::lodepng INTERFACE IMPORTED)
  set_target_properties(kest::lodepng PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${LODEPNG_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${LODEPNG_LIBRARY}")
endif()

if(KEST_BUILD_TESTS)
  find_package(GTest REQUIRED)         # GTest::gtest GTest::gtest_main
endif()
