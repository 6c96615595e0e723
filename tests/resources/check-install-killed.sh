#!/usr/bin/env bash
# The install check killed mid-run, as a CTest time-out kills it (SIGKILL, so
# no trap of its own runs): the Xvfb and openbox it started for the installed
# program's window end with it (PR_SET_PDEATHSIG), whatever moment it was at.
# The check runs in a session of its own, so that whatever it started is told
# apart from the other tests' X servers by the session's number.
# usage: check-install-killed.sh BUILD_DIR
set -euo pipefail
BUILD="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
# The check's work folder goes into a folder of this test's own.
export TMPDIR="$(mktemp -d /tmp/vantelo-install-killed-XXXXXX)"
LOG="$TMPDIR/check.log"
fail() { echo "FAIL: $*" >&2; cat "$LOG" >&2; exit 1; }

# session_has NAME: a process of that name runs in the check's session.
session_has() { ps -o comm= -s "$CHECK" | grep -qx "$1"; }
# until_true SECONDS COMMAND...: runs COMMAND every tenth of a second until it
# succeeds, at most SECONDS; whether it did.
until_true() {
  local tries=$(($1 * 10))
  shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}
servers_gone() { ! session_has Xvfb && ! session_has openbox; }
both_up() { session_has Xvfb && session_has openbox; }

setsid "$HERE/check-install.sh" "$BUILD" >"$LOG" 2>&1 & CHECK=$!
# Whatever the check left, by the session's process ids, and its work folder.
cleanup() {
  local left
  left="$(ps -o pid= -s "$CHECK" || true)"
  [ -z "$left" ] || kill -KILL $left 2>/dev/null || true
  rm -rf "$TMPDIR"
}
trap cleanup EXIT

# The tree installed and the package built, its X server and window manager up.
until_true 300 both_up || fail "the check's Xvfb and openbox never both ran"
kill -KILL "$CHECK"
wait "$CHECK" 2>/dev/null || true
until_true 10 servers_gone || fail "still running after the check was killed: $(ps -o pid=,comm= -s "$CHECK" | tr '\n' ' ')"
echo "the check's X server and window manager ended with it"
