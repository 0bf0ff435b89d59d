#!/usr/bin/env bash
# Takes headless screenshots of every picture state of the game into a folder, one PNG per
# state, and (when ImageMagick's montage is there) one contact sheet per group:
#   tools/contact_sheet.sh [BUILD_DIR] [OUT_DIR] [LANGUAGE]
# Groups: every motion of each rival and of the heroine (FighterGallery), the duel's HUD as the
# bot plays (won and lost), every story cue of each stage, the continue, tea break, ending and
# staff roll pictures, the title's intro and loop, the two logo scenes, and the store, loading and
# dialog screens.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUT=${2:-/tmp/velmora-contact}
LANG_TAG=${3:-en}
GAME="$BUILD/velmora"
mkdir -p "$OUT"
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT

shot() {  # shot NAME FRAMES ARGS... : one run, one picture at its last frame but one
  local name=$1 frames=$2
  shift 2
  rm -rf "$DATA/d"
  "$GAME" --headless --data-dir "$DATA/d" --system-language "$LANG_TAG" --frames $((frames + 1)) \
    --screenshot "$frames:$OUT/$name.png" "$@" >/dev/null 2>&1 || echo "contact sheet: $name failed" >&2
}

sheet() {  # sheet NAME FILES... : a labelled montage of the pictures
  local name=$1
  shift
  if command -v montage >/dev/null; then
    montage -label '%t' -pointsize 18 "$@" -tile 8x -geometry 216x384+4+4 "$OUT/sheet_$name.png"
  fi
}

# Every rival motion, at a telling moment, with the faces the duel would show at that point.
RIVAL_STATES=(
  "R_Start:40:" "R_Wait0:30:" "R_Wait1:30:face2_n" "R_Wait2:30:face3_n" "R_Wait3:30:face4_n"
  "R_PreSet:20:" "R_Set0:50:face2_n" "R_Attack0:5:face2_n" "R_Set1:50:face2_n" "R_Attack1:5:face2_n"
  "R_AttackEnd:10:" "R_SetC:60:face3_n" "R_Critical:4:face3_n" "R_Set2:40:" "R_Double1:5:" "R_Double2:5:"
  "R_Fake:30:" "R_Damage:9:face2_n" "R_DamageC:12:face3_n" "R_Guard:14:" "R_Miss:20:"
  "R_Piyo:30:face3_p" "R_Capture:10:face3_p" "R_RushL0:4:face4_c" "R_RushR1:4:face4_c" "R_RushL2:4:face4_c"
  "R_RushEnd:30:face4_c" "R_Win:30:" "R_Dead:70:face4_n" "R_TodomeLose:40:face4_n" "R_SetEnd:10:")
for stage in 1 2 3 4 5; do
  files=()
  for entry in "${RIVAL_STATES[@]}"; do
    IFS=: read -r state frame faces <<<"$entry"
    heroine=P_Wait0
    case $state in R_Damage* | R_Guard) heroine=P_Attack ;; R_Rush* | R_Capture | R_Piyo) heroine=P_Capture ;; esac
    shot "rival${stage}_$state" "$frame" --scene FighterGallery --gallery "$stage:$state:$heroine:$faces"
    files+=("$OUT/rival${stage}_$state.png")
  done
  sheet "rival$stage" "${files[@]}"
done

# Every heroine motion, against the first rival.
files=()
for entry in P_Start:30 P_Wait0:30 P_Wait3:30 P_Set:20 P_Set2:8 P_Attack:5 P_Critical:6 P_Damage:5 P_DamageC:6 \
  P_Guard:10 P_Capture:10 P_RushL0:4 P_RushR0:4 P_RushL2:4 P_RushEnd:20 P_Win:20 P_Dead:60 P_Miss:10; do
  IFS=: read -r state frame <<<"$entry"
  shot "heroine_$state" "$frame" --scene FighterGallery --gallery "1:R_Wait0:$state"
  files+=("$OUT/heroine_$state.png")
done
sheet heroine "${files[@]}"

# The duel's HUD as the bot plays: won at stage 1 (start, banners, hint, rush, finish, win) and
# lost at stage 4.
duel() {  # duel NAME STAGE SKILL FRAMES...
  local name=$1 stage=$2 skill=$3
  shift 3
  local args=() last=0
  for f in "$@"; do
    args+=(--screenshot "$f:$OUT/${name}_$(printf %04d "$f").png")
    last=$f
  done
  rm -rf "$DATA/d"
  "$GAME" --headless --data-dir "$DATA/d" --system-language "$LANG_TAG" --scene "GameMainS$stage" --autoplay \
    --autoplay-skill "$skill" --frames $((last + 1)) "${args[@]}" >/dev/null 2>&1 || true
}
duel duel_win 1 100 30 60 100 150 200 290 300 330 420 470 530 760 1000 1200 1500 1800 2100 2400
duel duel_lose 4 0 60 200 400 600 800 1000 1200 1400 1600 1800 2000 2200 2400
sheet duel "$OUT"/duel_win_*.png "$OUT"/duel_lose_*.png

