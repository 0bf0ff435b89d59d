# The page: the game built for WebAssembly with its files, laid out in build-web/site/ (included
# by app/CMakeLists.txt in a web build). tools/web.sh builds and serves it.
set(VELMORA_SITE ${CMAKE_BINARY_DIR}/site)
# The plain build's tree lays out the page with both builds; the SIMD build's tree (its simd/
# folder, see the top CMakeLists.txt) links the game with the plain tree's page files, so that
# both builds preload the same velmora.data, which the site holds once.
set(VELMORA_SIMD_TREE ${CMAKE_BINARY_DIR}/simd)
if(VELMORA_WEB_SIMD)
  set(VELMORA_PAGE_FILES ${VELMORA_WEB_PLAIN_TREE}/page-files)
  add_custom_target(velmora_page_files)
else()
  set(VELMORA_PAGE_FILES ${CMAKE_BINARY_DIR}/page-files)
endif()
set(VELMORA_PAGE_FONTS ${VELMORA_PAGE_FILES}/fonts/NotoSansCJK-Regular.ttc ${VELMORA_PAGE_FILES}/fonts/NotoSansCJK-Bold.ttc)
set(VELMORA_PAGE_SOUNDS ${VELMORA_PAGE_FILES}/sound/.generated)
# Debian's own python3 (a python3 of another source on PATH lacks Debian's fontTools).
find_program(VELMORA_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(VELMORA_OGGENC oggenc REQUIRED)
# binaryen's, which emscripten runs too: the layout checks which build has vector instructions.
find_program(VELMORA_WASM_OPT wasm-opt REQUIRED)

if(NOT VELMORA_WEB_SIMD)
# The fonts: Noto Sans CJK cut down to the characters of the game's texts.
file(GLOB_RECURSE VELMORA_TEXT_FILES CONFIGURE_DEPENDS ${VELMORA_ROOT}/game/*.tsv ${VELMORA_ROOT}/game/*.cpp
  ${VELMORA_ROOT}/game/*.h ${VELMORA_ROOT}/scenes/*.cpp ${VELMORA_ROOT}/assets/*.json)
add_custom_command(
  OUTPUT ${VELMORA_PAGE_FONTS}
  COMMAND ${VELMORA_PYTHON} ${VELMORA_ROOT}/tools/web/subset-fonts.py ${VELMORA_PAGE_FILES}/fonts
          ${VELMORA_ROOT}/game ${VELMORA_ROOT}/scenes ${VELMORA_ROOT}/assets
  DEPENDS ${VELMORA_ROOT}/tools/web/subset-fonts.py ${VELMORA_TEXT_FILES}
  COMMENT "Cutting the CJK fonts down to the game's characters"
  VERBATIM)

# The sounds, compressed: the engine takes sound/NAME.ogg where sound/NAME.wav is not shipped.
add_custom_command(
  OUTPUT ${VELMORA_PAGE_SOUNDS}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${VELMORA_ASSET_OVERLAY}/sound -DOUT=${VELMORA_PAGE_FILES}/sound
          -DOGGENC=${VELMORA_OGGENC} -P ${VELMORA_ROOT}/web/compress-sounds.cmake
  DEPENDS velmora_sounds ${VELMORA_SOUND_STAMP} ${VELMORA_ROOT}/web/compress-sounds.cmake
  COMMENT "Compressing the game's sounds for the page"
  VERBATIM)
add_custom_target(velmora_page_files DEPENDS ${VELMORA_PAGE_FONTS} ${VELMORA_PAGE_SOUNDS})
endif()

file(GLOB_RECURSE VELMORA_ASSET_FILES CONFIGURE_DEPENDS ${VELMORA_ROOT}/assets/*)
file(GLOB VELMORA_WEB_SOURCES CONFIGURE_DEPENDS ${VELMORA_ROOT}/web/*.html ${VELMORA_ROOT}/web/*.js
  ${VELMORA_ROOT}/web/*.css ${VELMORA_ROOT}/web/*.webmanifest ${VELMORA_ROOT}/web/icons/*)

# velmora_page(TARGET SITE_DIR): the target linked as the page's game (SITE_DIR/velmora.js,
# .wasm and .data; in the SIMD tree the same, which the plain tree's SITE_DIR takes as
# velmora-simd.js and .wasm), with the page's own files laid out beside it and the service
# worker's list of every file with their version (a hash of their contents), so that a second
# visit plays offline and a new build replaces the old files. SITE_DIR/sw.js, written last, stands for the whole page.
function(velmora_page target site)
  add_dependencies(${target} velmora_page_files)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site} OUTPUT_NAME velmora)
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
    -lidbfs.js -sEXIT_RUNTIME=0 "-sEXPORTED_FUNCTIONS=_main,_velmora_page_back"
    "--pre-js=${VELMORA_ROOT}/web/pre.js"
    "--preload-file=${VELMORA_ROOT}/assets@/assets" "--exclude-file=*.md"
    "--preload-file=${VELMORA_PAGE_FILES}/sound@/assets-built/sound"
    "--preload-file=${VELMORA_PAGE_FILES}/fonts@/fonts")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${VELMORA_ROOT}/web/pre.js ${VELMORA_ASSET_FILES}
    ${VELMORA_PAGE_FONTS} ${VELMORA_PAGE_SOUNDS})
  if(VELMORA_WEB_SIMD)
    return()  # the plain tree lays out the page
  endif()
  # The SIMD build of the same page, linked in the SIMD tree's folder of the same name.
  get_filename_component(name ${site} NAME)
  set(simd ${VELMORA_SIMD_TREE}/${name})
  add_custom_command(
    OUTPUT ${site}/sw.js
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${VELMORA_ROOT}/web -DSITE=${site} -DSIMD=${simd}
            -DWASM_OPT=${VELMORA_WASM_OPT} -P ${VELMORA_ROOT}/web/lay-out-site.cmake
    DEPENDS ${target} $<TARGET_FILE:${target}> ${VELMORA_WEB_SOURCES} ${VELMORA_ROOT}/web/lay-out-site.cmake
            ${simd}/velmora.js ${simd}/velmora.wasm ${simd}/velmora.data
    COMMENT "Laying out the page in ${site}"
    VERBATIM)
endfunction()

velmora_page(velmora ${VELMORA_SITE})
if(NOT VELMORA_WEB_SIMD)
  add_custom_target(velmora_site ALL DEPENDS ${VELMORA_SITE}/sw.js)
endif()

# The page with the benchmarks' options (tests/web/bench.js builds and measures it).
add_executable(velmora_bench_page EXCLUDE_FROM_ALL ${VELMORA_ROOT}/bench/PageMain.cpp ${VELMORA_ROOT}/bench/RushHold.cpp)
target_include_directories(velmora_bench_page PRIVATE ${VELMORA_ROOT} ${VELMORA_ROOT}/game)
target_link_libraries(velmora_bench_page PRIVATE velmora_app)
velmora_page(velmora_bench_page ${CMAKE_BINARY_DIR}/bench-site)
if(VELMORA_WEB_SIMD)
  return()  # the page's own tests run on the plain tree
endif()
add_custom_target(velmora_bench_site DEPENDS ${CMAKE_BINARY_DIR}/bench-site/sw.js)

# The page's stand-ins for what its standard library lacks, checked under node against the
# desktop library's answers (tests/web/run.js runs it).
add_executable(velmora_compat_test ${VELMORA_ROOT}/tests/web/compat/LibcxxCompatTest.cpp)
target_link_options(velmora_compat_test PRIVATE -sENVIRONMENT=node)
set_target_properties(velmora_compat_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
