#!/bin/sh
# Draws the map buttons' pictures from the maps themselves: each gameplay scene with an
# object "Map View" (an inactive camera placed where the map shows best) is loaded in a
# window under Xvfb with the player rig switched off and that camera on, and its picture
# is written to content/textures/maps/SCENE.png.
#
#   tools/make_map_pictures.sh [BUILD_DIR]     (default build/dev; needs xvfb-run)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
exe=${1:-build/dev}/hellwave
out=content/textures/maps
mkdir -p "$out"
for scene in City Town Hospital; do
  grep -q '"Map View"' "content/scenes/$scene.json" || { echo "$scene: no \"Map View\" camera, no picture"; continue; }
  script=$(mktemp)
  # The level's keeper and its screen texts are off: the picture shows the place, not a HUD.
  printf '%s\n' 'set WaveManager:GameObject.active false' 'set Countdown:GameObject.active false' \
    'set GoldText:GameObject.active false' 'set PlayerRig:GameObject.active false' \
    'set "Map View:GameObject.active" true' 'frames 4' "screenshot $scene.png" > "$script"
  (cd "$out" && LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x720x24" \
     "$root/$exe" --content "$root/content" --store :memory: --scene "$scene" --width 640 --height 360 \
     --script "$script" >/dev/null 2>&1) || { echo "$scene: the game failed"; rm -f "$script"; exit 1; }
  rm -f "$script" "$out/$scene.ui.json"
  echo "$out/$scene.png"
done
