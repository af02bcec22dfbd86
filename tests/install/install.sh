#!/usr/bin/env bash
# Installs the suite into a temporary prefix and checks it as a desktop would use it: the files
# in their places, every program and library linked against the installed copies only, the
# desktop entry valid and naming the installed program, *.url files resolving to it through the
# prefix's MIME and desktop databases, and the installed program starting.
#   install.sh path/to/cmake path/to/build path/to/source
set -uo pipefail
cmake=$1 build=$2 source=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }

libdir="$(cd "$prefix" && ls -d lib*/linkquill 2>/dev/null | head -1)"
[ -n "$libdir" ] || { echo "FAIL: no lib*/linkquill folder"; find "$prefix"; exit 1; }
for f in bin/linkquill bin/lqhost bin/lqdesign bin/lqregsvr "$libdir/libclearpane.so" "$libdir/libhoverpad.so" \
         share/applications/linkquill.desktop share/applications/linkquill-open.desktop \
         share/mime/packages/linkquill.xml; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
for f in bin/linkquill bin/lqhost bin/lqdesign bin/lqregsvr bin/lqsound; do
  [ -x "$prefix/$f" ] || fail "$f is not executable"
done

# The icon in each hicolor size, as the repository draws it.
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/linkquill.png"
  if [ ! -e "$icon" ]; then fail "no ${size}x${size} icon"; continue; fi
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w $h" = "$size $size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done

# Nothing installed may lean on the build tree, and nothing may be missing.
while IFS= read -r -d '' f; do
  out="$(ldd "$f" 2>&1)"
  if grep -q "not found" <<<"$out"; then fail "$f: $(grep 'not found' <<<"$out" | xargs)"; fi
  if grep -qF "$build" <<<"$out"; then fail "$f links from the build tree: $(grep -F "$build" <<<"$out" | xargs)"; fi
  while read -r name path; do
    [ "$(realpath "$path")" = "$prefix/$libdir/$name" ] || fail "$f takes $name from $path"
  done < <(awk '/liblq_/ {print $1, $3}' <<<"$out")
done < <(find "$prefix/bin" "$prefix/$libdir" -type f -print0)

# The desktop entries: valid, and naming the installed program. The editor's entry is in the
# menus and has an "Open Link" action; the link opener's is hidden.
entry="$prefix/share/applications/linkquill.desktop"
opener="$prefix/share/applications/linkquill-open.desktop"
if command -v desktop-file-validate >/dev/null; then
  for e in "$entry" "$opener"; do
    out="$(desktop-file-validate "$e" 2>&1)" || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate warns: $out"
  done
else
  fail "desktop-file-validate is not installed (desktop-file-utils)"
fi
grep -qxF "Exec=\"$prefix/bin/linkquill\" %f" "$entry" || fail "Exec line: $(grep ^Exec "$entry")"
grep -qxF "Exec=\"$prefix/bin/linkquill\" --open %f" "$opener" ||
  fail "the opener's Exec line: $(grep ^Exec "$opener")"
for e in "$entry" "$opener"; do
  grep -qx "MimeType=application/x-mswinurl;" "$e" || fail "no MimeType line in $e"
done
grep -qx "NoDisplay=true" "$opener" || fail "the link opener shows in the menus"
grep -q "^NoDisplay" "$entry" && fail "the editor is hidden from the menus"
grep -qx "Actions=open-link;" "$entry" || fail "the editor's entry has no Open Link action"
awk '/^\[Desktop Action open-link\]/ {a = 1; next} /^\[/ {a = 0} a' "$entry" >"$work/action"
grep -qx "Name=Open Link" "$work/action" && grep -qxF "Exec=\"$prefix/bin/linkquill\" --open %f" "$work/action" ||
  fail "the Open Link action: $(cat "$work/action")"
# A prefix with a space and a quote in it, as a home folder may have, is quoted and escaped.
odd="$work/it's \"odd\""
"$cmake" --install "$build" --prefix "$odd" >"$work/install-odd.log" 2>&1 || fail "install into $odd"
out="$(desktop-file-validate "$odd/share/applications/linkquill.desktop" 2>&1)" ||
  fail "desktop-file-validate (odd prefix): $out"
grep -qxF "Exec=\"$work/it's \\\\\"odd\\\\\"/bin/linkquill\" %f" "$odd/share/applications/linkquill.desktop" ||
  fail "Exec line (odd prefix): $(grep ^Exec "$odd/share/applications/linkquill.desktop")"

# *.url files are Internet shortcuts in the prefix's MIME database, and those open with the
# entry, asked as a desktop asks: through the prefix's data folders only.
grep -qx "[0-9]*:application/x-mswinurl:\*\.url" "$prefix/share/mime/globs2" 2>/dev/null ||
  fail "the prefix's MIME database has no *.url glob"
