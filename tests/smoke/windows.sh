# Sourced by the smoke tests: waits for windows of the program under test to appear.

viewable() { xwininfo -name "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }

wait_for() {
  local title=$1 tries=200
  until viewable "$title"; do
    tries=$((tries - 1))
    if [ "$tries" -eq 0 ]; then echo "FAIL: no window \"$title\""; exit 1; fi
    sleep 0.05
  done
  echo "seen: \"$title\""
}
