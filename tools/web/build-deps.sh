#!/usr/bin/env bash
# Builds every C and C++ library the game links for WebAssembly, from Debian's own source
# packages, with Debian's emscripten. Nothing but Debian's archive is used.
#
#   bash tools/web/build-deps.sh [--threads]     build (or find in the cache) and print the prefix
#   bash tools/web/build-deps.sh --versions      print the source packages and versions it builds
#
# The libraries land in a prefix inside a cache keyed by the source versions, emscripten's version,
# the thread mode and this script, so a second run only checks the versions and prints the prefix.
# Progress goes to stderr; the prefix alone is printed on stdout.
#
#   VELMORA_WEB_CACHE   cache root (default ${XDG_CACHE_HOME:-~/.cache}/velmora-web)
#   VELMORA_WEB_JOBS    parallel jobs for the whole build (default: cores, at most 8)
#   VELMORA_WEB_REFRESH=1  read the archive's source lists again even when they are less than a day old
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SELF="$HERE/build-deps.sh"
CACHE_ROOT="${VELMORA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora-web}"
JOBS="${VELMORA_WEB_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}"

# Source packages, in build order. The names are Debian's source package names.
SOURCES=(zlib libpng1.6 freetype harfbuzz libsdl2 libsdl2-ttf libjpeg-turbo libsdl2-image libsdl2-mixer
  pcre2 sqlite3 openssl libmd)
# Debian packages this script needs on the build machine.
TOOLS=(emscripten dpkg-dev cmake make ninja-build pkg-config tcl perl python3 nlohmann-json3-dev xz-utils util-linux)

log() { echo "web-deps: $*" >&2; }

# emcc's JavaScript passes need acorn, which Debian installs as a node module under
# /usr/share/nodejs; a node that is not Debian's own does not look there by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# emcc checks its tools on every call unless told not to; the cache key covers their versions.
export EMCC_SKIP_SANITY_CHECK=1
# Programs emscripten 3.1.6 builds fetch their .wasm when fetch exists, which node 18 and later
# have, and a file path is no URL: configure checks that run programs need node without it.
NODE_RUN="$(command -v node || echo /usr/bin/node);--no-experimental-fetch"
die() {
  log "$*"
  exit 1
}

# ---------------------------------------------------------------------------------------------
# Tools from Debian, installed when missing (the same way tools/setup.sh does it).
install_tools() {
  local missing=() p
  for p in "${TOOLS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# ---------------------------------------------------------------------------------------------
# A private apt configuration that only knows the deb-src lines of the system's Debian suites,
# so apt-get source works without touching the system's apt configuration or lists.
APT_DIR="$CACHE_ROOT/apt"
SRC_DIR="$CACHE_ROOT/src"
APT_OPTS=(-o "Dir::Etc::SourceList=$APT_DIR/sources.list" -o "Dir::Etc::SourceParts=$APT_DIR/sources.list.d"
  -o "Dir::State::Lists=$APT_DIR/lists" -o "Dir::Cache=$APT_DIR/cache")
[ "$(id -u)" -eq 0 ] && APT_OPTS+=(-o "APT::Sandbox::User=root")

# Prints "deb-src [signed-by=...] URI SUITE COMPONENTS" for every Debian suite the system uses
# (those named after the release: bookworm, bookworm-updates, bookworm-security).
system_deb_src_lines() {
  local codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  [ -n "$codename" ] || die "no VERSION_CODENAME in /etc/os-release"
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v c="$codename" '$1 == "deb" {
        i = 2; opts = ""
        if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
        if ($(i + 1) == c || index($(i + 1), c "-") == 1) {
          line = "deb-src" opts; for (j = i; j <= NF; j++) line = line " " $j; print line
        }
      }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas: one line per suite of every stanza whose types include deb.
    awk -v c="$codename" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no")
          for (s = 1; s <= ns; s++)
            if (suite[s] == c || index(suite[s], c "-") == 1)
              for (u = 1; u <= nu; u++)
                print "deb-src" (key != "" ? " [signed-by=" key "]" : "") " " uri[u] " " suite[s] " " comps
        types = ""; enabled = ""; key = ""; comps = ""; nu = 0; ns = 0
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      {
        k = $1; sub(/:$/, "", k); v = $0; sub(/^[^:]*:[ \t]*/, "", v)
        if (k == "Types") types = v
        else if (k == "URIs") nu = split(v, uri, /[ \t]+/)
        else if (k == "Suites") ns = split(v, suite, /[ \t]+/)
        else if (k == "Components") comps = v
        else if (k == "Signed-By") key = v
        else if (k == "Enabled") enabled = v
      }
      END { flush() }' "$f"
  done
}

