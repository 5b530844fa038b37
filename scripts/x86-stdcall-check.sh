#!/usr/bin/env bash
# Checks the calling convention of an x86 velomux.dll without running it (32-bit programs do not
# run on every machine): the programs that drive the head call every export with the standard
# convention, where the function removes its own arguments. So every return instruction that
# ends an export must pop exactly 4 bytes for each parameter of its declaration in the public
# header (every parameter is a 32-bit integer or a pointer). A return that pops another count
# would leave the caller's stack off by the difference.
#
# Each export's address comes from the DLL's export table, not from its symbol names (whose
# decoration comes from the same header). From there its code is walked as the processor would
# go: on through calls, both ways at a conditional jump, to the target of a direct jump (a tail
# call or a part placed elsewhere), ending at a return, a trap or where the code would run into
# another function after a call that does not come back.
#
# Usage: x86-stdcall-check.sh DLL HEADER EXPORT_LIST
set -euo pipefail
dll=$1 header=$2 export_list=$3

# name -> parameter count, from the declarations "VELOMUX_CALL name(parameters)".
declarations=$(tr '\n' ' ' <"$header" | grep -oE 'VELOMUX_CALL[[:space:]]+[A-Za-z_0-9]+[[:space:]]*\([^)]*\)' |
    sed -E 's/VELOMUX_CALL[[:space:]]+([A-Za-z_0-9]+)[[:space:]]*\((.*)\)/\1 \2/' |
    awk '{
        name = $1; $1 = ""; params = $0
        gsub(/^[[:space:]]+|[[:space:]]+$/, "", params)
        if (params == "void" || params == "") { count = 0 }
        else { count = gsub(/,/, ",", params) + 1 }
        print name, count }')

dump=$(objdump -p "$dll")
image_base=$(sed -n 's/^ImageBase[[:space:]]*//p' <<<"$dump" | head -n1)
# Index in the export table -> RVA, and index -> name.
addresses=$(awk '
    /^Export Address Table -- Ordinal Base/ { table = 1; next }
    table && /^[[:space:]]*\[[[:space:]]*[0-9]+\] \+base\[/ {
        index_text = $0; sub(/\].*/, "", index_text); sub(/.*\[/, "", index_text)
        rva = $0; sub(/^[^]]*\][^]]*\][[:space:]]*/, "", rva); sub(/[[:space:]].*/, "", rva)
        print index_text + 0, rva; next }
    table && NF == 0 { table = 0 }' <<<"$dump")
names=$(awk '
    /\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
    table && /^[[:space:]]*\[[[:space:]]*[0-9]+\][[:space:]]+[A-Za-z_@0-9]+$/ {
        gsub(/[][]/, " "); print $1 + 0, $2; next }
    table && NF == 0 { table = 0 }' <<<"$dump")
# name -> address as the disassembly writes it.
exports=$(join <(sort -k1,1 <<<"$addresses") <(sort -k1,1 <<<"$names") |
    while read -r _ rva name; do
        printf '%s %x\n' "$name" $((16#$image_base + 16#$rva))
    done)

expected=$(grep -E '^[0-9]+ ' "$export_list" | awk '{ print $2 }')
for name in $expected; do
    grep -q "^$name " <<<"$declarations" || {
        echo "x86-stdcall-check: $name is exported but not declared in $header" >&2
        exit 1
    }
    grep -q "^$name " <<<"$exports" || {
        echo "x86-stdcall-check: $dll does not export $name" >&2
        exit 1
    }
done

objdump -d --no-show-raw-insn "$dll" | awk \
    -v declarations="$declarations" -v exports="$exports" -v wanted="$(tr '\n' ' ' <<<"$expected")" '
function fail(message) { print "x86-stdcall-check: " message > "/dev/stderr"; failed = 1 }
# Addresses compared as text: lower case, no leading zeros.
function address(text) { text = tolower(text); sub(/^0+/, "", text); return text }
function hex(text,    value, i) {
    text = tolower(text); sub(/^0x/, "", text); value = 0
    for (i = 1; i <= length(text); i++) { value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1 }
    return value
}
# The instruction and its first operand, without prefixes that change nothing about where it goes.
function parse(text,    word, i) {
    split(text, word, /[[:space:]]+/)
    for (i = 1; word[i] ~ /^(rep|repz|repnz|repe|repne|lock|notrack|bnd|ds|cs|data16)$/; i++) {}
    mnemonic = word[i]; operand = word[i + 1]
}
/^[0-9a-f]+ <.*>:$/ { label[address($1)] = 1; next }
/^[[:space:]]*[0-9a-f]+:\t/ {
    at = $1; sub(/:$/, "", at); at = address(at)
    text = $0; sub(/^[^\t]*\t/, "", text)
    code[at] = text
    if (previous != "") { after[previous] = at }
    previous = at
    next
}
END {
    n = split(declarations, lines, "\n")
    for (k = 1; k <= n; k++) { split(lines[k], f, " "); params[f[1]] = f[2] }
    n = split(exports, lines, "\n")
    for (k = 1; k <= n; k++) { split(lines[k], f, " "); start[f[1]] = address(f[2]) }
    n = split(wanted, names, " ")
    for (k = 1; k <= n; k++) {
        name = names[k]; want = 4 * params[name]
        split("", seen); split("", pops); top = 0; returns = 0
        stack[++top] = start[name]
        while (top > 0) {
            at = stack[top--]
            while (at != "" && !(at in seen)) {
                seen[at] = 1
                if (!(at in code)) { fail(name ": its code leads to " at ", where there is none"); break }
                parse(code[at])
                if (mnemonic ~ /^ret/) {
                    pops[at] = operand ~ /^\$0x/ ? hex(substr(operand, 2)) : 0
                    returns++
                    break
                }
                if (mnemonic ~ /^(ud2|hlt|int3)$/) { break }
                if (mnemonic ~ /^j/ || mnemonic ~ /^loop/) {
                    if (operand ~ /^\*/) { fail(name ": the indirect jump at " at " cannot be followed"); break }
                    stack[++top] = address(operand)
                    if (mnemonic ~ /^jmp/) { break }
                }
                next_at = (at in after) ? after[at] : ""
                # Only after a call that does not return does the code run on into another function.
                if (next_at in label) { break }
                at = next_at
            }
        }
        if (returns == 0) { fail(name ": no return found from " start[name]); continue }
        for (at in pops) {
            if (pops[at] != want) {
                fail(sprintf("%s: declared with %d parameter(s), %d bytes, but its return at %s pops %d",
                             name, params[name], want, at, pops[at]))
            }
        }
        checked++
    }
    if (failed) { exit 1 }
    printf "x86-stdcall-check: every return of the %d exports pops 4 bytes per parameter of its declaration\n", checked
}'
