#!/usr/bin/env bash
# Keys typed at once after a command that opens a dialog reach the dialog, on
# a real desktop: an X server (Xvfb) with a window manager (openbox), the
# keys typed by xdotool through the server as a keyboard gives them. The
# command's keys and the name after them go in one go, at xdotool's own pace
# (12 ms a key) and at a quick typist's (0.1 s after the command, 60 ms a
# letter), while the window manager frames and activates the dialog; then
# the project folder, or the project the frame names, shows whether the name
# came whole. Offscreen tests cannot show this: there no server hands the
# keys to the frame while the dialog comes up.
#
#   keys_typed_ahead_desktop.sh RUN_DIR [ROUNDS]
#
# Works in a copy of RUN_DIR with its own profile folder and its own display.
# Exits 77 (skipped) when Xvfb, openbox or xdotool is missing (scripts/setup
# installs them).
set -uo pipefail
run=${1:?usage: keys_typed_ahead_desktop.sh RUN_DIR [ROUNDS]}
rounds=${2:-3}
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/setup installs it)"; exit 77; }
done
[ -x "$run/plintvlr" ] || { echo "no $run/plintvlr" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/keys-typed-ahead-XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp -a "$run" "$work/run"
mkdir -p "$work/profile"
export PLV_PROFILE_DIR=$work/profile

# Polls `$@` every 0.1 s until it succeeds or `limit` seconds have passed:
# nothing here waits a fixed time for something to happen.
limit=30
until_true() {
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
file_written() { [ -s "$1" ]; }

# The server picks a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
until_true file_written "$work/display" || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 2; }
export DISPLAY=:$(head -1 "$work/display")
# openbox runs its start-up command once it manages the screen.
openbox --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
pids+=($!)
until_true test -e "$work/wm-ready" || { echo "openbox did not start" >&2; exit 2; }

(cd "$work/run" && exec ./plintvlr 2>"$work/stderr.log") &
pids+=($!)

active_name() { xdotool getactivewindow getwindowname 2>/dev/null; }
active_is() { [ "$(active_name)" = "$1" ]; }
frame_active() { [[ "$(active_name)" == "Plintorvaler "*" - "* ]]; }
# The frame names project $1 (a project without a protocol opens with its
# protocol sheet over the frame).
frame_names() { xdotool search --name "^Plintorvaler .* - $1\$" >/dev/null 2>&1; }
project_made() { [ -d "$work/run/DBASE/$1" ]; }

# Back to the frame, and staying there: Escape closes what a lost key may
# have left open (a dialog, a message box).
back_to_frame() {
  local i
  for i in $(seq 20); do
    if limit=3 until_true frame_active && sleep 0.5 && frame_active; then
      return 0
    fi
    xdotool key Escape
  done
  return 1
}
# A new project opens with its protocol sheet, which Escape closes.
close_protocol_sheet() {
  limit=15 until_true active_is "Protocol and Port Settings" && xdotool key Escape
}

# The first start asks for a project: made slowly, so that it is whole.
until_true active_is "New Project" || { echo "the program did not ask for a project" >&2; cat "$work/stderr.log" >&2; exit 2; }
xdotool type --delay 80 BASE
xdotool key Return
until_true project_made BASE || { echo "the first project was not made" >&2; cat "$work/stderr.log" >&2; exit 2; }
close_protocol_sheet
back_to_frame || { echo "the frame did not come back after the first project" >&2; exit 2; }

lost=0
# KEYS NAME PAUSE DELAY: the command's keys, then the name at that pace, then Enter.
trial() {
  xdotool key $1 sleep "$3" type --delay "$4" "$2"
  xdotool key Return
}
# COMMAND NAME: whether the project NAME was made (or, for Open, opened).
verdict() {
  local limit=10
  if "${@:3}"; then
    echo "$1: typed $2, taken whole"
  else
    echo "$1: typed $2, not taken whole (the frame says \"$(active_name)\"; projects: $(ls "$work/run/DBASE" | tr '\n' ' '))"
    lost=$((lost + 1))
  fi
}
for pace in "0 12" "0.1 60"; do
  set -- $pace
  for r in $(seq "$rounds"); do
    tag=$r${1/./}
    trial "alt+f a" "QSA$tag" "$1" "$2"
    verdict "Save Project As" "QSA$tag" until_true project_made "QSA$tag"
    back_to_frame || { echo "the frame did not come back" >&2; exit 1; }
    trial ctrl+n "QNP$tag" "$1" "$2"
    verdict "New Project" "QNP$tag" until_true project_made "QNP$tag"
    close_protocol_sheet
    back_to_frame || { echo "the frame did not come back" >&2; exit 1; }
    trial ctrl+o BASE "$1" "$2"
    verdict "Open Project" BASE until_true frame_names BASE
    close_protocol_sheet
    back_to_frame || { echo "the frame did not come back" >&2; exit 1; }
  done
done
echo "$lost names not taken whole"
[ "$lost" -eq 0 ]