refresh_source_lists() {
  mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial" "$APT_DIR/sources.list.d" "$SRC_DIR"
  local lines
  lines="$(system_deb_src_lines | sort -u)"
  [ -n "$lines" ] || die "found no Debian suite in the system's apt sources"
  if [ "$lines" != "$(cat "$APT_DIR/sources.list" 2>/dev/null)" ]; then
    echo "$lines" >"$APT_DIR/sources.list"
    rm -f "$APT_DIR/lists.stamp"
  fi
  if [ "${VELMORA_WEB_REFRESH:-0}" = 1 ] || [ -z "$(find "$APT_DIR/lists.stamp" -mmin -1440 2>/dev/null)" ]; then
    log "reading the archive's source lists"
    if apt-get "${APT_OPTS[@]}" update -qq >"$APT_DIR/update.log" 2>&1; then
      touch "$APT_DIR/lists.stamp"
      : >"$APT_DIR/unavailable"
    elif ls "$APT_DIR"/lists/*Sources* >/dev/null 2>&1; then
      log "could not refresh the source lists (see $APT_DIR/update.log); using the old ones"
    else
      cat "$APT_DIR/update.log" >&2
      die "could not read the archive's source lists"
    fi
  fi
}

# The newest version of source package $1 whose files can be had: the index sometimes names a
# version whose files the mirror does not hold yet, so older versions are tried in turn.
# Downloads the source files into $SRC_DIR and prints the version.
resolve_source() {
  local pkg="$1" candidates=() v sorted=() i
  mapfile -t candidates < <(apt-cache "${APT_OPTS[@]}" showsrc --only-source "$pkg" 2>/dev/null |
    awk '/^Version:/ {print $2}' | sort -u)
  [ ${#candidates[@]} -gt 0 ] || die "no source package $pkg in the archive's lists"
  for v in "${candidates[@]}"; do # insertion sort, newest first, by Debian's version order
    for ((i = ${#sorted[@]}; i > 0; i--)); do
      dpkg --compare-versions "$v" gt "${sorted[i - 1]}" || break
      sorted[i]="${sorted[i - 1]}"
    done
    sorted[i]="$v"
  done
  for v in "${sorted[@]}"; do
    if [ -f "$SRC_DIR/${pkg}_${v#*:}.dsc" ]; then
      echo "$v"
      return 0
    fi
    grep -qxF "$pkg=$v" "$APT_DIR/unavailable" 2>/dev/null && continue
    if (cd "$SRC_DIR" && apt-get "${APT_OPTS[@]}" source --download-only -qq "$pkg=$v" >"$APT_DIR/source-$pkg.log" 2>&1) &&
      [ -f "$SRC_DIR/${pkg}_${v#*:}.dsc" ]; then
      echo "$v"
      return 0
    fi
    echo "$pkg=$v" >>"$APT_DIR/unavailable"
  done
  cat "$APT_DIR/source-$pkg.log" >&2
  die "could not download any version of $pkg"
}

# ---------------------------------------------------------------------------------------------
# One package's build: called by the dependency graph (deps.mk) as
#   build-deps.sh --package NAME   with KEY_DIR, PREFIX, THREADS and JOBS in the environment.
# The builds run `make` without -j: they share the job slots of the outer make.

cmake_build() { # cmake_build SOURCE_DIR [cmake options...]
  local src="$1"
  shift
  emcmake cmake -S "$src" -B "$WORK/build" -G "Unix Makefiles" -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_C_FLAGS="$TFLAGS" -DCMAKE_CXX_FLAGS="$TFLAGS" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$NODE_RUN" -DCMAKE_INSTALL_MESSAGE=NEVER "$@"
}

build_package() {
  local name="$1" src="$KEY_DIR/src/$1"
  WORK="$KEY_DIR/build/$name"
  rm -rf "$WORK"
  mkdir -p "$WORK"
  TFLAGS=""
  [ "$THREADS" = 1 ] && TFLAGS="-pthread"
  export EM_PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig"
  case "$name" in
    zlib)
      # zlib's configure builds the static library in the source tree: build from a copy.
      cp -a "$src/." "$WORK/"
      (cd "$WORK" && CFLAGS="-O2 $TFLAGS" emconfigure ./configure --static --prefix="$PREFIX" &&
        emmake make libz.a && emmake make install)
      ;;
    libpng1.6)
      cmake_build "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON
      make -C "$WORK/build" png_static && make -C "$WORK/build" install
      ;;
    freetype)
      # FreeType is built without HarfBuzz (which is built on FreeType); SDL2_ttf joins the two.
      cmake_build "$src" -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON
      make -C "$WORK/build" install
      ;;
    harfbuzz)
      cmake_build "$src" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
        -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_INTROSPECTION=OFF
      make -C "$WORK/build" harfbuzz && make -C "$WORK/build" install
      ;;
    libsdl2)
      local threads=OFF
      [ "$THREADS" = 1 ] && threads=ON
      cmake_build "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
        -DSDL_THREADS="$threads" -DSDL_PTHREADS="$threads"
      make -C "$WORK/build" install
      # SDL's JavaScript calls two functions of emscripten's library that nothing else pulls in
      # (emscripten's own SDL2 port adds them the same way). Read from a file: no '$' to quote.
      mkdir -p "$PREFIX/share/velmora-web"
      echo '["$autoResumeAudioContext", "$dynCall"]' >"$PREFIX/share/velmora-web/sdl2-library-funcs.json"
      sed -i 's|^Libs:.*|& -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${prefix}/share/velmora-web/sdl2-library-funcs.json|' \
        "$PREFIX/lib/pkgconfig/sdl2.pc"
      ;;
    libsdl2-ttf)
      cmake_build "$src" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
      make -C "$WORK/build" install
      write_pc SDL2_ttf "ttf library for Simple DirectMedia Layer with FreeType 2 support" \
        "sdl2, freetype2, harfbuzz" -lSDL2_ttf
      ;;
    libjpeg-turbo)
      cmake_build "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
        -DWITH_JAVA=OFF
      make -C "$WORK/build" jpeg-static
      # Only the library: the command-line programs are of no use on a page.
      local b="$WORK/build"
      install -D -m 644 "$b/libjpeg.a" "$PREFIX/lib/libjpeg.a"
      install -D -m 644 -t "$PREFIX/include" "$b/jconfig.h" "$src/jerror.h" "$src/jmorecfg.h" "$src/jpeglib.h"
      install -D -m 644 "$b/pkgscripts/libjpeg.pc" "$PREFIX/lib/pkgconfig/libjpeg.pc"
      ;;
    libsdl2-image)
      # libpng and libjpeg-turbo decode (and save), as on the desktop; nanosvg draws SVG.
      cmake_build "$src" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
        -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON \
        -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
      make -C "$WORK/build" install
      write_pc SDL2_image "image loading library for Simple DirectMedia Layer" \
        "sdl2, libpng, libjpeg, zlib" -lSDL2_image
      ;;
    libsdl2-mixer)
      # WAV, and Ogg Vorbis through the stb_vorbis decoder the source carries (no libvorbis).
      cmake_build "$src" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
      make -C "$WORK/build" install
      write_pc SDL2_mixer "mixer library for Simple DirectMedia Layer" sdl2 -lSDL2_mixer
      ;;
    pcre2)
      cmake_build "$src" -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF \
        -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_SUPPORT_UNICODE=ON
      make -C "$WORK/build" install
      ;;
    sqlite3)
      # The amalgamation is generated with the host's compiler and tclsh, then compiled for wasm.
      (cd "$WORK" && "$src/configure" --disable-tcl --disable-readline >configure.log 2>&1 && make sqlite3.c sqlite3.h)
      local threadsafe=0
      [ "$THREADS" = 1 ] && threadsafe=1
      emcc -O2 $TFLAGS -DNDEBUG -DSQLITE_THREADSAFE=$threadsafe -DSQLITE_OMIT_LOAD_EXTENSION \
        -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_LIKE_DOESNT_MATCH_BLOBS \
        -DSQLITE_USE_URI=1 -DSQLITE_MAX_SCHEMA_RETRY=25 -DSQLITE_MAX_VARIABLE_NUMBER=250000 \
        -c "$WORK/sqlite3.c" -o "$WORK/sqlite3.o"
      emar rcs "$WORK/libsqlite3.a" "$WORK/sqlite3.o"
      local version
      version="$(cat "$src/VERSION")"
      install -D -m 644 "$WORK/libsqlite3.a" "$PREFIX/lib/libsqlite3.a"
      install -D -m 644 -t "$PREFIX/include" "$WORK/sqlite3.h" "$src/src/sqlite3ext.h"
      cat >"$PREFIX/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine
Version: $version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
      ;;
    openssl)
      # Only libcrypto (random bytes, digests, Base64), in C: no assembly, threads, engines,
      # sockets or shared objects, none of which a page has.
      local threads=no-threads
      [ "$THREADS" = 1 ] && threads=threads
      (cd "$WORK" && CC="$HERE/emcc-launcher.sh emcc" AR=emar RANLIB=emranlib perl "$src/Configure" linux-generic32 \
        --prefix="$PREFIX" --libdir=lib --openssldir=/etc/ssl no-asm no-shared no-dso no-engine \
        no-async no-sock no-afalgeng no-ui-console no-tests "$threads" -O2 $TFLAGS -DNDEBUG >configure.log &&
        make build_generated && make libcrypto.a libcrypto.pc)
      install -D -m 644 "$WORK/libcrypto.a" "$PREFIX/lib/libcrypto.a"
      install -D -m 644 "$WORK/libcrypto.pc" "$PREFIX/lib/pkgconfig/libcrypto.pc"
      mkdir -p "$PREFIX/include/openssl"
      cp "$src"/include/openssl/*.h "$WORK"/include/openssl/*.h "$PREFIX/include/openssl/"
      ;;
    libmd)
      # MD5 and SHA-2 of the BSDs, the small stand-in for libcrypto's digests (see README.md).
      (cd "$WORK" && CFLAGS="-O2 $TFLAGS" emconfigure "$src/configure" --host=wasm32-unknown-none \
        --prefix="$PREFIX" --disable-shared --enable-static >configure.log &&
        emmake make -C src libmd.la && emmake make -C src install-libLTLIBRARIES install-pkgconfigDATA &&
        emmake make -C include install)
      rm -f "$PREFIX/lib/libmd.la"
      ;;
    *) die "unknown package $name" ;;
  esac
  make_pc_public
}

# upstream_version DEBIAN_VERSION: 1:2.6.3+dfsg-1 -> 2.6.3
upstream_version() {
  local v="${1#*:}"
  v="${v%-*}"
  echo "${v%%+*}"
}

# write_pc NAME DESCRIPTION REQUIRES LIBS: a pkg-config file for a library whose static build
# installs none (SDL2_image, SDL2_ttf and SDL2_mixer only write one for their shared builds).
write_pc() {
  cat >"$PREFIX/lib/pkgconfig/$1.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $2
Version: $(upstream_version "$(awk -v p="$name" '$1 == p {print $2}' "$KEY_DIR/versions.txt")")
Requires: $3
Libs: -L\${libdir} $4
Cflags: -I\${includedir}/SDL2
EOF
}

# Every library in the prefix is static, so a plain `pkg-config --libs` (what pkg_check_modules
# asks) must already name what each one is built on: the private requirements and libraries
# become public ones. Flags that do not belong on the page go: -ldl (nothing is loaded at run
# time) and, without threads, -pthread, which would turn on shared memory for the whole program.
make_pc_public() {
  local f
  for f in "$PREFIX"/lib/pkgconfig/*.pc; do
    awk -v threads="$THREADS" '
      /^Requires(\.private)?:/ { v = $0; sub(/^[^:]*:[ \t]*/, "", v); if (v != "") req = req (req != "" ? ", " : "") v; next }
      /^Libs(\.private)?:/ { v = $0; sub(/^[^:]*:[ \t]*/, "", v); libs = libs " " v; next }
      { print }
      END {
        n = split(libs, a, /[ \t]+/); out = ""
        for (i = 1; i <= n; i++) {
          if (a[i] == "" || a[i] == "-ldl" || (threads == 0 && (a[i] == "-pthread" || a[i] == "-lpthread"))) continue
          out = out " " a[i]
        }
        if (req != "") print "Requires: " req
        if (out != "") print "Libs:" out
      }' "$f" >"$f.tmp"
    mv "$f.tmp" "$f"
  done
}

