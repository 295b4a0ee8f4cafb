#!/usr/bin/env bash
# scripts/bootstrap waits while another program holds the package manager's lock, says so
# once, and installs when the lock is free; a lock held past the wait is the error it was.
set -euo pipefail
bootstrap="$1"
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT

# One package missing; sudo runs its command; apt-get is refused for the lock twice.
cat >"$fake/dpkg-query" <<'END'
#!/bin/sh
[ "$3" = cmake ] && exit 1
echo "install ok installed"
END
cat >"$fake/sudo" <<'END'
#!/bin/sh
exec "$@"
END
cat >"$fake/apt-get" <<END
#!/bin/sh
count=\$(cat "$fake/refusals" 2>/dev/null || echo 0)
if [ "\$count" -lt "\$(cat "$fake/lock-held")" ]; then
  echo \$((count + 1)) >"$fake/refusals"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 1 (apt-get)" >&2
  exit 100
fi
echo "apt-get \$*" >>"$fake/installed"
END
chmod +x "$fake"/*

echo 1 >"$fake/lock-held"
PATH="$fake:$PATH" PIXMERLE_LOCK_WAIT=20 "$bootstrap" 2>"$fake/err" >/dev/null
[ "$(grep -c "waiting up to 20 s" "$fake/err")" = 1 ] || { cat "$fake/err"; exit 1; }
grep -q "install -y -q --no-install-recommends cmake" "$fake/installed" || exit 1

rm -f "$fake/refusals" "$fake/installed"
echo 100 >"$fake/lock-held"
if PATH="$fake:$PATH" PIXMERLE_LOCK_WAIT=5 "$bootstrap" 2>"$fake/err" >/dev/null; then exit 1; fi
grep -q "Could not get lock" "$fake/err" || { cat "$fake/err"; exit 1; }
[ ! -e "$fake/installed" ]
echo "bootstrap: waits for the lock, then installs; gives up after the wait"
