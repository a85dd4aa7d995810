#!/usr/bin/env bash
# Runs a command in a private network namespace with only the loopback device up, so that tests
# of the real program (which always listens on 127.0.0.1:47821) never meet another copy running
# on this machine, and never send anything off the machine.
set -euo pipefail
exec unshare --net -- bash -c 'ip link set lo up && exec "$@"' netns "$@"
