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

# The four faces, cut down to the characters the game can show (Latin, punctuation, arrows and
# a few symbol blocks): 2.7 MB of fonts become about 0.6 MB to download. Without Debian's
# fontTools the whole faces go in.
set(TW_WEB_FONT_CHARS "U+0020-007E,U+00A0-017F,U+2000-206F,U+20AC,U+2190-21FF,U+2200-22FF,U+25A0-25FF,U+2600-26FF")
execute_process(COMMAND /usr/bin/python3 -c "import fontTools.subset" RESULT_VARIABLE tw_no_fonttools
  OUTPUT_QUIET ERROR_QUIET)

# Turns the program into the page: totemwood.html, .js, .wasm and .data (data/ and the fonts,
# loaded before main starts; the text layer looks for fonts in /data/fonts).
function(tw_web_page target)
  # SHELL: keeps the repeated --preload-file from being folded into one.
  set(preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data")
  set(fonts)
  foreach(face DejaVuSans DejaVuSans-Bold DejaVuSans-Oblique DejaVuSans-BoldOblique)
    set(font ${TW_WEB_FONT_DIR}/${face}.ttf)
    if(tw_no_fonttools EQUAL 0)
      set(cut ${CMAKE_BINARY_DIR}/web_fonts/${face}.ttf)
      add_custom_command(OUTPUT ${cut} DEPENDS ${font}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web_fonts
        COMMAND /usr/bin/python3 -m fontTools.subset ${font} --unicodes=${TW_WEB_FONT_CHARS}
                --layout-features=* --output-file=${cut}
        VERBATIM)
      set(font ${cut})
    endif()
    list(APPEND fonts ${font})
    list(APPEND preload "SHELL:--preload-file ${font}@/data/fonts/${face}.ttf")
  endforeach()
  add_custom_target(${target}_fonts DEPENDS ${fonts})
  add_dependencies(${target} ${target}_fonts)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  target_link_options(${target} PRIVATE
    -sUSE_SDL=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMINIFY_HTML=0 -lopenal -lidbfs.js
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free -sEXPORTED_RUNTIME_METHODS=UTF8ToString,allocateUTF8
    "SHELL:--shell-file ${TW_WEB_DIR}/shell.html" "SHELL:--pre-js ${TW_WEB_DIR}/pre.js" ${preload})
  # Relink when the page's own files, the data or the fonts change.
  file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TW_WEB_DIR}/shell.html ${TW_WEB_DIR}/pre.js
    ${data_files} ${fonts})
endfunction()
