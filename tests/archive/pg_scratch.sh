#!/usr/bin/env bash
# A scratch PostgreSQL cluster for the archive tests: made in a folder with initdb, listening
# only on a Unix socket in that folder, owned by an unprivileged user (postgres when run as
# root, since the server refuses to run as root).
# Usage: pg_scratch.sh DIR init|start|stop
set -euo pipefail
dir=$1
action=$2
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case $action in
  init)
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
    as_owner "$bin/initdb" -D "$dir/data" -U zevodu -A trust --no-sync -E UTF8 --locale=C.UTF-8 \
      >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    ;;
  start)
    if as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then exit 0; fi
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
      -o "-k $dir -c listen_addresses= -c fsync=off -c max_connections=60" start >/dev/null
    ;;
  stop)
    if ! as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then exit 0; fi
    as_owner "$bin/pg_ctl" -D "$dir/data" -w -m fast stop >/dev/null
    ;;
  *)
    echo "usage: $0 DIR init|start|stop" >&2
    exit 2
    ;;
esac
