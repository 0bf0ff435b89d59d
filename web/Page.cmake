# The page: the game built for WebAssembly with its files, laid out in build-web/site/ (included
# by app/CMakeLists.txt in a web build). tools/web.sh builds and serves it.
set(VELMORA_SITE ${CMAKE_BINARY_DIR}/site)
set(VELMORA_PAGE_FILES ${CMAKE_BINARY_DIR}/page-files)
# Debian's own python3 (a python3 of another source on PATH lacks Debian's fontTools).
find_program(VELMORA_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(VELMORA_OGGENC oggenc REQUIRED)

# The fonts: Noto Sans CJK cut down to the characters of the game's texts.
file(GLOB_RECURSE VELMORA_TEXT_FILES CONFIGURE_DEPENDS ${VELMORA_ROOT}/game/*.tsv ${VELMORA_ROOT}/game/*.cpp
  ${VELMORA_ROOT}/game/*.h ${VELMORA_ROOT}/scenes/*.cpp ${VELMORA_ROOT}/assets/*.json)
set(VELMORA_PAGE_FONTS ${VELMORA_PAGE_FILES}/fonts/NotoSansCJK-Regular.ttc ${VELMORA_PAGE_FILES}/fonts/NotoSansCJK-Bold.ttc)
add_custom_command(
  OUTPUT ${VELMORA_PAGE_FONTS}
  COMMAND ${VELMORA_PYTHON} ${VELMORA_ROOT}/tools/web/subset-fonts.py ${VELMORA_PAGE_FILES}/fonts
          ${VELMORA_ROOT}/game ${VELMORA_ROOT}/scenes ${VELMORA_ROOT}/assets
  DEPENDS ${VELMORA_ROOT}/tools/web/subset-fonts.py ${VELMORA_TEXT_FILES}
  COMMENT "Cutting the CJK fonts down to the game's characters"
  VERBATIM)

# The sounds, compressed: the engine takes sound/NAME.ogg where sound/NAME.wav is not shipped.
set(VELMORA_PAGE_SOUNDS ${VELMORA_PAGE_FILES}/sound/.generated)
add_custom_command(
  OUTPUT ${VELMORA_PAGE_SOUNDS}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${VELMORA_ASSET_OVERLAY}/sound -DOUT=${VELMORA_PAGE_FILES}/sound
          -DOGGENC=${VELMORA_OGGENC} -P ${VELMORA_ROOT}/web/compress-sounds.cmake
  DEPENDS velmora_sounds ${VELMORA_SOUND_STAMP} ${VELMORA_ROOT}/web/compress-sounds.cmake
  COMMENT "Compressing the game's sounds for the page"
  VERBATIM)
add_custom_target(velmora_page_files DEPENDS ${VELMORA_PAGE_FONTS} ${VELMORA_PAGE_SOUNDS})

file(GLOB_RECURSE VELMORA_ASSET_FILES CONFIGURE_DEPENDS ${VELMORA_ROOT}/assets/*)
file(GLOB VELMORA_WEB_SOURCES CONFIGURE_DEPENDS ${VELMORA_ROOT}/web/*.html ${VELMORA_ROOT}/web/*.js
  ${VELMORA_ROOT}/web/*.css ${VELMORA_ROOT}/web/*.webmanifest ${VELMORA_ROOT}/web/icons/*)

# velmora_page(TARGET SITE_DIR): the target linked as the page's game (SITE_DIR/velmora.js,
# .wasm and .data), with the page's own files laid out beside it and the service worker's list of
# every file with their version (a hash of their contents), so that a second visit plays offline
# and a new build replaces the old files. SITE_DIR/sw.js, written last, stands for the whole page.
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
  add_custom_command(
    OUTPUT ${site}/sw.js
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${VELMORA_ROOT}/web -DSITE=${site} -P ${VELMORA_ROOT}/web/lay-out-site.cmake
    DEPENDS ${target} $<TARGET_FILE:${target}> ${VELMORA_WEB_SOURCES} ${VELMORA_ROOT}/web/lay-out-site.cmake
    COMMENT "Laying out the page in ${site}"
    VERBATIM)
endfunction()

velmora_page(velmora ${VELMORA_SITE})
add_custom_target(velmora_site ALL DEPENDS ${VELMORA_SITE}/sw.js)

# The page with the benchmarks' options (tests/web/bench.js builds and measures it).
add_executable(velmora_bench_page EXCLUDE_FROM_ALL ${VELMORA_ROOT}/bench/PageMain.cpp ${VELMORA_ROOT}/bench/RushHold.cpp)
target_include_directories(velmora_bench_page PRIVATE ${VELMORA_ROOT} ${VELMORA_ROOT}/game)
target_link_libraries(velmora_bench_page PRIVATE velmora_app)
velmora_page(velmora_bench_page ${CMAKE_BINARY_DIR}/bench-site)
add_custom_target(velmora_bench_site DEPENDS ${CMAKE_BINARY_DIR}/bench-site/sw.js)

# The page's stand-ins for what its standard library lacks, checked under node against the
# desktop library's answers (tests/web/run.js runs it).
add_executable(velmora_compat_test ${VELMORA_ROOT}/tests/web/compat/LibcxxCompatTest.cpp)
target_link_options(velmora_compat_test PRIVATE -sENVIRONMENT=node)
set_target_properties(velmora_compat_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
