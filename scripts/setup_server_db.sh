#!/usr/bin/env bash
# Prepares a PostgreSQL server (Debian 12, postgresql-15) for several workstations: a role and a
# database for the program. Run it on the server as root or as the postgres user:
#
#   scripts/setup_server_db.sh [database] [role]        (defaults: reagent_store, reagent)
#
# It asks for the role's password (or takes REAGENT_DB_PASSWORD), creates the role, creates the
# database owned by it with UTF-8 and the C collation (stored dates and codes then compare as
# on SQLite) and the citext extension; the tables are made by the first workstation that starts.
# Workstations reach the server over TCP: allow them in pg_hba.conf and listen_addresses, as
# the message at the end says.
set -euo pipefail
database="${1:-reagent_store}"
role="${2:-reagent}"
for name in "$database" "$role"; do
  if [[ ! "$name" =~ ^[a-z_][a-z0-9_]*$ ]]; then
    echo "names are lower-case letters, digits and _: $name" >&2
    exit 2
  fi
done
as_postgres=()
if [ "$(id -u)" -eq 0 ]; then
  as_postgres=(runuser -u postgres --)
elif [ "$(id -un)" != postgres ]; then
  echo "run as root or as the postgres user" >&2
  exit 2
fi
password="${REAGENT_DB_PASSWORD:-}"
if [[ -z "$password" ]]; then
  read -r -s -p "password of role $role: " password
  echo
fi
if [[ -z "$password" ]]; then
  echo "the role needs a password" >&2
  exit 2
fi
psql() { "${as_postgres[@]}" psql -X -v ON_ERROR_STOP=1 -q "$@"; }

# The password goes through a psql variable, quoted by psql, never into the command line.
if [[ "$(psql -d postgres -Atc "SELECT 1 FROM pg_roles WHERE rolname = '$role'")" != 1 ]]; then
  psql -d postgres -v pw="$password" <<SQL
CREATE ROLE $role LOGIN PASSWORD :'pw';
SQL
else
  psql -d postgres -v pw="$password" <<SQL
ALTER ROLE $role PASSWORD :'pw';
SQL
fi
if [[ "$(psql -d postgres -Atc "SELECT 1 FROM pg_database WHERE datname = '$database'")" != 1 ]]; then
  psql -d postgres -c "CREATE DATABASE $database OWNER $role ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0"
fi
psql -d "$database" -c "CREATE EXTENSION IF NOT EXISTS citext"
psql -d "$database" -c "REVOKE ALL ON DATABASE $database FROM PUBLIC"
# A workstation cut off from the network (a pulled cable) must not keep the database's write
# lock: the server ends a transaction left idle for 30 seconds and a session whose client stops
# answering within about 10 seconds, instead of after the kernel's two hours. The program asks
# the same for each of its sessions; these hold for any other client of the role too.
psql -d postgres <<SQL
ALTER ROLE $role SET idle_in_transaction_session_timeout = '30s';
ALTER ROLE $role SET tcp_keepalives_idle = 5;
ALTER ROLE $role SET tcp_keepalives_interval = 2;
ALTER ROLE $role SET tcp_keepalives_count = 3;
ALTER ROLE $role SET tcp_user_timeout = 10000;
SQL

cat <<MSG
Database "$database" and role "$role" are ready.
On each workstation, in install.ini of the program's run directory (~/.local/share/reagent-store):

  [database]
  engine=postgresql
  host=<this server's name or address>
  port=5432
  name=$database
  user=$role

and the role's password either in ~/.pgpass of the workstation's user (libpq's password file:
host:5432:$database:$role:password, mode 0600) or enciphered in [cipher] database_password.
Let the server accept the workstations: listen_addresses in postgresql.conf and a line such as
"hostssl $database $role 192.168.1.0/24 scram-sha-256" in pg_hba.conf, then reload the server.
MSG