# ---------------------------------------------------------------------------------------------
# nlohmann-json is header-only: the system's headers and CMake files, copied into the prefix so
# find_package(nlohmann_json) finds them under emscripten's restricted search roots.
install_nlohmann_json() {
  mkdir -p "$PREFIX/include" "$PREFIX/share/cmake"
  cp -a /usr/include/nlohmann "$PREFIX/include/"
  cp -a /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"
  cat >"$PREFIX/lib/pkgconfig/nlohmann_json.pc" <<EOF
prefix=$PREFIX
includedir=\${prefix}/include

Name: nlohmann_json
Description: JSON for Modern C++
Version: $(upstream_version "$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)")
Cflags: -I\${includedir}
EOF
}

# A writable emscripten cache: Debian ships its system libraries prebuilt and frozen; this is a
# tree of links to them in which emcc may build any variant Debian did not ship, offline.
make_emcache() {
  local emcache="$KEY_DIR/emcache" shipped=/usr/share/emscripten/cache
  [ -f "$emcache/.ready" ] && return 0
  rm -rf "$emcache"
  mkdir -p "$emcache"
  cp -rs "$shipped/." "$emcache/"
  rm -f "$emcache/cache.lock"
  [ -e "$shipped/sysroot_install.stamp" ] && cp --remove-destination "$shipped/sysroot_install.stamp" "$emcache/"
  touch "$emcache/.ready"
}

