#!/usr/bin/env bash
# Regenerates the round-call voice lines under content/sounds/ with the espeak-ng speech synthesiser
# (Debian's espeak-ng, installed here when missing: it is needed only to regenerate this content,
# not to build or play), finished by gen_sounds --voice. The WAV files are committed.
#
#   tools/gen_voices.sh [path to gen_sounds, default build/dev/bin/gen_sounds]
set -euo pipefail
cd "$(dirname "$0")/.."
gen="${1:-build/dev/bin/gen_sounds}"
[[ -x "$gen" ]] || { echo "gen_voices: build gen_sounds first (cmake --build --preset dev --target gen_sounds)" >&2; exit 1; }

if ! command -v espeak-ng >/dev/null 2>&1; then
  as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends espeak-ng
fi

out=content/sounds
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# name|text|speed (words a minute)|pitch (0-99)
lines=(
  "voice_fight|Fight!|150|38"
  "voice_you_win|You win!|140|45"
  "voice_you_lose|You lose.|125|30"
  "voice_finish_him|Finish him!|145|35"
)
for line in "${lines[@]}"; do
  IFS='|' read -r name text speed pitch <<<"$line"
  espeak-ng -v en-us+m3 -s "$speed" -p "$pitch" -a 180 -w "$tmp/$name.wav" "$text"
  "$gen" --voice "$tmp/$name.wav" "$out/$name.wav"
done
