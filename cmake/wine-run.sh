#!/bin/sh
# Runs a Windows program built here under wine64, for ctest and the test discovery. Debian's
# wine64 puts its loader in wine's library folder, not on the PATH. The wine prefix is the one
# WINEPREFIX names, or else one made in the temporary folder on first use.
set -e
loader=${KORVELIN_WINE:-}
if [ -z "$loader" ]; then
  for candidate in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64 wine64 wine; do
    if command -v "$candidate" >/dev/null 2>&1; then
      loader=$candidate
      break
    fi
  done
fi
if [ -z "$loader" ]; then
  echo "wine-run.sh: no wine64 found (apt-get install wine64)" >&2
  exit 127
fi
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX="${TMPDIR:-/tmp}/korvelin-wine-$(id -u)"
  export WINEPREFIX
fi
export WINEDEBUG="${WINEDEBUG:--all}"
# The first start makes the prefix, which takes some seconds; many tests start at once, so one
# of them makes it under a lock while the others wait.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$loader" wineboot --init >/dev/null 2>&1 || true
      "${loader%/*}/wineserver64" -w 2>/dev/null || "${loader%/*}/wineserver" -w 2>/dev/null || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# wine's console reads a terminal as the terminal gives it: in raw mode every key reaches it at
# once and unechoed, as a Windows console would have it.
if [ -t 0 ]; then
  stty raw -echo 2>/dev/null || true
fi
exec "$loader" "$@"
