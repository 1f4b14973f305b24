#!/bin/sh
# The store benchmarks' work done by the sqlite3 command-line tool, for comparison with bench_platform's
# BM_InsertEachCommitted, BM_InsertInOneTransaction and BM_NewestFirstListing. Same schema, same rows, same
# pragmas (WAL, synchronous=NORMAL); the tool parses SQL text for every row where the benchmarks bind values
# to one prepared statement.
set -eu

ROWS=${ROWS:-10000}
command -v sqlite3 >/dev/null || { echo "sqlite3 not found (apt-get install sqlite3)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-store-peers-XXXXXX")
trap 'rm -rf "$work"' EXIT

schema="CREATE TABLE IF NOT EXISTS projects(project_id TEXT NOT NULL UNIQUE, thumb_width INTEGER NOT NULL DEFAULT 1,
 thumb_height INTEGER NOT NULL DEFAULT 1, is_favorite INTEGER NOT NULL DEFAULT 0, updated_at INTEGER NOT NULL,
 created_at INTEGER NOT NULL);"

# One INSERT statement per row, as the benchmark's rows.
awk -v rows="$ROWS" 'BEGIN {
    for (i = 0; i < rows; i++) {
        t = 1700000000 + i
        printf "INSERT INTO projects(project_id, thumb_width, thumb_height, is_favorite, updated_at, created_at) "
        printf "VALUES(\x27%.0f\x27, %d, %d, %d, %d, %d);\n", 1700000000000 + i, 390 + i % 7, 844 - i % 5, (i % 3 == 0), t, t
    }
}' > "$work/inserts.sql"

now() { date +%s.%N; }
elapsed_ms() { echo "$1 $2" | awk '{ printf "%.1f", ($2 - $1) * 1000 }'; }

fresh() {
    rm -f "$work/projects.sqlite" "$work/projects.sqlite-wal" "$work/projects.sqlite-shm"
    sqlite3 "$work/projects.sqlite" "PRAGMA journal_mode=WAL;" "$schema" >/dev/null
}

fresh
start=$(now)
{ echo "PRAGMA synchronous=NORMAL;"; cat "$work/inserts.sql"; } | sqlite3 -bail "$work/projects.sqlite"
end=$(now)
echo "sqlite3 CLI: $ROWS inserts, each committed:      $(elapsed_ms "$start" "$end") ms"

fresh
start=$(now)
{ echo "PRAGMA synchronous=NORMAL;"; echo "BEGIN;"; cat "$work/inserts.sql"; echo "COMMIT;"; } | sqlite3 -bail "$work/projects.sqlite"
end=$(now)
echo "sqlite3 CLI: $ROWS inserts in one transaction:   $(elapsed_ms "$start" "$end") ms"

runs=20
start=$(now)
i=0
while [ $i -lt $runs ]; do
    sqlite3 "$work/projects.sqlite" "SELECT project_id, thumb_width, thumb_height, is_favorite, updated_at, created_at
        FROM projects ORDER BY updated_at DESC;" >/dev/null
    i=$((i + 1))
done
end=$(now)
echo "sqlite3 CLI: newest-first listing of $ROWS rows: $(echo "$start $end $runs" | awk '{ printf "%.2f", ($2 - $1) * 1000 / $3 }') ms per run (includes starting the tool)"
