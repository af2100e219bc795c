# The browser build (scripts/web.sh runs it through emcmake). SDL2, SDL2_ttf, SDL2_image, Box2D
# and nlohmann-json are the static builds in build-web/deps/prefix, found through
# CMAKE_FIND_ROOT_PATH; OpenAL is emscripten's own, on Web Audio.
find_package(SDL2 REQUIRED)
find_package(SDL2_ttf REQUIRED)
# SDL2_image reads PNG with its own stb copy and writes it with its own miniz, but its CMake
# package asks for libpng whenever PNG is on; an empty target answers that.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED)
find_package(box2d REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()
# The desktop finds these two through pkg-config; the rest of the build names them so.
add_library(PkgConfig::SDL2_TTF ALIAS SDL2_ttf::SDL2_ttf-static)
add_library(PkgConfig::SDL2_IMAGE ALIAS SDL2_image::SDL2_image-static)
set(OPENAL_LIBRARY openal)
set(OPENAL_INCLUDE_DIR "")

# The JSON reader catches its own errors, so exceptions stay on. Clang 14 warns that the
# experimental coroutine header it still needs (coro.hpp) will go away in the next version.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

set(TW_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(TW_WEB_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Where the DejaVu Sans faces are")

# Turns the program into the page: totemwood.html, .js, .wasm and .data (data/ and the fonts,
# loaded before main starts; the text layer looks for fonts in /data/fonts).
function(tw_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  # SHELL: keeps the repeated --preload-file from being folded into one.
  set(preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data")
  foreach(face DejaVuSans DejaVuSans-Bold DejaVuSans-Oblique DejaVuSans-BoldOblique)
    list(APPEND preload "SHELL:--preload-file ${TW_WEB_FONT_DIR}/${face}.ttf@/data/fonts/${face}.ttf")
  endforeach()
  target_link_options(${target} PRIVATE
    -sUSE_SDL=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMINIFY_HTML=0 -lopenal -lidbfs.js
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free -sEXPORTED_RUNTIME_METHODS=UTF8ToString,allocateUTF8
    "SHELL:--shell-file ${TW_WEB_DIR}/shell.html" "SHELL:--pre-js ${TW_WEB_DIR}/pre.js" ${preload})
  # Relink when the page's own files or the data change.
  file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TW_WEB_DIR}/shell.html ${TW_WEB_DIR}/pre.js ${data_files})
endfunction()
