#!/usr/bin/env bash
# Installs the launcher into a temporary DESTDIR, checks the tree and its
# metadata, builds the Debian package and reads it back, and starts the
# installed binary on a private X server to read its window icon. Then
# installs the package with dpkg into a private root, as a user would without
# root's rights, builds a second package with a raised version (scripts/package,
# a build of its own) and installs it over the first: an upgrade. Both
# packages are hardened as Debian's are (lintian finds no hardening tag) and
# carry the maintainer and the contact they were built with.
# usage: check-install.sh BUILD_DIR
set -euo pipefail
BUILD="$1"
SOURCE="$(cd "$(dirname "$0")/../.." && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/vantelo-install-XXXXXX")"
trap 'kill ${APP:-} ${WM:-} ${XS:-} 2>/dev/null || true; rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# wait_for WHAT COMMAND...: runs COMMAND every 50 ms until it succeeds, for 20
# seconds at most; then fails, saying WHAT did not happen.
wait_for() {
  local what="$1" end=$((SECONDS + 20))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || fail "$what"
    sleep 0.05
  done
}
cache() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
VERSION="$(cache VANTELO_PACKAGE_VERSION)"
CONTENT="$(cache VANTELO_CONTENT_BASE_ADDRESS)"
MAINTAINER="$(cache VANTELO_PACKAGE_MAINTAINER)"
CONTACT="$(cache VANTELO_PACKAGE_CONTACT)"
CONTACT="${CONTACT:-$MAINTAINER}"
[ -n "$VERSION" ] || fail "no VANTELO_PACKAGE_VERSION in $BUILD"
[ -n "$MAINTAINER" ] || fail "no VANTELO_PACKAGE_MAINTAINER in $BUILD"

# changelog_name VERSION: changelog.gz for a version of the project's own,
# changelog.Debian.gz for one with a Debian revision.
changelog_name() { if [[ "$1" == *-* ]]; then echo changelog.Debian.gz; else echo changelog.gz; fi; }

# check_docs ROOT VERSION MAINTAINER CONTACT: the copyright file in the
# machine-readable format, naming the contact, and a changelog whose one entry
# is the package's, signed by its maintainer, compressed as Debian asks
# (gzip -9n: no name, no time stamp); the manual page.
check_docs() {
  local doc="$1/usr/share/doc/vantelo" changelog f parsed
  changelog="$(changelog_name "$2")"
  for f in "$doc/copyright" "$doc/$changelog" "$1/usr/share/man/man1/vantelo.1.gz" \
           "$1/usr/share/man/man1/vantelo-check.1.gz"; do
    [ -f "$f" ] || fail "missing $f"
    [ "$(stat -c %a "$f")" = 644 ] || fail "$f is not 644: $(stat -c %a "$f")"
  done
  head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "copyright: not the machine-readable format"
  grep -qx 'Files: \*' "$doc/copyright" || fail "copyright: no Files: *"
  grep -qx 'Copyright: 2026 VanteloPemrik版' "$doc/copyright" || fail "copyright: holder"
  grep -qx 'License: LicenseRef-proprietary' "$doc/copyright" || fail "copyright: licence"
  grep -qxF "Upstream-Contact: $4" "$doc/copyright" || fail "copyright: not the contact $4: $(grep Upstream "$doc/copyright")"
  zcat "$doc/$changelog" >"$WORK/changelog"
  gzip -9nc <"$WORK/changelog" | cmp -s - "$doc/$changelog" || fail "$changelog is not gzip -9n"
  parsed="$(for f in Source Version Distribution Maintainer; do dpkg-parsechangelog -l "$WORK/changelog" -S $f; done 2>&1)"
  [ "$parsed" = "$(printf 'vantelo\n%s\nstable\n%s' "$2" "$3")" ] || fail "changelog: $parsed"
  [ "$(find "$doc" -name 'changelog*' | wc -l)" = 1 ] || fail "more than one changelog: $(ls "$doc")"
  zcat "$1/usr/share/man/man1/vantelo.1.gz" | grep -q '^\.TH VANTELO 1 ' || fail "manual page"
  zcat "$1/usr/share/man/man1/vantelo-check.1.gz" | grep -q '^\.TH VANTELO-CHECK 1 ' || fail "the checker's manual page"
}

