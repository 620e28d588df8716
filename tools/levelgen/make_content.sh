#!/usr/bin/env bash
# Makes the level content of every fully served game type from the committed seeds:
# resources/apps/<app>/res/level/ and resources/apps/<app>/tiltmoss_app/level/.
# The seeds are in tools/levelgen/seeds.txt; the same seeds give the same files byte for byte.
# Usage: tools/levelgen/make_content.sh [BUILD_DIR]   (default build/dev; the tool is built there)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/dev}"
words="${TILTMOSS_WORD_LIST:-/usr/share/dict/american-english}"
if [ ! -d "$build" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build "$build" -j4 --target levelgen >/dev/null
tool="$build/tools/levelgen/levelgen"

grep -v '^#' tools/levelgen/seeds.txt | while read -r app seed stages; do
  out="resources/apps/$app"
  rm -f "$out"/res/level/levels-*.jsn "$out"/res/level/level_1.jsn
  "$tool" --app "$app" --words "$words" --blocked tools/levelgen/blocked.txt \
    --starter tools/levelgen/starter.txt --seed "$seed" --stages "$stages" \
    --out "$out"
done
