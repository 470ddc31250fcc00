#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the project starts other programs only through the layer's runner
# (platform/process), and its tests through theirs (tests/support/ChildProcess.h): no QProcess
# anywhere else. Names each offending line and exits with 1.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

sources=(vantrel platform install tools fuzz bench tests)
if offenders=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.in' '\<QProcess' -- "${sources[@]}" |
                 grep -v '^platform/process/'); then
  printf 'Only platform/process starts programs; QProcess is used in:\n'
  sed 's/^/  /' <<<"$offenders"
  exit 1
fi
echo "Only the layer's runner starts programs."
