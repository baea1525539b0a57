#!/usr/bin/env bash
# Installs the built program folder for the current user: copies it to DEST (default
# ~/.local/opt/Zandoval), writes DEST/Uninstall.txt for what it put there, and adds the desktop
# entry zandoval.desktop to the user's applications folder. DEST/Uninstall removes it all again.
# Usage: scripts/install.sh [DEST]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-"$here/build"}
[ -x "$build/Zandoval/Zandoval" ] || "$here/scripts/setup.sh" "$build"
dest=${1:-"$HOME/.local/opt/Zandoval"}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd -P)
# The program's files, not what using the build's own folder left there.
tar -C "$build/Zandoval" --exclude=./Setup.ini --exclude=./User.ini --exclude=./Update.dat \
  --exclude=./Update --exclude='./Output/*' --exclude='./Snapshot/*' --exclude='./Merge/*' -cf - . |
  tar -C "$dest" -xf -
cmake -DPROGRAM_DIR="$dest" -P "$here/src/uninstall/WriteUninstallList.cmake"
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
cat > "$apps/zandoval.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Zandoval
Comment=Convert video and audio files
Exec="$dest/Zandoval" %F
Path=$dest/
Terminal=false
Categories=AudioVideo;Video;
DESKTOP
echo "Installed into $dest; remove it with $dest/Uninstall"
