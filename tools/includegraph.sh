#!/usr/bin/env bash
# Prints which source folder includes which (with the number of include lines) and fails when the
# folders include each other in a circle. Folders: platform/, engine/, animsdk/, placesdk/, particles/,
# game/, tools/; an include without a folder is the including file's own folder.
set -euo pipefail
cd "$(dirname "$0")/.."
grep -rE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' \
     platform engine animsdk placesdk particles game tools |
awk '
{
    file = $0; sub(/:.*/, "", file)
    from = file; sub(/\/[^\/]*$/, "", from)
    target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
    to = target; if (to ~ /\//) sub(/\/[^\/]*$/, "", to); else to = from
    if (to != from) count[from " -> " to]++
}
function visit(node,    edge, parts) {
    state[node] = 1
    for (edge in count) {
        split(edge, parts, " -> ")
        if (parts[1] != node) continue
        if (state[parts[2]] == 1) { print "cycle through " node " -> " parts[2]; cycles++ }
        else if (state[parts[2]] == 0) visit(parts[2])
    }
    state[node] = 2
}
END {
    for (edge in count) print edge " (" count[edge] ")" | "sort"
    close("sort")
    for (edge in count) { split(edge, parts, " -> "); nodes[parts[1]] = 1 }
    for (node in nodes) if (state[node] == 0) visit(node)
    print cycles + 0 " cycles"
    exit cycles > 0
}'
