#!/usr/bin/env bash
# Re-makes the level thumbnails in cache/ (name_dd.xml, name_big_thumb.png,
# name_small_thumb.png) of every level in data/level_list.xml, through the
# game's own developer command DevCreateThumbnails: the OpenGL program runs
# headless on an Xvfb of its own with a throw-away home in which the debug
# option runningDebug is on. Rerun it whenever a level is added or changed.
# Usage: tools/make_level_thumbnails.sh [build dir, default build/test]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build/test}
program="$build/bin/quillo_opengl"
[ -x "$program" ] || { echo "make_level_thumbnails: build $program first" >&2; exit 1; }

. tools/xvfb.sh
start_xvfb

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Quillotopia/data/dev"
sed 's|<runningDebug>[^<]*</runningDebug>|<runningDebug>1</runningDebug>|;/<runningDebug>/{n;s/^ *0 *$/    1/}' \
  data/dev/default_debugoptions.xml > "$home/Quillotopia/data/dev/debugoptions.xml"
cat > "$home/thumbnails.txt" <<'SCRIPT'
taskload( opengl )
starttask( window, Window, 1000, 1024, 768, 0, 0, 1, "Quillotopia" )
starttask( gfx, Gfx, 50 )
starttask( quillo, Game, 30, Menu, 0 )
Game::DevCreateThumbnails()
quit
SCRIPT

export HOME="$home" XDG_DATA_HOME="$home" SDL_AUDIODRIVER=dummy XMODIFIERS=@im=kest_none
export ASAN_OPTIONS="detect_leaks=0" UBSAN_OPTIONS="halt_on_error=0"
rm -f cache/*_dd.xml cache/*_big_thumb.png cache/*_small_thumb.png
timeout 300 "$program" "$home/thumbnails.txt" > "$home/out.txt" 2>&1 || true
made=$(ls cache/*_small_thumb.png 2>/dev/null | wc -l)
levels=$(grep -c '<Level ' data/level_list.xml || true)
echo "make_level_thumbnails: $made of $levels levels have thumbnails in $root/cache"
[ "$made" -gt 0 ] || { tail -n 30 "$home/out.txt" >&2; find "$home" -name '*.log' -exec tail -n 30 {} \; >&2; exit 1; }