# The story: every cue of each stage's scripts, tapping through the pages.
story() {  # story NAME JUMP SCENE FRAMES TAPS
  local name=$1 jump=$2 scene=$3 frames=$4 taps=$5
  local input="$DATA/$name.txt"
  printf 'wait-object %s\ntap %s\nwait-scene %s\nwait 90\n' "$jump" "$jump" "$scene" >"$input"
  for ((i = 0; i < taps; i++)); do printf 'down 0 -600\nwait 1\nup\nwait 70\n' >>"$input"; done
  local args=()
  for ((f = 120; f <= frames; f += 40)); do args+=(--screenshot "$f:$OUT/${name}_$(printf %04d "$f").png"); done
  rm -rf "$DATA/d"
  "$GAME" --headless --debug-start --input "$input" --data-dir "$DATA/d" --system-language "$LANG_TAG" \
    --frames $((frames + 1)) "${args[@]}" >/dev/null 2>&1 || true
}
for stage in 1 2 3 4 5; do
  story "story$stage" "S${stage}_BD" DemoMain 1400 16
  sheet "story$stage" "$OUT"/story${stage}_*.png
done
for seed in 1 2 3 4 5 6; do
  printf 'wait-object S3_LAD\ntap S3_LAD\nwait-scene DemoMainContinue\nwait 200\n' >"$DATA/c.txt"
  rm -rf "$DATA/d"
  "$GAME" --headless --seed "$seed" --debug-start --input "$DATA/c.txt" --data-dir "$DATA/d" \
    --system-language "$LANG_TAG" --frames 320 --screenshot "300:$OUT/continue_seed$seed.png" >/dev/null 2>&1 || true
done
story teabreak Teabreak DemoMainTeaBreak 500 4
story ending S5_AD DemoMain 600 4
story staffroll StaffRoll StaffRoll 1400 0
sheet story_end "$OUT"/continue_seed*.png "$OUT"/teabreak_*.png "$OUT"/ending_*.png "$OUT"/staffroll_*.png

# The title's intro and loop, and the logo scenes.
for f in 10 40 70 100 130 200; do shot "title_$f" "$f" --scene TitleScene; done
for f in 10 30 60 120; do shot "startup_logo_$f" "$f" --scene StartUp; done
for f in 10 30 60 200; do shot "logo_scene_$f" "$f" --scene LogoScene; done
sheet title "$OUT"/title_*.png "$OUT"/startup_logo_*.png "$OUT"/logo_scene_*.png

# The screens around the game: the store at rest, each purchase's thanks, the policy and legal
# panels; the loading scene with its video offer and the failure panel; the title's dialogs, the
# continue caution and the payment dialog.
scripted() {  # scripted NAME FRAMES SCRIPT ARGS... : one run driven by an input script
  local name=$1 frames=$2 script=$3
  shift 3
  printf "$script" >"$DATA/$name.txt"
  shot "$name" "$frames" --input "$DATA/$name.txt" "$@"
}
TO_STORE='wait-object Buy_BTN\nwait 30\ntap Buy_BTN\nwait 60\ntap Buy_BTN\nwait-scene Store\nwait 60\n'
scripted store_rest 900 "$TO_STORE"
for item in 1 2 3; do
  scripted "store_thanks$item" 1100 "${TO_STORE}tap BuyItem$item\nwait-object IapOK\nwait 2\ntap IapOK\nwait-object ThanksMessage\nwait 30\n"
done
scripted store_good 1200 "${TO_STORE}tap BuyItem1\nwait-object IapOK\nwait 2\ntap IapOK\nwait-object ThanksMessage\nwait 30\ntap ThanksClose\nwait 18\n"
scripted store_policy 900 "${TO_STORE}tap Policy_BTN\nwait 20\n"
# The legal notice is shown in Japanese only.
scripted store_legal 900 "${TO_STORE}tap TokuSho_BTN\nwait 20\n" --system-language ja
shot loading_offer 100 --scene Loading
scripted loading_failed 400 'wait-object WatchButton\nwait 20\ntap WatchButton\nwait-object NoLoadButton\nwait 30\n' \
  --scene Loading --platform android --ad-no-fill
TO_MENU='wait-object Buy_BTN\nwait 30\ntap SubMenu\nwait 60\ntap SubMenu\nwait 30\n'
scripted dialog_help 600 'wait-object Buy_BTN\nwait 30\ntap Help_BTN\nwait 60\ntap Help_BTN\nwait 30\n'
scripted dialog_submenu 600 "$TO_MENU"
scripted dialog_language 600 "${TO_MENU}tap Language_BTN\nwait 30\n"
rm -rf "$DATA/d"
printf 'wait-object S3_LAD\ntap S3_LAD\nwait-scene DemoMainContinue\nwait 60\ntap Continue_BTN\nwait-object CautionContinue\nwait 30\n' \
  >"$DATA/caution.txt"
"$GAME" --headless --debug-start --input "$DATA/caution.txt" --data-dir "$DATA/d" --system-language "$LANG_TAG" \
  --frames 900 --screenshot "890:$OUT/dialog_caution.png" >/dev/null 2>&1 || echo "contact sheet: dialog_caution failed" >&2
scripted dialog_payment 200 'wait-object Buy_0\nwait 10\ntap FakeStore_BTN\nwait 10\ntap Buy_0\nwait 40\n' --scene PaymentDemo
sheet screens "$OUT"/store_*.png "$OUT"/loading_*.png "$OUT"/dialog_*.png
echo "contact sheet: pictures in $OUT"
