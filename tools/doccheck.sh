#!/usr/bin/env bash
# doccheck: every repository path that a document names in backticks exists.
# Usage: tools/doccheck.sh [FILE...]   (default: docs/*.md, CONTRIBUTING.md and README.md)
#
# Inline code spans are read (fenced blocks are not), across line breaks within a
# paragraph. A word of a span is a path when its first part, before any "/", is a
# top-level entry of the repository (build folders aside), or when it names a top-level
# Markdown file (HACKING.md). Words with a placeholder ("<name>", "…") are not checked;
# a glob must match at least one file.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
files=()
for f in "$@"; do
    files+=("$(cd "$(dirname "$f")" && pwd)/$(basename "$f")")
done
cd "$root"
if ((${#files[@]} == 0)); then
    for f in docs/*.md CONTRIBUTING.md README.md; do
        [[ -f "$f" ]] && files+=("$f")
    done
fi

declare -A top=()
for entry in * .[!.]*; do
    [[ -e "$entry" && "$entry" != build* && "$entry" != .git ]] && top[$entry]=1
done

# Prints "<line>\t<span>" for each inline code span; a span may run over line breaks.
spans() {
    awk '
    function flush(   s, i, j) {
        s = buf
        while ((i = index(s, "`")) > 0) {
            s = substr(s, i + 1)
            j = index(s, "`")
            if (j == 0) break
            print start "\t" substr(s, 1, j - 1)
            s = substr(s, j + 1)
        }
        buf = ""
    }
    /^[ \t]*```/ { flush(); fenced = !fenced; next }
    fenced { next }
    /^[ \t]*$/ { flush(); next }
    { if (buf == "") start = FNR; buf = buf " " $0 }
    END { flush() }
    ' "$1"
}

missing=0 checked=0
for f in "${files[@]}"; do
    [[ -f "$f" ]] || { echo "doccheck: $f: no such file" >&2; missing=1; continue; }
    while IFS=$'\t' read -r line span; do
        read -ra words <<<"$span"
        for word in "${words[@]}"; do
            word=${word#./}
            [[ "$word" == *"<"* || "$word" == *"…"* || -z "$word" ]] && continue
            first=${word%%/*}
            [[ (-n "$first" && -n "${top[$first]:-}") || "$word" =~ ^[A-Z][A-Za-z_-]*\.md$ ]] || continue
            checked=$((checked + 1))
            if [[ "$word" == *[\*\?\[]* ]]; then
                compgen -G "$word" >/dev/null && continue
            elif [[ -e "$word" ]]; then
                continue
            fi
            echo "doccheck: ${f#"$root"/}:$line: no such path: $word" >&2
            missing=1
        done
    done < <(spans "$f")
done
((missing == 0)) || exit 1
echo "doccheck: $checked paths named in ${#files[@]} documents exist"
