#!/usr/bin/env bash
# scripts/package's checks of its arguments, with --check-only so that nothing
# is built: a release package takes only addresses that the users' machines
# reach, over http or https; --sample lets loopback and .example through.
# usage: check-package-script.sh [PATH/TO/scripts/package]
set -euo pipefail
set -f  # the addresses hold [ and ]
PACKAGE="${1:-$(dirname "$0")/../../scripts/package}"
FAILURES=0
fail() { echo "FAIL: $*" >&2; FAILURES=$((FAILURES + 1)); }

GOOD_CONTENT=http://content.vantelo.cn
GOOD_FORUM=https://bbs.vantelo.cn/forum/

# accepts ARGS...: the script takes them.
accepts() {
  local out
  out="$("$PACKAGE" --check-only "$@" 2>&1)" || { fail "refused $*: $out"; return 0; }
  grep -q '^Package vantelo ' <<<"$out" || fail "no summary for $*: $out"
}
# refuses REASON ARGS...: the script stops with a message that names REASON.
refuses() {
  local reason="$1" out status=0
  shift
  out="$("$PACKAGE" --check-only "$@" 2>&1)" || status=$?
  if [ "$status" -eq 0 ]; then fail "accepted $*"; return 0; fi
  grep -q -- "$reason" <<<"$out" || fail "refused $* without naming '$reason': $out"
}
release() { echo --content-address "$1" --forum-address "$2" --version 1.0.0.1; }

accepts $(release "$GOOD_CONTENT" "$GOOD_FORUM")
accepts $(release https://content.vantelo.cn:8443 http://203.0.113.7/)
accepts $(release http://content.vantelo.cn. http://[2001:db8::7]:8080/bbs/)
accepts $(release http://127.vantelo.cn "$GOOD_FORUM")
accepts $(release "$GOOD_CONTENT" "$GOOD_FORUM") --screenshot-address https://img.vantelo.cn/shot.png
accepts --content-address "$GOOD_CONTENT" --forum-address "$GOOD_FORUM" --version 1.0.0.1-2

# This machine.
for address in http://127.0.0.1 http://127.0.0.1:8936 http://127.1.2.3 http://localhost http://LocalHost. \
               http://cdn.localhost http://[::1] http://[::1]:80 http://[0:0:0:0:0:0:0:1] http://0.0.0.0 \
               http://[::ffff:127.0.0.1] http://user:pw@127.0.0.1; do
  refuses loopback $(release "$address" "$GOOD_FORUM")
  refuses loopback $(release "$GOOD_CONTENT" "$address/")
done
refuses loopback $(release "$GOOD_CONTENT" "$GOOD_FORUM") --screenshot-address http://127.0.0.1/shot.png
# The reserved .example domain, the defaults among it.
for address in http://content.vantelo.example http://forum.vantelo.example http://example http://a.b.EXAMPLE; do
  refuses .example $(release "$address" "$GOOD_FORUM")
  refuses .example $(release "$GOOD_CONTENT" "$address/")
done
refuses .example --content-address "$GOOD_CONTENT" --forum-address http://forum.vantelo.example/ --version 1.0.0.1
# Only http and https.
for address in ftp://content.vantelo.cn file:///srv/content content.vantelo.cn javascript:alert%281%29 \
               httpx://content.vantelo.cn HTTP://content.vantelo.cn " http://content.vantelo.cn"; do
  refuses 'http' --content-address "$address" --forum-address "$GOOD_FORUM" --version 1.0.0.1
  refuses 'http' --content-address "$GOOD_CONTENT" --forum-address "$address" --version 1.0.0.1
done
refuses 'http' --sample --content-address ftp://127.0.0.1 --version 1.0.0.1
refuses 'no host' $(release http:// "$GOOD_FORUM")
refuses 'not a name' $(release http://::1 "$GOOD_FORUM")
# The content address is a scheme and a host: the files lie right under it.
refuses 'no path' $(release "$GOOD_CONTENT/" "$GOOD_FORUM")
refuses 'no path' $(release "$GOOD_CONTENT/vantelo" "$GOOD_FORUM")
# A version is always given, and a Debian one.
refuses 'version' --content-address "$GOOD_CONTENT" --forum-address "$GOOD_FORUM"
refuses 'version' --sample
for version in "1.0 beta" v1.0.0.1 1.0.0.1- 1:1.0.0.1 "" 1_0; do
  refuses 'version' --content-address "$GOOD_CONTENT" --forum-address "$GOOD_FORUM" --version "$version"
done
refuses 'content-address is required' --forum-address "$GOOD_FORUM" --version 1.0.0.1
refuses 'content-address is required' --content-address "" --forum-address "$GOOD_FORUM" --version 1.0.0.1
refuses 'forum-address is required' --content-address "$GOOD_CONTENT" --version 1.0.0.1
refuses '--content-address URL' --content-address
refuses '--content-address URL' --what

# A package to try out takes loopback and .example, and the defaults.
accepts --sample --version 1.0.0.1
accepts --sample $(release http://127.0.0.1:8936 http://localhost/)
accepts --sample $(release http://[::1] http://forum.vantelo.example/)

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES failures" >&2; exit 1; }
echo "package script check passed"
