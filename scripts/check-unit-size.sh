#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that no unit of the project's own sources (a .cpp with the .h of the same name beside
# it, or either alone) is over 400 lines; names each one that is, with its length, and exits
# with 1. Usage: check-unit-size.sh [FOLDER...]   (default: the project's source folders)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

limit=400
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(platform vantrel install tools tests bench fuzz)

files=$(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \))
[ -n "$files" ] || { echo "check-unit-size.sh: no sources in ${folders[*]}"; exit 1; }
declare -A lines
while read -r count file; do
  [ "$file" = total ] && continue
  unit=${file%.*}
  lines[$unit]=$(( ${lines[$unit]:-0} + count ))
done < <(tr '\n' '\0' <<< "$files" | xargs -0 wc -l)

over=()
for unit in "${!lines[@]}"; do
  [ "${lines[$unit]}" -gt $limit ] || continue
  over+=("$unit (${lines[$unit]} lines)")
done
if [ ${#over[@]} -gt 0 ]; then
  printf 'Units over %d lines (split them by job into units of their own):\n' $limit
  printf '  %s\n' "${over[@]}" | sort
  exit 1
fi
echo "Every unit of ${folders[*]} is within $limit lines."
