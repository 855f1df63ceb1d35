#!/usr/bin/env bash
# The install tree in a temporary prefix: every file a desktop, a shell and the package rely on,
# accepted by the desktop's own validators, and programs that tell the project's version.
# Usage: install_tree.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed" >&2; exit 1; }

failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
file_in() { [ -f "$prefix/$1" ] || fail "not installed: $1"; }

app=org.duravel.Panel
doc=share/doc/duravel-panel
for path in bin/duravel-panel bin/duravel-pump-sim share/applications/$app.desktop \
  share/metainfo/$app.metainfo.xml share/icons/hicolor/scalable/apps/$app.svg \
  share/man/man1/duravel-panel.1.gz share/man/man1/duravel-pump-sim.1.gz \
  $doc/README.md $doc/copyright $doc/changelog.gz; do
  file_in "$path"
done

# The broker's client is a module of its own, loaded only when a broker is configured: the panel
# itself starts without the networking, TLS and keyring libraries.
module=$(cd "$prefix" && ls lib/duravel-panel/duravel-mqtt.so lib/*/duravel-panel/duravel-mqtt.so 2>/dev/null | head -1)
[ -n "$module" ] || fail "not installed: lib/duravel-panel/duravel-mqtt.so"
panel_libraries=$(ldd "$prefix/bin/duravel-panel")
module_libraries=$([ -z "$module" ] || ldd "$prefix/$module")
for library in libmosquitto libssl libQt6Network libqt6keychain; do
  grep -q "$library" <<<"$panel_libraries" && fail "duravel-panel loads $library at start"
  grep -q "$library" <<<"$module_libraries" || fail "the module does not bring $library"
done

# The plots and the printing are a module too, loaded once the window is up: the panel starts
# without QCustomPlot and Print Support. The installed program finds it and binds it whole: its
# --history then gets as far as the journal it is given.
plots=$(cd "$prefix" && ls lib/duravel-panel/duravel-plots.so lib/*/duravel-panel/duravel-plots.so 2>/dev/null | head -1)
[ -n "$plots" ] || fail "not installed: lib/duravel-panel/duravel-plots.so"
plots_libraries=$([ -z "$plots" ] || ldd "$prefix/$plots")
for library in libQCustomPlotQt6 libQt6PrintSupport; do
  grep -q "$library" <<<"$panel_libraries" && fail "duravel-panel loads $library at start"
  grep -q "$library" <<<"$plots_libraries" || fail "the plots' module does not bring $library"
done
told=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/duravel-panel" --history "$prefix/no-such-journal.csv" 2>&1)
grep -q '运行记录无法读取' <<<"$told" || fail "the installed panel's --history says '$told'"

# Libraries come from where the system keeps them, for the built and the installed programs: an
# empty or relative search path is read from the working folder.
for program in "$build/bin/duravel-panel" "$build/bin/duravel-pump-sim" "$prefix/bin/duravel-panel" \
  "$prefix/bin/duravel-pump-sim"; do
  paths=$(readelf -d "$program" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
  [ -z "$paths" ] || fail "$program searches '$paths' for libraries"
done

# Each size of the icon theme holds a picture of that size.
for size in 16 22 24 32 48 64 128 256; do
  png=share/icons/hicolor/${size}x${size}/apps/$app.png
  file_in "$png"
  [ -f "$prefix/$png" ] || continue
  drawn=$(od -An -tu1 -j16 -N8 "$prefix/$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')
  [ "$drawn" = "${size}x${size}" ] || fail "$png is $drawn"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$app.svg" 2>/dev/null || fail "the scalable icon is no SVG"

desktop=$prefix/share/applications/$app.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$exec_program" ] || fail "the desktop entry runs '$exec_program', which is not installed"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = "$app" ] || fail "the desktop entry names another icon"
grep -q '^Name\[zh_CN\]=' "$desktop" || fail "no Chinese name"

metainfo=$prefix/share/metainfo/$app.metainfo.xml
appstreamcli validate --no-net "$metainfo" >/dev/null || { appstreamcli validate --no-net "$metainfo" >&2; fail "appstreamcli validate"; }
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo" || fail "the metainfo launches another entry"

# Without a display, as a shell or help2man runs them.
for program in duravel-panel duravel-pump-sim; do
  told=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --version 2>&1)
  [ "$told" = "$program $version" ] || fail "$program --version says '$told'"
  page=$(gzip -dc "$prefix/share/man/man1/$program.1.gz" 2>/dev/null)
  grep -q '^\.TH' <<<"$page" || fail "$program.1 is no manual page"
  grep -qF -e '\-\-version' <<<"$page" || fail "$program.1 lacks the options"
done
# The panel's page tells where its files are, what it reads from the environment and the group
# the serial ports need; the simulator's how it is started, one option a line.
page=$(gzip -dc "$prefix/share/man/man1/duravel-panel.1.gz" 2>/dev/null)
for section in FILES ENVIRONMENT '"SEE ALSO"'; do
  grep -q "^\.SH $section\$" <<<"$page" || fail "duravel-panel.1 has no $section"
done
for word in 'duravel\\-panel.conf' 'runs/' mytext.txt DURAVEL_COM XDG_DATA_HOME XDG_CONFIG_HOME QT_QPA_PLATFORM dialout; do
  grep -q "$word" <<<"$page" || fail "duravel-panel.1 does not mention $word"
done
page=$(gzip -dc "$prefix/share/man/man1/duravel-pump-sim.1.gz" 2>/dev/null)
grep -q '^\.SH SYNOPSIS$' <<<"$page" || fail "duravel-pump-sim.1 has no SYNOPSIS"
[ "$(grep -c '^\\fB\\-\\-' <<<"$page")" -ge 14 ] || fail "duravel-pump-sim.1 lacks options, one a line"

# What the installed README links to is installed beside it.
for target in $(grep -o '](\([^)]*\))' "$prefix/$doc/README.md" | sed 's/^](\(.*\))$/\1/'); do
  case "$target" in
    http://*|https://*) ;;
    *) [ -e "$prefix/$doc/$target" ] || fail "the installed README links $target, which is not installed" ;;
  esac
done

gzip -dc "$prefix/$doc/changelog.gz" | head -1 | grep -q "^duravel-panel ($version)" || fail "the changelog's release is not $version"
for licence in 'License: GPL-3+' 'LGPL-3' 'QCustomPlot'; do
  grep -q "$licence" "$prefix/$doc/copyright" || fail "the copyright file does not name $licence"
done
exit "$failed"