# Files for the users of the prefix: an environment to source and a CMake initial cache.
write_consumer_files() {
  cat >"$KEY_DIR/env.sh" <<EOF
# Source this before emcmake/emcc to use the web libraries (written by tools/web/build-deps.sh).
export EM_CACHE="$KEY_DIR/emcache"
export EM_FROZEN_CACHE=""
export EM_PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig"
export NODE_PATH="/usr/share/nodejs\${NODE_PATH:+:\$NODE_PATH}"
export EMCC_SKIP_SANITY_CHECK=1
export VELMORA_WEB_PREFIX="$PREFIX"
EOF
  mkdir -p "$PREFIX/share/velmora-web"
  cat >"$PREFIX/share/velmora-web/prefix.cmake" <<EOF
# emcmake cmake -C this-file ...: find_package, find_library and pkg_check_modules look in the
# web prefix. Emscripten's toolchain limits CMake's searches to its roots, so the prefix is one.
set(CMAKE_PREFIX_PATH "$PREFIX" CACHE PATH "")
set(CMAKE_FIND_ROOT_PATH "$PREFIX" CACHE PATH "")
# Checks and tests that run a program run it under node, without the fetch that breaks loading.
set(CMAKE_CROSSCOMPILING_EMULATOR "$NODE_RUN" CACHE FILEPATH "")
EOF
  if [ "$THREADS" = 1 ]; then
    cat >>"$PREFIX/share/velmora-web/prefix.cmake" <<EOF
# These libraries use threads and shared memory: so must every object linked with them.
set(CMAKE_C_FLAGS "-pthread" CACHE STRING "")
set(CMAKE_CXX_FLAGS "-pthread" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS "-pthread" CACHE STRING "")
EOF
  fi
}