mkdir -p "$work/empty"
default="$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
  HOME="$work/empty" XDG_CONFIG_HOME="$work/empty" XDG_CONFIG_DIRS="$work/empty" \
  XDG_DATA_HOME="$work/empty" XDG_DATA_DIRS="$prefix/share" \
  xdg-mime query default application/x-mswinurl 2>&1)"
[ "$default" = "linkquill-open.desktop" ] || fail "xdg-mime query default application/x-mswinurl: '$default'"
# "Open With" offers the editor as well.
grep -qx "application/x-mswinurl=.*linkquill\.desktop;.*" "$prefix/share/applications/mimeinfo.cache" ||
  fail "the editor is not among the handlers of shortcuts: $(grep x-mswinurl "$prefix/share/applications/mimeinfo.cache")"

# The opener's command: the link goes to the browser (a recording stand-in here), a link of any
# other kind is refused with status 1 and nothing started.
printf '[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,11\r\n[InternetShortcut]\r\nURL=https://example.org/\r\n' \
  >"$work/modern.url"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s"\n' "$work/opened" >"$work/browser"
chmod +x "$work/browser"
printf '[InternetShortcut]\r\nURL=file:///bin/sh\r\n' >"$work/file.url"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY LQ_SHELL_OPENER="$work/browser" "$prefix/bin/linkquill" --open "$work/modern.url" 2>&1)" ||
  fail "linkquill --open of a web link: $out"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY LQ_SHELL_OPENER="$work/browser" "$prefix/bin/linkquill" --open "$work/file.url" 2>&1)"
[ $? -eq 1 ] || fail "linkquill --open of a file: link did not end with status 1"
grep -q "did not open" <<<"$out" || fail "linkquill --open of a file: link said: $out"
for _ in $(seq 100); do [ -s "$work/opened" ] && break; sleep 0.1; done
sleep 0.2
[ "$(cat "$work/opened" 2>/dev/null)" = "https://example.org/" ] ||
  fail "the browser was given: $(cat "$work/opened" 2>/dev/null)"

# The installed program runs from its own libraries, with and without a display's absence.
out="$("$prefix/bin/linkquill" --version 2>&1)" || fail "installed linkquill --version: $out"
home="$work/home"
mkdir -p "$home/Desktop"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_DATA_HOME="$home/.local/share" LQ_DRIVE_C="$work/c" LQ_REGISTRY="$work/registry.db" \
  LQ_DISPLAY=headless LQ_FIRST_FRAME_PROBE=1 timeout 60 "$prefix/bin/linkquill" 2>&1)"
grep -qx "first frame" <<<"$out" || fail "the installed linkquill did not show its window: $out"
# At its first start it registered both control libraries for the user from where they are
# installed, and so has its toolbar.
grep -q "without the toolbar" <<<"$out" && fail "the installed linkquill has no toolbar: $out"
python3 - "$work/registry.db" "$prefix/$libdir" <<'PY' || fail "the control libraries are not registered from the prefix"
import sqlite3, sys
db, libdir = sys.argv[1], sys.argv[2]
values = [bytes(v).decode("utf-8", "replace") if isinstance(v, (bytes, memoryview)) else str(v)
          for (v,) in sqlite3.connect(db).execute("SELECT data FROM vals")]
missing = [lib for lib in ("libclearpane.so", "libhoverpad.so")
           if not any(v.rstrip("\0") == f"{libdir}/{lib}" for v in values)]
if missing:
    print("not registered from", libdir + ":", ", ".join(missing))
    print("paths in the registry:", [v for v in values if ".so" in v])
    sys.exit(1)
PY

# Without its button library the installed program starts without the toolbar: it never looks
# into the build tree it was built in, which still holds one.
rm "$prefix/$libdir/libhoverpad.so"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_DATA_HOME="$home/.local/share" LQ_DRIVE_C="$work/c" LQ_REGISTRY="$work/registry-2.db" \
  LQ_DISPLAY=headless LQ_FIRST_FRAME_PROBE=1 timeout 60 "$prefix/bin/linkquill" 2>&1)"
grep -qx "first frame" <<<"$out" || fail "the installed linkquill without libhoverpad.so did not start: $out"
grep -q "without the toolbar.*cannot find libhoverpad.so" <<<"$out" ||
  fail "the installed linkquill found a libhoverpad.so outside its prefix: $out"
grep -qF "$(realpath "$build")" <<<"$out" && fail "the installed linkquill looks into the build tree: $out"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); installed files:"
  (cd "$prefix" && find . -type f | sort)
  exit 1
fi
echo "installed into $prefix: all checks passed"