# check_metainfo FILE VERSION CONTENT_ADDRESS: the validator finds nothing, even
# pedantic, but the note on the capital letter in the id and, where the
# addresses are plain http, that they are.
check_metainfo() {
  local issues
  issues="$(appstreamcli validate --pedantic --no-net "$1" 2>&1 | grep -E '^[EWIP]: ' || true)"
  issues="$(grep -v ' cid-contains-uppercase-letter ' <<<"$issues" || true)"
  if [[ "$3" == http://* ]]; then
    issues="$(grep -Ev ' (url-not-secure|screenshot-media-url-not-secure)( |$)' <<<"$issues" || true)"
  fi
  [ -z "$issues" ] || fail "metainfo: $issues"
  grep -q "<release version=\"$2\" date=\"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\">" "$1" || fail "metainfo release"
  grep -qx '  <summary>Watch films and TV on the Vantelo service</summary>' "$1" || fail "metainfo summary"
  grep -qx "  <url type=\"homepage\">$3</url>" "$1" || fail "metainfo home page"
  grep -qx "      <image>$3/vantelo-screenshot.png</image>" "$1" || fail "metainfo screenshot"
}

# check_package DEB MAINTAINER: the Maintainer field is the one given, and the
# package is hardened as Debian builds its own: lintian finds no hardening tag
# (hardening-no-fortify-functions, -no-bindnow, -no-relro, -no-pie), no error
# and no warning, and the programs carry stack protectors. lintian runs as root
# here, and says so: its remark is not a tag.
check_package() {
  local name unpacked="$WORK/unpacked" tags program
  name="$(basename "$1")"
  [ "$(dpkg-deb -f "$1" Maintainer)" = "$2" ] || fail "$name: Maintainer is '$(dpkg-deb -f "$1" Maintainer)', not '$2'"
  tags="$(lintian --fail-on none --display-info "$1" 2>&1)" || fail "lintian did not run on $name: $tags"
  tags="$(grep -E '^[EW]: |^I: .* hardening-' <<<"$tags" || true)"
  [ -z "$tags" ] || fail "lintian on $name: $tags"
  rm -rf "$unpacked"
  dpkg-deb -x "$1" "$unpacked"
  for program in vantelo vantelo-check; do
    grep -q ' __stack_chk_fail@' <<<"$(readelf --dyn-syms -W "$unpacked/usr/bin/$program")" \
      || fail "$name: usr/bin/$program has no stack protector"
  done
}

DESTDIR="$WORK/root" cmake --install "$BUILD" --prefix /usr >/dev/null
ID=org.vantelo.Launcher
for f in usr/bin/vantelo usr/bin/vantelo-check usr/share/applications/$ID.desktop usr/share/metainfo/$ID.metainfo.xml \
         usr/share/icons/hicolor/16x16/apps/$ID.png usr/share/icons/hicolor/32x32/apps/$ID.png \
         usr/share/icons/hicolor/48x48/apps/$ID.png usr/share/icons/hicolor/128x128/apps/$ID.png \
         usr/share/icons/hicolor/scalable/apps/$ID.svg; do
  [ -f "$WORK/root/$f" ] || fail "missing $f"
done
for size in 16 32 48 128; do
  file "$WORK/root/usr/share/icons/hicolor/${size}x${size}/apps/$ID.png" | grep -q "$size x $size, 8-bit/color RGBA" \
    || fail "the ${size}-pixel icon is not ${size} x ${size} with alpha"
done
desktop-file-validate "$WORK/root/usr/share/applications/$ID.desktop" || fail "desktop entry"
grep -qx 'Name=Vantelo软件' "$WORK/root/usr/share/applications/$ID.desktop" || fail "desktop entry name"
grep -qx 'StartupNotify=true' "$WORK/root/usr/share/applications/$ID.desktop" || fail "start-up notification"
grep -qx "StartupWMClass=$ID" "$WORK/root/usr/share/applications/$ID.desktop" || fail "the entry's window class"
# The comment menus show as the tooltip says what the program does, as the
# AppStream summary does, in English and in Chinese.
summary=$(sed -n 's|^ *<summary>\(.*\)</summary>$|\1|p' "$WORK/root/usr/share/metainfo/$ID.metainfo.xml")
summary_zh=$(sed -n 's|^ *<summary xml:lang="zh-CN">\(.*\)</summary>$|\1|p' "$WORK/root/usr/share/metainfo/$ID.metainfo.xml")
[ -n "$summary" ] && [ -n "$summary_zh" ] || fail "metainfo summaries"
grep -qxF "Comment=$summary" "$WORK/root/usr/share/applications/$ID.desktop" || fail "desktop entry comment"
grep -qxF "Comment[zh_CN]=$summary_zh" "$WORK/root/usr/share/applications/$ID.desktop" || fail "desktop entry Chinese comment"
appstreamcli validate --no-net "$WORK/root/usr/share/metainfo/$ID.metainfo.xml" || fail "metainfo"
check_metainfo "$WORK/root/usr/share/metainfo/$ID.metainfo.xml" "$VERSION" "$CONTENT"
check_docs "$WORK/root" "$VERSION" "$MAINTAINER" "$CONTACT"
STRINGS="$(strings -e S "$WORK/root/usr/bin/vantelo")"
for field in FileVersion=1.0.0.0 ProductVersion=1.0.0.0 FileDescription=VanteloPemrik版 ProductName=VanteloPemrik版 \
             CompanyName=VanteloPemrik版 Comments=VanteloPemrik版; do
  grep -qx "$field" <<<"$STRINGS" || fail "binary lacks $field"
done

(cd "$WORK" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" >/dev/null)
DEB="$(ls "$WORK/vantelo_${VERSION}_amd64.deb")"
[ "$(dpkg-deb -f "$DEB" Package)" = vantelo ] || fail "package name"
[ "$(dpkg-deb -f "$DEB" Version)" = "$VERSION" ] || fail "package version"
DEPENDS="$(dpkg-deb -f "$DEB" Depends)"
for lib in libgtk-3-0 libwebkit2gtk-4.1-0 libcurl4 libc6 bubblewrap xdg-dbus-proxy; do
  echo "$DEPENDS" | grep -q "$lib" || fail "Depends lacks $lib: $DEPENDS"
done
RECOMMENDS="$(dpkg-deb -f "$DEB" Recommends)"
for p in gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav gstreamer1.0-pulseaudio fonts-noto-cjk xvfb; do
  echo "$RECOMMENDS" | grep -q "$p" || fail "Recommends lacks $p: $RECOMMENDS"
done
CONTENTS="$(dpkg-deb -c "$DEB")"
grep -q './usr/bin/vantelo$' <<<"$CONTENTS" || fail "package lacks the binary"
grep -q './usr/bin/vantelo-check$' <<<"$CONTENTS" || fail "package lacks the checker"
for f in copyright "$(changelog_name "$VERSION")"; do
  grep -Eq "^-rw-r--r-- root/root .* \./usr/share/doc/vantelo/$f\$" <<<"$CONTENTS" || fail "package lacks doc/vantelo/$f"
done
# Everything root's; directories 755, the programs 755, the rest 644.
ODD="$(grep -Ev '^(drwxr-xr-x root/root .* \./(.*/)?|-rwxr-xr-x root/root .* \./usr/bin/[^/]+|-rw-r--r-- root/root .* \./usr/share/.*[^/])$' \
  <<<"$CONTENTS" || true)"
[ -z "$ODD" ] || fail "unexpected modes or owners in the package: $ODD"
# A sanitized build has no hardening (CMakeLists.txt) and is never a release.
SANITIZE="$(cache VANTELO_SANITIZE)"
if [[ "${SANITIZE^^}" =~ ^(ON|1|TRUE|YES|Y)$ ]]; then
  [ "$(dpkg-deb -f "$DEB" Maintainer)" = "$MAINTAINER" ] || fail "Maintainer: $(dpkg-deb -f "$DEB" Maintainer)"
else
  check_package "$DEB" "$MAINTAINER"
fi

# The installed binary's window carries the icon at 16 and 32 pixels. Its X
# server and window manager are this shell's own children and end with it,
# even when it is killed and its trap never runs (PR_SET_PDEATHSIG); the X
# server tells its display's number through a pipe once it takes clients.
mkfifo "$WORK/display"
setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null & XS=$!
read -r NUMBER <"$WORK/display" || fail "the X server did not start"
export DISPLAY=":$NUMBER"
setpriv --pdeathsig KILL -- openbox --sm-disable >/dev/null 2>&1 & WM=$!
wm_ready() { [[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" == *"window id"* ]]; }
wait_for "openbox did not start" wm_ready
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_CACHE_HOME="$WORK/home/cache" NO_AT_BRIDGE=1
"$WORK/root/usr/bin/vantelo" & APP=$!
WINDOWS="$(timeout 20 xdotool search --sync --onlyvisible --name 'Vantelo软件')"
WINDOW="${WINDOWS%%$'\n'*}"
ICONS="$(xprop -id "$WINDOW" _NET_WM_ICON)"
echo "$ICONS" | grep -q 'Icon (16 x 16)' || fail "no 16-pixel icon"
echo "$ICONS" | grep -q 'Icon (32 x 32)' || fail "no 32-pixel icon"
# ... and the entry's name as its class, for docks and taskbars.
xprop -id "$WINDOW" WM_CLASS | grep -qx "WM_CLASS(STRING) = \"$ID\", \"$ID\"" || fail "window class: $(xprop -id "$WINDOW" WM_CLASS)"
window_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$WINDOW" ]; }
wait_for "the window never took the focus" window_active
xdotool key Escape
wait $APP || fail "the installed program did not end with status 0"
APP=

# The package installed by dpkg into a root and a package database of the
# test's own. No root rights needed: run as nobody when the test has them.
PKGROOT="$WORK/dpkg-root"
mkdir -p "$PKGROOT/var/lib/dpkg/info" "$PKGROOT/var/lib/dpkg/updates" "$PKGROOT/var/log"
touch "$PKGROOT/var/lib/dpkg/status"
as_user() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; else "$@"; fi
}
if [ "$(id -u)" -eq 0 ]; then chown -R nobody:nogroup "$PKGROOT"; chmod 755 "$WORK"; fi
# dpkg looks for ldconfig and start-stop-daemon on the PATH; the package has no
# maintainer scripts to run in a chroot; its libraries are not in this
# database (--force-depends at each install); the log stays in the root too.
dpkg_private() {
  as_user env PATH="$PATH:/usr/sbin:/sbin" dpkg --root="$PKGROOT" --log="$PKGROOT/var/log/dpkg.log" \
    --force-not-root --force-script-chrootless "$@"
}
installed() { dpkg-query --root="$PKGROOT" -W -f='${Version} ${db:Status-Abbrev}' vantelo; }
dpkg_private --force-depends -i "$DEB" >"$WORK/dpkg-first.log" 2>&1 || { cat "$WORK/dpkg-first.log"; fail "dpkg -i"; }
[ "$(installed)" = "$VERSION ii " ] || fail "after dpkg -i: $(installed)"
LISTED="$(dpkg --root="$PKGROOT" -L vantelo)"
for f in /usr/bin/vantelo /usr/bin/vantelo-check /usr/share/doc/vantelo/copyright "/usr/share/doc/vantelo/$(changelog_name "$VERSION")" \
         /usr/share/man/man1/vantelo.1.gz /usr/share/applications/$ID.desktop /usr/share/metainfo/$ID.metainfo.xml; do
  grep -qx "$f" <<<"$LISTED" || fail "dpkg -L vantelo lacks $f"
done
check_docs "$PKGROOT" "$VERSION" "$MAINTAINER" "$CONTACT"

# A second build with the version raised: the release command, a build folder
# of its own (tests off, dpkg-buildflags' flags), with https addresses so that
# the metadata validates without a note, and a maintainer and a contact of its
# own.
if [[ "$VERSION" =~ ^(.*[^0-9])?([0-9]+)$ ]]; then
  RAISED="${BASH_REMATCH[1]}$((10#${BASH_REMATCH[2]} + 1))"
else
  RAISED="$VERSION.1"
fi
dpkg --compare-versions "$RAISED" gt "$VERSION" || fail "$RAISED is not above $VERSION"
SECOND_CONTENT=https://content.vantelo.example
SECOND_MAINTAINER="Vantelo Packaging Test <packaging-test@vantelo.example>"
SECOND_CONTACT=https://forum.vantelo.example/contact
nice -n 10 "$SOURCE/scripts/package" --sample --version "$RAISED" --content-address "$SECOND_CONTENT" \
  --forum-address https://forum.vantelo.example/ --maintainer "$SECOND_MAINTAINER" --contact "$SECOND_CONTACT" \
  --build-dir "$WORK/build-raised" --out "$WORK/raised" \
  >"$WORK/package.log" 2>&1 || { tail -n 30 "$WORK/package.log"; fail "scripts/package"; }
SECOND="$(tail -n 1 "$WORK/package.log")"
[ "$SECOND" = "$WORK/raised/vantelo_${RAISED}_amd64.deb" ] || fail "scripts/package printed $SECOND"
[ "$(dpkg-deb -f "$SECOND" Version)" = "$RAISED" ] || fail "second package's version"
[ "$(cache VANTELO_PACKAGE_VERSION)" = "$VERSION" ] || fail "the test build's version changed"
grep -q 'VANTELO_BUILD_TESTS:BOOL=OFF' "$WORK/build-raised/CMakeCache.txt" || fail "the release build has tests"
check_metainfo "$WORK/build-raised/$ID.metainfo.xml" "$RAISED" "$SECOND_CONTENT"
check_package "$SECOND" "$SECOND_MAINTAINER"

dpkg_private --force-depends -i "$SECOND" >"$WORK/dpkg-second.log" 2>&1 || { cat "$WORK/dpkg-second.log"; fail "dpkg -i of the raised version"; }
grep -q "^Unpacking vantelo ($RAISED) over ($VERSION)" "$WORK/dpkg-second.log" \
  || fail "not an upgrade from $VERSION: $(cat "$WORK/dpkg-second.log")"
[ "$(installed)" = "$RAISED ii " ] || fail "after the upgrade: $(installed)"
check_docs "$PKGROOT" "$RAISED" "$SECOND_MAINTAINER" "$SECOND_CONTACT"
grep -q "<release version=\"$RAISED\"" "$PKGROOT/usr/share/metainfo/$ID.metainfo.xml" || fail "installed metainfo release"
echo "install check passed"