# ---------------------------------------------------------------------------------------------
main() {
  if [ "${1:-}" = --package ]; then # one package, for deps.mk: the settings come in the environment
    build_package "$2"
    return
  fi
  THREADS=0
  local only_versions=0
  while [ $# -gt 0 ]; do
    case "$1" in
      --threads) THREADS=1 ;;
      --versions) only_versions=1 ;;
      -h | --help)
        sed -n '2,16p' "$SELF" | sed 's/^# \{0,1\}//'
        return 0
        ;;
      *) die "unknown option $1" ;;
    esac
    shift
  done

  install_tools
  mkdir -p "$CACHE_ROOT"
  # One run at a time reads the lists and downloads; one at a time builds a given key.
  exec 8>"$CACHE_ROOT/.apt.lock"
  flock 8
  refresh_source_lists
  local versions="" pkg v
  for pkg in "${SOURCES[@]}"; do
    v="$(resolve_source "$pkg")"
    versions+="$pkg $v"$'\n'
  done
  for pkg in emscripten clang-14 lld-14 binaryen; do
    versions+="$pkg $(dpkg-query -W -f='${Version}' "$pkg")"$'\n'
  done
  versions+="nlohmann-json3-dev $(dpkg-query -W -f='${Version}' nlohmann-json3-dev)"$'\n'
  versions+="threads $THREADS"$'\n'
  flock -u 8
  if [ "$only_versions" = 1 ]; then
    printf '%s' "$versions"
    return 0
  fi

  local key
  key="$( (printf '%s' "$versions" && cat "$SELF" "$HERE/deps.mk" "$HERE/emcc-launcher.sh") | sha256sum | cut -c1-16)"
  KEY_DIR="$CACHE_ROOT/$key"
  PREFIX="$KEY_DIR/prefix"
  export KEY_DIR PREFIX THREADS JOBS
  exec 9>"$KEY_DIR.lock"
  flock 9
  if [ -f "$KEY_DIR/complete" ]; then
    log "cached: $KEY_DIR"
    echo "$PREFIX"
    return 0
  fi

  log "building into $KEY_DIR with $JOBS jobs (logs in $KEY_DIR/logs)"
  local start=$SECONDS
  mkdir -p "$KEY_DIR/src" "$KEY_DIR/logs" "$KEY_DIR/stamps" "$PREFIX/lib/pkgconfig" "$PREFIX/include"
  printf '%s' "$versions" >"$KEY_DIR/versions.txt"
  for pkg in "${SOURCES[@]}"; do
    v="$(awk -v p="$pkg" '$1 == p {print $2}' "$KEY_DIR/versions.txt")"
    local dir="$KEY_DIR/src/$pkg"
    if [ ! -d "$dir" ]; then
      dpkg-source -x "$SRC_DIR/${pkg}_${v#*:}.dsc" "$dir.tmp" >"$KEY_DIR/logs/unpack-$pkg.log" 2>&1 ||
        die "could not unpack $pkg (see $KEY_DIR/logs/unpack-$pkg.log)"
      mv "$dir.tmp" "$dir"
    fi
  done
  make_emcache
  export EM_CACHE="$KEY_DIR/emcache" EM_FROZEN_CACHE=""
  # Compiles go straight to emscripten's clang, with the flags emcc gives it (emcc-launcher.sh).
  local tflags=""
  [ "$THREADS" = 1 ] && tflags="-pthread"
  emcc --cflags $tflags | tr ' ' '\n' | sed '/^$/d' >"$KEY_DIR/emcc-cflags"
  VELMORA_WEB_CLANG="$(cd /usr/share/emscripten && python3 -c 'from tools import shared; print(shared.CLANG_CC)')"
  VELMORA_WEB_CLANGXX="$(cd /usr/share/emscripten && python3 -c 'from tools import shared; print(shared.CLANG_CXX)')"
  export VELMORA_WEB_CLANG VELMORA_WEB_CLANGXX VELMORA_WEB_CFLAGS_FILE="$KEY_DIR/emcc-cflags" VELMORA_WEB_THREADS="$THREADS"
  export CMAKE_C_COMPILER_LAUNCHER="$HERE/emcc-launcher.sh" CMAKE_CXX_COMPILER_LAUNCHER="$HERE/emcc-launcher.sh"
  install_nlohmann_json
  write_consumer_files

  if ! make -j"$JOBS" -f "$HERE/deps.mk" SCRIPT="$SELF" STAMPS="$KEY_DIR/stamps" LOGS="$KEY_DIR/logs" >&2; then
    die "the build failed: see the logs in $KEY_DIR/logs"
  fi
  rm -rf "$KEY_DIR/build" "$KEY_DIR/src"
  touch "$KEY_DIR/complete"
  log "built in $((SECONDS - start)) s"
  echo "$PREFIX"
}

# On one line, so that bash has read all of it before it runs: a build that runs while this file
# is edited carries on with the version it started with.
main "$@"; exit
