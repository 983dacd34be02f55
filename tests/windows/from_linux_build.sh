#!/usr/bin/env bash
# `ctest -L windows` of the Linux build: runs the Windows build's tests (the `windows` preset, build-windows/) when
# it has been built, or says why they cannot run.
#   from_linux_build.sh <source folder> <the Linux build's screenshot of the sign-in page>
set -uo pipefail
source_dir="$1" shot="$2"
if ! "$source_dir/tools/windows-sdk/build" --check; then
  echo "SKIPPED: the Windows SDK is not built ($("$source_dir/tools/windows-sdk/build" --path)):" \
    "tools/install-deps --windows builds it" >&2
  exit 77
fi
if [ ! -f "$source_dir/build-windows/CTestTestfile.cmake" ] || [ ! -f "$source_dir/build-windows/bin/marvessa.exe" ]; then
  echo "SKIPPED: the Windows build is not there: cmake --preset windows && cmake --build --preset windows" >&2
  exit 77
fi
cd "$source_dir" && POS_LINUX_SIGN_IN_SHOT="$shot" exec ctest --preset windows -L windows
