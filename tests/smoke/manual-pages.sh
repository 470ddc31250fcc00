#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages render without a single warning of groff's, and a DOS path in a macro's
# argument keeps its backslash: troff reads "\l" there as an escape of its own.
# Usage: manual-pages.sh MKLOGO_PAGE [PAGE ...]
set -euo pipefail
export LC_ALL=C.UTF-8
for page in "$@"; do
  warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
  [ -z "$warnings" ] || { echo "FAIL: $page: $warnings"; exit 1; }
done
groff -man -Tutf8 -P-cbou "$1" | grep -qF "such as 'c:\\logo.sys'" ||
  { echo "FAIL: $1 does not show c:\\logo.sys"; exit 1; }
echo "PASS"
