#!/usr/bin/env bash
# compare.sh HANDSET_OUT WIN32_OUT
#
# Holds one conformance program's output on the handset to the same program's
# output on a desktop Win32. Both are "name: value" lines, the first naming the
# family ("family: registry"); event lines ("@ ...", what a platform reports of
# its own) are left out on both sides. They must have the same names in the same order;
# where a value differs, DIFFERENCES.md (beside this script, or the file named by
# QV_DIFFERENCES) must declare that difference: a table row
#   | family | name | `handset value` | `Win32 value` | why |
# Every other difference fails. A declared difference that did not show up is
# reported, so the note does not outlive what it explains.
#
# Exit status: 0 when every difference is declared, 1 when one is not, 2 when
# the files cannot be read.
set -u

if [[ $# -ne 2 ]]; then
    echo "usage: compare.sh HANDSET_OUT WIN32_OUT" >&2
    exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
differences=${QV_DIFFERENCES:-$here/DIFFERENCES.md}
for file in "$1" "$2" "$differences"; do
    if [[ ! -r $file ]]; then
        echo "compare.sh: cannot read $file" >&2
        exit 2
    fi
done

# Lines may end with a carriage return on the desktop side; it is no difference.
exec awk -v handsetFile="$1" -v win32File="$2" -v differencesFile="$differences" '
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
function cell(s) { s = trim(s); if (s ~ /^`.*`$/) s = substr(s, 2, length(s) - 2); return s }
function nameOf(line,    at) { at = index(line, ": "); return at ? substr(line, 1, at - 1) : line }
function valueOf(line,    at) { at = index(line, ": "); return at ? substr(line, at + 2) : "" }
function readLines(file, lines,    n, line) {
    n = 0
    while ((getline line < file) > 0) {
        sub(/\r$/, "", line)
        if (substr(line, 1, 2) != "@ ") lines[++n] = line
    }
    close(file)
    return n
}
BEGIN {
    SUBSEP = "\034"
    # The declarations: table rows of five cells whose first cell is a family.
    while ((getline row < differencesFile) > 0) {
        if (row !~ /^\|/) continue
        n = split(row, cells, "|")
        if (n < 7) continue
        family = cell(cells[2]); name = cell(cells[3])
        if (family == "Family" || family ~ /^-+$/) continue
        key = family SUBSEP name SUBSEP cell(cells[4]) SUBSEP cell(cells[5])
        declared[key] = 1; seen[key] = 0
    }
    close(differencesFile)

    nHandset = readLines(handsetFile, handset)
    nWin32 = readLines(win32File, win32)
    family = valueOf(handset[1])
    if (nameOf(handset[1]) != "family" || handset[1] != win32[1]) {
        printf "compare.sh: the outputs are not of one family: [%s] [%s]\n", handset[1], win32[1] > "/dev/stderr"
        exit 1
    }
    failures = 0
    n = nHandset > nWin32 ? nHandset : nWin32
    for (i = 1; i <= n; ++i) {
        if (i > nHandset || i > nWin32) {
            printf "%s line %d: only one side has [%s]\n", family, i, (i > nHandset ? win32[i] : handset[i]) > "/dev/stderr"
            ++failures
            continue
        }
        if (handset[i] == win32[i]) continue
        name = nameOf(handset[i])
        if (name != nameOf(win32[i])) {
            printf "%s line %d: the handset has [%s] where Win32 has [%s]\n", family, i, handset[i], win32[i] > "/dev/stderr"
            ++failures
            continue
        }
        key = family SUBSEP name SUBSEP valueOf(handset[i]) SUBSEP valueOf(win32[i])
        if (key in declared) { seen[key] = 1; continue }
        printf "%s line %d: %s: handset [%s], Win32 [%s]: not declared\n", family, i, name, valueOf(handset[i]), valueOf(win32[i]) > "/dev/stderr"
        ++failures
    }
    for (key in seen) {
        split(key, part, SUBSEP)
        if (part[1] == family && !seen[key])
            printf "compare.sh: note: the declared difference of %s %s did not show up\n", family, part[2] > "/dev/stderr"
    }
    if (failures) printf "compare.sh: %s: %d difference(s) not declared in %s\n", family, failures, differencesFile > "/dev/stderr"
    exit failures ? 1 : 0
}'
