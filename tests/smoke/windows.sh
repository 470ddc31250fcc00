# Sourced by the smoke tests: waits for windows of the program under test ($pid) to appear, for
# as long as it runs (the test's time limit bounds a program that hangs).

viewable() { xwininfo -name "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }

wait_for() {
  local title=$1
  until viewable "$title"; do
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program ended without a window \"$title\""; exit 1; }
    sleep 0.05
  done
  echo "seen: \"$title\""
}
