#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the tests: `start DIR` creates and starts it in DIR
# (listening on a Unix socket in DIR only, no TCP), `stop DIR` stops it and removes DIR.
# Starting a cluster that already runs in DIR does nothing. As root the server runs as the
# `postgres` system user (the server refuses to run as root). The superuser role is
# `reagent_test`, trusted on the socket: the cluster holds nothing but test data. With
# REAGENT_TEST_PG_LISTEN set to an address the server also listens on it over TCP, for roles
# with a password from the networks it is connected to (tests of a lost network).
set -euo pipefail
action="${1:-}"
dir="${2:-}"
if [[ -z "$action" || -z "$dir" ]]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
bin=/usr/lib/postgresql/15/bin
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  as_server=(runuser -u postgres --)
fi

case "$action" in
  start)
    if [[ -f "$dir/data/postmaster.pid" ]] && "${as_server[@]}" "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
      exit 0
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    chmod 700 "$dir"
    [ ${#as_server[@]} -eq 0 ] || chown postgres: "$dir"
    "${as_server[@]}" "$bin/initdb" -D "$dir/data" -U reagent_test --auth=trust --encoding=UTF8 --locale=C \
      >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    # Test data only: nothing needs to survive a crash, so durability is traded for speed.
    cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = '${REAGENT_TEST_PG_LISTEN:-}'
unix_socket_directories = '$dir'
unix_socket_permissions = 0777
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
shared_buffers = 64MB
# The virtual machines this runs on pay dearly for each page a process touches first: a
# parallel worker is a new process that touches anew every page it reads.
max_parallel_workers_per_gather = 0
EOF
    if [[ -n "${REAGENT_TEST_PG_LISTEN:-}" ]]; then
      echo "host all all samenet scram-sha-256" >>"$dir/data/pg_hba.conf"
    fi
    # For the same reason the server keeps the memory a statement freed for the next one
    # instead of handing it back to the system after each sort or hash.
    "${as_server[@]}" env MALLOC_MMAP_THRESHOLD_=268435456 MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=16777216 \
      "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null ||
      { cat "$dir/server.log" >&2; exit 1; }
    # The socket folder is the server's; others (the tests as root) only need to reach it.
    chmod 755 "$dir"
    ;;
  stop)
    if [[ -d "$dir/data" ]]; then
      "${as_server[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
