#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Quillory developers

# Installs the build into a temporary prefix and starts the program from there; then builds the
# Debian package, checks its file list and dependencies, and starts the program it holds.
# usage: install_test.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'if [ -n "${pid:-}" ]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts the program at $1 with a home of its own; it must stay up and copy its content database
# out of the installed assets.
starts() {
    local program="$1" home="$work/home-$2"
    mkdir -p "$home"
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" QT_QPA_PLATFORM=offscreen \
        "$program" > "$home/log" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
        if [ -s "$home/data/QLY/radon0.12" ]; then break; fi
        kill -0 "$pid" 2>/dev/null || { cat "$home/log" >&2; fail "$program ended at start"; }
        sleep 0.2
    done
    [ -s "$home/data/QLY/radon0.12" ] || { cat "$home/log" >&2; fail "$program did not read its content"; }
    sleep 1
    kill -0 "$pid" 2>/dev/null || { cat "$home/log" >&2; fail "$program ended after start"; }
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
for file in bin/quillory share/applications/app.quillory.Quillory.desktop \
    share/metainfo/app.quillory.Quillory.metainfo.xml share/icons/hicolor/48x48/apps/app.quillory.Quillory.png \
    share/icons/hicolor/512x512/apps/app.quillory.Quillory.png share/quillory/assets/radon0.12 \
    share/quillory/assets/fonts/Poppins_400Regular.ttf share/quillory/publisher/updates.json \
    share/doc/quillory/copyright; do
    [ -e "$prefix/$file" ] || fail "cmake --install left out $file"
done
grep -q '^Exec=quillory$' "$prefix/share/applications/app.quillory.Quillory.desktop" || fail "desktop entry Exec"
grep -q '^Categories=Education;Science;MedicalSoftware;$' "$prefix/share/applications/app.quillory.Quillory.desktop" ||
    fail "desktop entry categories"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$prefix/share/applications/app.quillory.Quillory.desktop"
fi
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$prefix/share/metainfo/app.quillory.Quillory.metainfo.xml" ||
    fail "metainfo project_license"
if command -v appstreamcli > /dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/app.quillory.Quillory.metainfo.xml" > /dev/null ||
        fail "the metainfo does not validate"
fi
starts "$prefix/bin/quillory" prefix
echo "installed under a prefix: starts"

(cd "$build" && cpack -G DEB -B "$work/package" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$work"/package/quillory_*.deb)"
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/files"
for file in ./usr/bin/quillory ./usr/share/applications/app.quillory.Quillory.desktop \
    ./usr/share/metainfo/app.quillory.Quillory.metainfo.xml ./usr/share/quillory/assets/radon0.12 \
    ./usr/share/icons/hicolor/256x256/apps/app.quillory.Quillory.png ./usr/share/doc/quillory/copyright; do
    grep -qx "$file" "$work/files" || fail "the package lacks $file"
done
grep -q '/quillory/libApp.so$' "$work/files" || fail "the package lacks the application's library"
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libqt6widgets6 libqt6printsupport6 libsqlite3-0 libgumbo1 qt6-qpa-plugins; do
    [[ "$depends" == *"$package"* ]] || fail "the package does not depend on $package: $depends"
done
dpkg-deb -x "$deb" "$work/root"
starts "$work/root/usr/bin/quillory" package
echo "Debian package: $(basename "$deb"), $(wc -l < "$work/files") entries, starts"
