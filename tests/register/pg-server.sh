#!/usr/bin/env bash
# A PostgreSQL server of the register tests' own, in a fresh folder, reached only
# through a unix socket in that folder (so several build folders each have their own).
#   pg-server.sh start DIR    initdb and start; DIR/connection gets the connection string
#   pg-server.sh stop DIR     stop the server and remove its folder
#   pg-server.sh halt DIR     stop it at once, as a crashed server (pg_ctl -m immediate)
#   pg-server.sh resume DIR   start the halted server again
# Run as root (as CI does), the server runs as the user "nobody" (PostgreSQL refuses
# to run as root), in a folder under /tmp that user owns. Without PostgreSQL's programs
# "start" fails, unless KAVO_NO_POSTGRES=1 asks to leave the PostgreSQL tests out.
set -euo pipefail
command=${1:?start, stop, halt or resume}
dir=${2:?the folder for the connection file}

bindir=""
if command -v pg_config >/dev/null 2>&1 && [ -x "$(pg_config --bindir)/initdb" ]; then
  bindir=$(pg_config --bindir)
else
  for candidate in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V); do
    [ -x "$candidate/initdb" ] && bindir=$candidate
  done
fi

as_server=()
if [ "$(id -u)" -eq 0 ]; then
  as_server=(runuser -u nobody --)
fi

cluster_of() {
  [ -f "$dir/cluster" ] && cat "$dir/cluster" || true
}

pg_ctl_as_server() {
  local cluster=$1; shift
  (cd "$cluster" && "${as_server[@]}" "$bindir/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" "$@")
}

stop_cluster() {
  local cluster
  cluster=$(cluster_of)
  if [ -n "$cluster" ] && [ -d "$cluster" ]; then
    if [ -n "$bindir" ] && [ -f "$cluster/data/postmaster.pid" ]; then
      pg_ctl_as_server "$cluster" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$cluster"
  fi
  rm -f "$dir/cluster" "$dir/connection"
}

case $command in
  start)
    mkdir -p "$dir"
    stop_cluster  # one left behind by an interrupted run
    if [ -z "$bindir" ]; then
      if [ "${KAVO_NO_POSTGRES:-}" = 1 ]; then
        echo "pg-server: no PostgreSQL programs; KAVO_NO_POSTGRES=1 leaves the PostgreSQL tests out"
        exit 0
      fi
      echo "pg-server: PostgreSQL's programs (initdb, pg_ctl) are missing: install the" \
           "package postgresql (scripts/setup-deps.sh does), or set KAVO_NO_POSTGRES=1" >&2
      exit 1
    fi
    # A short path: the socket's path must stay under about 100 characters.
    cluster=$(mktemp -d /tmp/kavo-pg.XXXXXX)
    echo "$cluster" >"$dir/cluster"
    if [ ${#as_server[@]} -gt 0 ]; then
      chown nobody "$cluster"
    fi
    if ! (cd "$cluster" && "${as_server[@]}" "$bindir/initdb" -D "$cluster/data" -U kavo \
            -A trust -E UTF8 --locale=C --no-sync >"$cluster/initdb.log" 2>&1); then
      cat "$cluster/initdb.log" >&2
      exit 1
    fi
    if ! pg_ctl_as_server "$cluster" -w -t 60 \
           -o "-c listen_addresses='' -c unix_socket_directories='$cluster' -c fsync=off" \
           start >/dev/null; then
      cat "$cluster/server.log" >&2
      exit 1
    fi
    echo "postgresql://kavo@/postgres?host=$cluster" >"$dir/connection"
    echo "pg-server: $(cat "$dir/connection")"
    ;;
  stop)
    stop_cluster
    ;;
  halt)
    cluster=$(cluster_of)
    pg_ctl_as_server "$cluster" -m immediate -w stop >/dev/null
    ;;
  resume)
    cluster=$(cluster_of)
    pg_ctl_as_server "$cluster" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$cluster' -c fsync=off" \
      start >/dev/null
    ;;
  *)
    echo "pg-server: unknown command $command" >&2
    exit 2
    ;;
esac
