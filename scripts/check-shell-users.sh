#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that only the main program's top level (vantrel/*.cpp and vantrel/CMakeLists.txt) uses
# the shell: every other window reaches the main window through vantrel/state/. The shell's own
# tests and benchmarks are not looked at. Names each offending file and exits with 1.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

sources=(CMakeLists.txt vantrel platform install tools fuzz)
top_level_or_shell='^(vantrel/[^/]+|vantrel/shell/.*)$'
offenders=()
while IFS= read -r file; do
  [[ $file =~ $top_level_or_shell ]] || offenders+=("$file: links vantrel_shell")
done < <(grep -rlw --include=CMakeLists.txt --include='*.cmake' vantrel_shell -- "${sources[@]}" | sort)
while IFS= read -r file; do
  [[ $file =~ $top_level_or_shell ]] || offenders+=("$file: includes the shell's headers")
done < <(grep -rlE --include='*.cpp' --include='*.h' --include='*.in' \
           '#include +"vantrel/shell/' -- "${sources[@]}" | sort)

if [ ${#offenders[@]} -gt 0 ]; then
  printf 'Only the program top level may use vantrel/shell:\n'
  printf '  %s\n' "${offenders[@]}"
  exit 1
fi
echo "Only the program's top level uses the shell."
