#!/usr/bin/env bash
# scripts/package's checks of its arguments, with --check-only so that nothing
# is built: a release package takes only addresses and e-mails that the users'
# machines reach, addresses over http or https, and a maintainer; --sample lets
# loopback and .example through.
# usage: check-package-script.sh [PATH/TO/scripts/package]
set -euo pipefail
set -f  # the addresses hold [ and ]
IFS=$'\n'  # release's words come one a line: the maintainer's name holds blanks
PACKAGE="${1:-$(dirname "$0")/../../scripts/package}"
FAILURES=0
fail() { echo "FAIL: $*" >&2; FAILURES=$((FAILURES + 1)); }

GOOD_CONTENT=http://content.vantelo.cn
GOOD_FORUM=https://bbs.vantelo.cn/forum/
GOOD_MAINTAINER="Vantelo Packaging <packaging@vantelo.cn>"

shown() { local IFS=' '; echo "$*"; }
# accepts ARGS...: the script takes them.
accepts() {
  local out
  out="$("$PACKAGE" --check-only "$@" 2>&1)" || { fail "refused $(shown "$@"): $out"; return 0; }
  grep -q '^Package vantelo ' <<<"$out" || fail "no summary for $(shown "$@"): $out"
}
# refuses REASON ARGS...: the script stops with a message that names REASON.
refuses() {
  local reason="$1" out status=0
  shift
  out="$("$PACKAGE" --check-only "$@" 2>&1)" || status=$?
  if [ "$status" -eq 0 ]; then fail "accepted $(shown "$@")"; return 0; fi
  grep -q -- "$reason" <<<"$out" || fail "refused $(shown "$@") without naming '$reason': $out"
}
release() {
  printf '%s\n' --content-address "$1" --forum-address "$2" --version 1.0.0.1 --maintainer "${3:-$GOOD_MAINTAINER}"
}

accepts $(release "$GOOD_CONTENT" "$GOOD_FORUM")
accepts $(release https://content.vantelo.cn:8443 http://203.0.113.7/)
accepts $(release http://content.vantelo.cn. http://[2001:db8::7]:8080/bbs/)
accepts $(release http://127.vantelo.cn "$GOOD_FORUM")
accepts $(release "$GOOD_CONTENT" "$GOOD_FORUM") --screenshot-address https://img.vantelo.cn/shot.png
accepts --content-address "$GOOD_CONTENT" --forum-address "$GOOD_FORUM" --version 1.0.0.1-2 \
  --maintainer "$GOOD_MAINTAINER"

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
refuses '--maintainer "NAME <E-MAIL>"' $(release "$GOOD_CONTENT" "$GOOD_FORUM") --maintainer

# The maintainer and the contact: who answers for the package and where users
# reach the makers, a name and an e-mail the users' machines reach; the contact
# may be a web address too, and is the maintainer when not given.
accepts $(release "$GOOD_CONTENT" "$GOOD_FORUM" "VanteloPemrik版 <launcher@vantelo.cn>")
accepts $(release "$GOOD_CONTENT" "$GOOD_FORUM" "Li Wei <li.wei+deb@mail.vantelo.cn.>")
for contact in https://bbs.vantelo.cn/contact support@vantelo.cn "Vantelo Support <support@vantelo.cn>"; do
  accepts $(release "$GOOD_CONTENT" "$GOOD_FORUM") --contact "$contact"
done
# The summary names them both.
SUMMARY="$("$PACKAGE" --check-only $(release "$GOOD_CONTENT" "$GOOD_FORUM") --contact support@vantelo.cn 2>&1)" || true
grep -qF "maintainer $GOOD_MAINTAINER, contact support@vantelo.cn," <<<"$SUMMARY" \
  || fail "the summary does not name the maintainer and the contact: $SUMMARY"
refuses 'maintainer is required' --content-address "$GOOD_CONTENT" --forum-address "$GOOD_FORUM" --version 1.0.0.1
refuses 'maintainer is required' $(release "$GOOD_CONTENT" "$GOOD_FORUM") --maintainer ""
for email in launcher@vantelo.example packaging@EXAMPLE launcher@deb.Vantelo.Example. "launcher@[vantelo.example]"; do
  refuses .example $(release "$GOOD_CONTENT" "$GOOD_FORUM" "Vantelo <$email>")
  refuses .example $(release "$GOOD_CONTENT" "$GOOD_FORUM") --contact "$email"
  refuses .example $(release "$GOOD_CONTENT" "$GOOD_FORUM") --contact "Vantelo Support <$email>"
done
refuses .example $(release "$GOOD_CONTENT" "$GOOD_FORUM") --contact https://bbs.vantelo.example/contact
for email in root@localhost root@LocalHost. "root@[127.0.0.1]" "root@[::1]"; do
  refuses loopback $(release "$GOOD_CONTENT" "$GOOD_FORUM" "Vantelo <$email>")
  refuses loopback $(release "$GOOD_CONTENT" "$GOOD_FORUM") --contact "$email"
done
refuses loopback $(release "$GOOD_CONTENT" "$GOOD_FORUM") --contact http://127.0.0.1/contact
# Debian's control fields: NAME <E-MAIL> on one line, a comma ends a name.
for maintainer in packaging@vantelo.cn "<packaging@vantelo.cn>" "Vantelo Packaging" "Vantelo <packaging>" \
                  "Vantelo, Packaging <packaging@vantelo.cn>" "Vantelo <packaging@vantelo.cn> " \
                  $'Vantelo\nPackaging <packaging@vantelo.cn>' "Vantelo <pack aging@vantelo.cn>" \
                  "Vantelo <packaging@vantelo.cn>, Li Wei <li.wei@vantelo.cn>"; do
  refuses 'NAME <E-MAIL>\|user@domain' $(release "$GOOD_CONTENT" "$GOOD_FORUM" "$maintainer")
done
refuses 'user@domain' $(release "$GOOD_CONTENT" "$GOOD_FORUM") --contact "support at vantelo.cn"
for contact in https:/bbs.vantelo.cn/ ftp://bbs.vantelo.cn/ mailto:support@vantelo.cn; do
  refuses 'must be http:// or https://' $(release "$GOOD_CONTENT" "$GOOD_FORUM") --contact "$contact"
done

# A package to try out takes loopback and .example, and the defaults.
accepts --sample --version 1.0.0.1
accepts --sample $(release http://127.0.0.1:8936 http://localhost/)
accepts --sample $(release http://[::1] http://forum.vantelo.example/)
accepts --sample $(release http://[::1] http://forum.vantelo.example/ "Test <test@vantelo.example>") \
  --contact http://127.0.0.1/contact
accepts --sample --version 1.0.0.1 --contact root@localhost
refuses 'NAME <E-MAIL>' --sample --version 1.0.0.1 --maintainer test@vantelo.example

[ "$FAILURES" -eq 0 ] || { echo "$FAILURES failures" >&2; exit 1; }
echo "package script check passed"
