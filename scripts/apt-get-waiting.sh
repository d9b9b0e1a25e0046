#!/usr/bin/env bash
# Runs apt-get with the given arguments, waiting while another apt holds its locks: Debian's daily apt jobs hold
# them for minutes after boot, and apt-get alone stops at once with "E: Could not get lock ...".
#
#     bash scripts/apt-get-waiting.sh update
#
# DPkg::Lock::Timeout has apt-get wait for dpkg's own locks, but not for the lock of the package lists (update)
# nor that of the downloaded packages; so while apt-get fails with "Could not get lock" it is tried again after a
# pause, until the deadline. Any other failure ends it at once, with apt-get's status. It calls no sudo: the
# caller runs it as the user apt needs.
#
#     ZOLT_APT_LOCK_TIMEOUT   seconds to wait for the locks in all (600)
#     ZOLT_APT_RETRY_PAUSE    seconds between two tries (5)
set -euo pipefail

timeout=${ZOLT_APT_LOCK_TIMEOUT:-600}
pause=${ZOLT_APT_RETRY_PAUSE:-5}
deadline=$((SECONDS + timeout))

# apt-get's output goes out as it comes; its errors, which are few, are kept to be looked at and then shown.
exec 3>&1
while true; do
    status=0
    errors=$(apt-get -o "DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0))" "$@" 2>&1 1>&3 3>&-) \
        || status=$?
    [ -z "$errors" ] || printf '%s\n' "$errors" >&2
    [ "$status" -ne 0 ] || exit 0
    grep -q '^E: Could not get lock' <<<"$errors" || exit "$status"
    if [ "$SECONDS" -ge "$deadline" ]; then
        echo "apt-get: its lock is still held after $timeout s" >&2
        exit "$status"
    fi
    echo "apt-get: its lock is held by another process; trying again in $pause s" >&2
    sleep "$pause"
done
