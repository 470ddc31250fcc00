#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the version is written in one place, project(VERSION) in the top CMakeLists.txt,
# and everywhere else made from it; only the program's own texts that have always carried it
# (and the tests of those texts) write it out. Names each other line that writes it, in any of
# its forms (major.minor.patch.tweak, major.minor.tweak, and the version resource's with minor
# and tweak padded with zeros), and exits with 1.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

project_line=$(grep -E '^project\(.* VERSION [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+ ' CMakeLists.txt) ||
  { echo "check-version.sh: no project(... VERSION a.b.c.d ...) in CMakeLists.txt"; exit 1; }
[[ $project_line =~ VERSION\ ([0-9]+)\.([0-9]+)\.([0-9]+)\.([0-9]+) ]]
major=${BASH_REMATCH[1]} minor=${BASH_REMATCH[2]} patch=${BASH_REMATCH[3]} tweak=${BASH_REMATCH[4]}
forms=("$major.$minor.$patch.$tweak" "$major.$minor.$tweak"
       "$(printf '%d.%02d.%04d' "$major" "$minor" "$tweak")")
pattern="(?<![0-9.])($(printf '%s|' "${forms[@]//./\\.}" | sed 's/|$//'))(?!\.?[0-9])"

# The program's own texts, word for word as its users have always seen them.
own_texts=(
  "Vantrel Version 3.1.32 11-4-97"
  "Zephalon Vantrel 3.1.32"
  "Vantrel 3.1.32 Setup"
  "Vantrel_3.1.32_Query"
  "3.1.32 build 123"
  "3.01.0032"
)

sources=(CMakeLists.txt README.md docs packaging platform vantrel install tools tests bench fuzz
         scripts)
offenders=()
while IFS= read -r hit; do
  file=${hit%%:*}
  text=${hit#*:*:}
  [ "$file" = CMakeLists.txt ] && [ "$text" = "$project_line" ] && continue
  for own in "${own_texts[@]}"; do text=${text//"$own"/}; done
  grep -qP -- "$pattern" <<< "$text" && offenders+=("$hit")
done < <(grep -rnIP -- "$pattern" "${sources[@]}" | sort)

if [ ${#offenders[@]} -gt 0 ]; then
  printf 'The version is written here; make it from project(VERSION) instead:\n'
  printf '  %s\n' "${offenders[@]}"
  exit 1
fi
echo "The version is written in project(VERSION) alone."
