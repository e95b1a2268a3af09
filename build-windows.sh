#!/usr/bin/env bash
# Makes the Windows package build-windows/prizedraw-<version>-windows-x64.zip on Debian 12,
# installing what it needs (see tools/windows/build.sh).
set -euo pipefail
cd "$(dirname "$0")"
exec tools/windows/build.sh build-windows
