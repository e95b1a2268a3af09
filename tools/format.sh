#!/usr/bin/env bash
# Formats every C++ file of the repository with the root .clang-format, or, with --check, fails
# on the first file that is not formatted (the test command runs the check).
set -euo pipefail
cd "$(dirname "$0")/.."
# The generated tables keep the generator's layout. Outside a git checkout (an unpacked copy),
# the source folders are listed instead.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^data/Gb18030Tables.cpp$')
else
    mapfile -t files < <(find app bench data draw media platform screen settings tests tools \
        \( -name '*.cpp' -o -name '*.h' \) ! -path data/Gb18030Tables.cpp | sort)
fi
if [ "${1:-}" = "--check" ]; then
    clang-format --dry-run --Werror "${files[@]}"
    echo "format-check: ${#files[@]} files formatted"
else
    clang-format -i "${files[@]}"
fi
