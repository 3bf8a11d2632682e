#!/usr/bin/env bash
# Fails when a C++ source or header of the tree differs from what Debian 12's
# clang-format 14 makes of it with the repository's .clang-format, and names the files.
# (The generated tables, *.inc, keep their generator's layout.)
set -euo pipefail
cd "$(dirname "$0")/.."
format="$(command -v clang-format-14 || command -v clang-format || true)"
if [ -z "$format" ]; then
    echo "clang-format 14 is not installed (scripts/setup.sh installs it)" >&2
    exit 1
fi
version="$("$format" --version)"
case "$version" in
*" version 14."*) ;;
*) echo "needs clang-format 14, found: $version" >&2; exit 1 ;;
esac
status=0
while IFS= read -r -d '' file; do
    if ! "$format" --style=file --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "not formatted: $file (clang-format -i $file)" >&2
        status=1
    fi
done < <(git ls-files -z -- '*.cpp' '*.h')
[ "$status" -eq 0 ] && echo "every C++ file is formatted"
exit $status
