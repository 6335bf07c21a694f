#!/bin/bash
# Every relative link in README.md and docs/*.md leads to a file that exists:
# [text](target), ![picture](target) and "[name]: target" definitions.
# Addresses with a scheme (https:, mailto:) and links within a page (#...)
# are not followed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
broken=()
for doc in "$root/README.md" "$root"/docs/*.md; do
    links=$(grep -oE '\]\([^) ]+|^\[[^]]+\]: *[^ ]+' "$doc" | sed -E 's/^\]\(//; s/^\[[^]]+\]: *//' || true)
    while read -r link; do
        case $link in '' | *:* | '#'*) continue ;; esac
        [ -e "$(dirname "$doc")/${link%%#*}" ] || broken+=("${doc#"$root"/}: $link")
    done <<<"$links"
done
[ ${#broken[@]} -eq 0 ] || { printf 'FAIL: %s leads to no file\n' "${broken[@]}" >&2; exit 1; }
echo PASS
