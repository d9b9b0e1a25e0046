#!/usr/bin/env bash
# scripts/apt-get-waiting.sh against a fake apt-get first on the PATH: it tries again while apt's lock is held,
# stops at any other error, and gives up when the lock stays held past the deadline, each time showing apt's
# messages and exiting with its status.
set -uo pipefail
cd "$(dirname "$0")/../.."

fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
# Answers that its lock is held for the first $FAKE_LOCKED calls (all of them when "always"), then fails with
# $FAKE_ERROR if set, or succeeds. Every call appends its arguments to calls.
cat >"$fake/apt-get" <<'FAKE'
#!/usr/bin/env bash
dir=$(dirname "$0")
echo "$*" >>"$dir/calls"
calls=$(wc -l <"$dir/calls")
if [[ $FAKE_LOCKED == always || $calls -le $FAKE_LOCKED ]]; then
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1234 (apt-get)" >&2
    echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
    exit 100
fi
if [[ -n $FAKE_ERROR ]]; then
    echo "E: $FAKE_ERROR" >&2
    exit 100
fi
echo "Reading package lists... Done"
FAKE
chmod +x "$fake/apt-get"

failures=0
# name | lock held for | later error | deadline (s) | exit status | calls ("" when the deadline decides) | shown.
# The short deadline of the second case makes a wrong retry of any error fail rather than hang.
cases=(
    "lock freed on the third try|2||600|0|3|Reading package lists"
    "another error|0|Unable to locate package nosuchpackage|2|100|1|E: Unable to locate package nosuchpackage"
    "another error once the lock is freed|2|Unable to locate package nosuchpackage|600|100|3|E: Unable to locate"
    "lock held past the deadline|always||1|100||E: Could not get lock /var/lib/apt/lists/lock"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name locked error timeout expectedStatus expectedCalls shown <<<"$entry"
    rm -f "$fake/calls"
    output=$(PATH="$fake:$PATH" FAKE_LOCKED=$locked FAKE_ERROR=$error ZOLT_APT_LOCK_TIMEOUT=$timeout \
        ZOLT_APT_RETRY_PAUSE=0.1 bash scripts/apt-get-waiting.sh update 2>&1)
    status=$?
    problems=()
    [[ $status -eq $expectedStatus ]] || problems+=("exit status $status, not $expectedStatus")
    [[ $output == *"$shown"* ]] || problems+=("\"$shown\" not shown")
    calls=$(cat "$fake/calls" 2>/dev/null)
    callCount=$(grep -c . <<<"$calls")
    [[ -z $expectedCalls || $callCount -eq $expectedCalls ]] || problems+=("$callCount calls, not $expectedCalls")
    grep -qvE '^-o DPkg::Lock::Timeout=[0-9]+ update$' <<<"$calls" && problems+=("a call without the lock timeout")
    if [[ ${#problems[@]} -gt 0 ]]; then
        echo "$name:"; printf '  %s\n' "${problems[@]}"
        echo "  calls:"; sed 's/^/    /' <<<"$calls"
        echo "  output:"; sed 's/^/    /' <<<"$output"
        failures=$((failures + 1))
    fi
done
[[ $failures -eq 0 ]]
