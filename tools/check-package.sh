#!/usr/bin/env bash
# Checks the Debian package that `cpack -G DEB` wrote in a build tree, as a player's machine
# would meet it: its control fields and declared dependencies, its file list, lintian, the
# desktop entry and AppStream metainfo, the manual pages, and the unpacked game itself, which
# must find its installed assets, play headless to the staff roll and open its window.
#   tools/check-package.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

fail() {
  echo "package: FAILED: $*" >&2
  exit 1
}
ok() { echo "package: ok: $*"; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
debs=("$build"/package/velmora_"$version"_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one $build/package/velmora_${version}_*.deb"
deb=${debs[0]}
for tool in dpkg-deb lintian desktop-file-validate appstreamcli man objdump; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash tools/setup.sh installs it)"
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
dpkg-deb -x "$deb" "$root"

# ---- control fields ----
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmora ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version '$(field Version)' is not the project's $version"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" == *"<"*"@"*">" ]] || fail "Maintainer '$(field Maintainer)' has no address"
[ "$(field Description | wc -l)" -gt 5 ] || fail "the description has no long text"
changelog_version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
[ "$changelog_version" = "$version" ] || fail "packaging/changelog starts at $changelog_version, not $version"
grep -q "<release version=\"$version\"" packaging/com.velmora.game.metainfo.xml ||
  fail "the metainfo has no release $version"
ok "control fields (velmora $version, section games, $(du -k "$deb" | cut -f1) kB)"

# ---- dependencies: what the game opens or runs, and the package of every library it links ----
depends=$(field Depends)
declared=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//;s/[ (:].*//' | sort -u)
for p in fontconfig fonts-noto-cjk xdg-utils libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 \
  libsdl2-ttf-2.0-0 libfontconfig1 libfreetype6 libcurl4 libsqlite3-0 libc6 libstdc++6; do
  grep -qx "$p" <<<"$declared" || fail "Depends lacks $p: $depends"
done
# The package that holds a file (dpkg knows merged-/usr files by either path).
owner_of() { dpkg -S "$1" 2>/dev/null || dpkg -S "$(readlink -f "$1")" 2>/dev/null || true; }
for program in "$root"/usr/bin/*; do
  for lib in $(objdump -p "$program" | awk '/NEEDED/ {print $2}'); do
    path=$(ldd "$program" | awk -v l="$lib" '$1 == l {print $3}')
    [ -e "$path" ] || fail "$(basename "$program") needs $lib, which is not installed here"
    owner=$(owner_of "$path" | head -1 | cut -d: -f1)
    [ -n "$owner" ] || fail "no package holds $path"
    grep -qx "$owner" <<<"$declared" || fail "$(basename "$program") needs $lib from $owner, not in Depends"
  done
done
ok "dependencies: $depends"

# ---- files ----
listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/velmora /usr/bin/velmora-cloud /usr/share/applications/velmora.desktop \
  /usr/share/icons/hicolor/scalable/apps/velmora.svg /usr/share/metainfo/com.velmora.game.metainfo.xml \
  /usr/share/man/man6/velmora.6.gz /usr/share/man/man1/velmora-cloud.1.gz \
  /usr/share/doc/velmora/copyright /usr/share/doc/velmora/changelog.gz /usr/share/lintian/overrides/velmora; do
  grep -qx "$f" <<<"$listing" || fail "the package lacks $f"
done
[ "$(ls "$root/usr/bin")" = "$(printf 'velmora\nvelmora-cloud')" ] ||
  fail "the package's programs are not just velmora and velmora-cloud: $(ls "$root/usr/bin" | tr '\n' ' ')"
# Every asset of the source tree (but its notes) and every sound the build made.
(cd assets && find . -type f ! -name '*.md' | sort) >"$tmp/source-assets"
(cd "$build/assets" && find . -type f ! -name .generated | sort) >"$tmp/built-assets"
[ -s "$tmp/built-assets" ] || fail "the build made no sounds in $build/assets"
(cd "$root/usr/share/velmora/assets" && find . -type f | sort) >"$tmp/packaged-assets"
missing=$(sort -u "$tmp/source-assets" "$tmp/built-assets" | comm -23 - "$tmp/packaged-assets")
[ -z "$missing" ] || fail "assets missing from the package: $missing"
extra=$(sort -u "$tmp/source-assets" "$tmp/built-assets" | comm -13 - "$tmp/packaged-assets")
[ -z "$extra" ] || fail "files in the package's assets that are no asset: $extra"
stray=$(grep -Ei 'test|bench|fuzz|probe|crash|soundgen|server|gtest|\.md$|\.a$|/include/' <<<"$listing" || true)
[ -z "$stray" ] || fail "the package holds what a player does not need: $stray"
ok "files: $(grep -vc '/$' <<<"$listing") files, $(wc -l <"$tmp/packaged-assets") assets of which $(wc -l <"$tmp/built-assets") built"

# ---- lintian, the desktop entry and the metainfo ----
lintian --fail-on error,warning,info,pedantic --pedantic -I -E "$deb" >"$tmp/lintian" 2>&1 ||
  fail "lintian: $(grep -v 'running with root privileges' "$tmp/lintian")"
ok "lintian (pedantic) reports nothing beyond the overrides in packaging/lintian-overrides"
desktop-file-validate "$root/usr/share/applications/velmora.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/com.velmora.game.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate: $(appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/com.velmora.game.metainfo.xml")"
appstreamcli validate-tree --no-net "$root" >/dev/null || fail "appstreamcli validate-tree: $(appstreamcli validate-tree --no-net "$root")"
ok "desktop entry and AppStream metainfo"

# ---- manual pages: they render without complaint, and velmora(6) names every option of --help ----
for page in man6/velmora.6.gz man1/velmora-cloud.1.gz; do
  rendered=$(MANWIDTH=100 man --warnings -l "$root/usr/share/man/$page" 2>"$tmp/man-warnings")
  [ ! -s "$tmp/man-warnings" ] || fail "man -l $page: $(cat "$tmp/man-warnings")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT; do
    grep -q "^$section" <<<"$rendered" || fail "$page has no $section section"
  done
  program=$(basename "$page" | cut -d. -f1)
  for option in $("$root/usr/bin/$program" --help | grep -o '^  --[a-z-]*'); do
    grep -q -- "^ *$option\b" <<<"$rendered" || fail "$page does not explain $option"
  done
done
grep -q '^KEYS' <<<"$(man -l "$root/usr/share/man/man6/velmora.6.gz" 2>/dev/null)" || fail "velmora(6) has no KEYS"
ok "manual pages velmora(6) and velmora-cloud(1)"

# ---- the unpacked game: its installed assets, a headless run to the staff roll, the window ----
data=$tmp/data
"$root/usr/bin/velmora" --headless --autoplay --until-scene StaffRoll --data-dir "$data" --summary >"$tmp/run.out" 2>&1 ||
  fail "the unpacked game did not reach the staff roll: $(tail -5 "$tmp/run.out")"
assets=$(sed -n 's/^  assets: //p' "$tmp/run.out")
[ "$assets" = "$root/usr/share/velmora/assets" ] ||
  fail "the unpacked game did not take its assets from $root/usr/share/velmora/assets alone: $assets"
! grep -q '\[error\]' "$data/velmora.log" || fail "the unpacked game logged errors: $(grep '\[error\]' "$data/velmora.log")"
"$root/usr/bin/velmora-cloud" --data-dir "$data" title-data | grep -q reviewWinCount ||
  fail "velmora-cloud does not list the title data of the game's database"
ok "the unpacked game plays to the staff roll on its installed assets; velmora-cloud reads its database"
if command -v xvfb-run >/dev/null; then
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" "$root/usr/bin/velmora" --frames 120 \
    --data-dir "$tmp/window" --screenshot 100:"$tmp/window.png" >"$tmp/window.out" 2>&1 ||
    fail "the unpacked game did not open its window: $(tail -5 "$tmp/window.out")"
  [ -s "$tmp/window.png" ] || fail "the unpacked game's window drew nothing"
  ! grep -q '\[error\]' "$tmp/window/velmora.log" || fail "the window run logged errors"
  ok "the unpacked game opens its window (on a virtual display)"
fi
echo "package: $deb passed"
