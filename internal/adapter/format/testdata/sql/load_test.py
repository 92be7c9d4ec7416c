#!/usr/bin/env python3
"""Loads the SQL writer's sample into real SQLite, PostgreSQL and MariaDB.

    load_test.py <loadgen program>

The program writes, for each dialect, a shared dataset.sql with its tables
("full") and, apart, the tables alone ("schema") and a file per table without
them ("rows"). Each form is loaded into a fresh database; then the rows are
counted and a few values read back byte for byte. The servers run on sockets
in a temporary folder and are stopped on every way out.
"""
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time

PG_BIN = "/usr/lib/postgresql/15/bin"
ODD = 'we"ird; DROP TABLE customer;--'


def run(cmd, stdin=None, user=None, check=True):
    if user is not None and os.geteuid() == 0:
        cmd = ["runuser", "-u", user, "--"] + cmd
    done = subprocess.run(cmd, stdin=stdin, capture_output=True, timeout=90)
    if check and done.returncode != 0:
        raise RuntimeError("%s failed (%d):\n%s%s" % (" ".join(cmd), done.returncode,
                                                    done.stdout.decode(errors="replace"),
                                                    done.stderr.decode(errors="replace")))
    return done.stdout.decode("utf-8", errors="surrogateescape")


def dq(name):
    return '"' + name.replace('"', '""') + '"'


def bq(name):
    return "`" + name.replace("`", "``") + "`"


def hexed(s):
    return s.encode("utf-8").hex().upper()


# (table, column, key column, key, expected text or None for NULL)
def expected(with_nul):
    nul = "nul\0byte" if with_nul else "nul byte"
    return [
        ("customer", "name", "id", "1", "O'Brien"),
        ("customer", "note", "id", "1", None),
        ("customer", "name", "id", "2", "C:\\temp\\new"),
        ("customer", "note", "id", "2", "line one\nline two\r\nend"),
        ("customer", "name", "id", "3", "Zoë $(x) \t tab"),
        ("customer", "note", "id", "3", "bad \ufffd bytes; DROP TABLE customer;--"),
        ("customer", "name", "id", "4", "\x1a" + nul),
        ("customer", "code", "id", "4", None),
        ("customer", "joined", "id", "1", "2024-02-29"),
        ("order", "status", "no", "11", "it's"),
        ("order", "customer", "no", "12", "3"),
        ("order", "total", "no", "13", None),
        (ODD, "c]d", "a'b", "k1", "'"),
        (ODD, "e`f", "a'b", "k2", "\\'"),
        (ODD, "back\\slash", "a'b", "k2", '"'),
        (ODD, "/*x*/", "a'b", "k1", ";"),
        (ODD, "né", "a'b", "k1", "*/"),
        (ODD, "né", "a'b", "k2", "\n"),
    ]


COUNTS = [("customer", 4), ("order", 5), ("nothing", 0), (ODD, 2)]


class Database:
    """One dialect's server (if any): load(name, files), query(name, sql)."""

    def check(self, db, with_nul):
        failures = []
        for table, rows in COUNTS:
            got = self.query(db, "SELECT COUNT(*) FROM %s" % self.q(table)).strip()
            if got != str(rows):
                failures.append("%s: %s rows, want %d" % (table, got, rows))
        for table, column, key, value, want in expected(with_nul):
            sql = "SELECT %s FROM %s WHERE %s = '%s'" % (self.hexof(self.q(column)), self.q(table), self.q(key), value)
            got = self.query(db, sql).strip()
            wanted = "NULL" if want is None else hexed(want)
            if got.upper() != wanted:
                failures.append("%s.%s at %s=%s: %s, want %s" % (table, column, key, value, got, wanted))
        # The parent column holds the parent's key.
        got = self.query(db, "SELECT COUNT(*) FROM %s WHERE %s = 1" % (self.q("order"), self.q("customer"))).strip()
        if got != "2":
            failures.append("order rows of customer 1: %s, want 2" % got)
        return failures


class SQLite(Database):
    name = "sqlite"
    q = staticmethod(dq)

    def __init__(self, tmp):
        self.tmp = tmp

    def hexof(self, col):
        return "CASE WHEN %s IS NULL THEN 'NULL' ELSE hex(CAST(%s AS TEXT)) END" % (col, col)

    def path(self, db):
        return os.path.join(self.tmp, db + ".sqlite")

    def load(self, db, files):
        for f in files:
            with open(f, "rb") as src:
                run(["sqlite3", "-bail", "-batch", self.path(db)], stdin=src)

    def query(self, db, sql):
        return run(["sqlite3", "-batch", "-noheader", self.path(db), sql])

    def stop(self):
        pass


class Postgres(Database):
    name = "postgresql"
    q = staticmethod(dq)

    def __init__(self, tmp):
        self.dir = os.path.join(tmp, "pg")
        os.mkdir(self.dir)
        self.user = None
        if os.geteuid() == 0:
            # PostgreSQL refuses to run as root.
            self.user = "postgres"
            pw = pwd.getpwnam("postgres")
            os.chown(self.dir, pw.pw_uid, pw.pw_gid)
        self.data = os.path.join(self.dir, "data")
        run([PG_BIN + "/initdb", "-D", self.data, "-U", "postgres", "-A", "trust", "-E", "UTF8", "--locale=C"],
            user=self.user)
        self.started = False
        run([PG_BIN + "/pg_ctl", "-D", self.data, "-l", os.path.join(self.dir, "log"), "-w", "-t", "60",
             "-o", "-k %s -c listen_addresses='' -c fsync=off" % self.dir, "start"], user=self.user)
        self.started = True

    def hexof(self, col):
        return "COALESCE(upper(encode(convert_to(CAST(%s AS text), 'UTF8'), 'hex')), 'NULL')" % col

    def psql(self, db, extra, stdin=None):
        return run(["psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", self.dir, "-U", "postgres",
                    "-d", db] + extra, stdin=stdin)

    def load(self, db, files):
        self.psql("postgres", ["-c", "CREATE DATABASE %s" % db])
        for f in files:
            with open(f, "rb") as src:
                self.psql(db, ["-f", "-"], stdin=src)

    def query(self, db, sql):
        return self.psql(db, ["-c", sql])

    def stop(self):
        if self.started:
            run([PG_BIN + "/pg_ctl", "-D", self.data, "-m", "immediate", "-w", "stop"], user=self.user, check=False)


class MariaDB(Database):
    name = "mysql"
    q = staticmethod(bq)

    def __init__(self, tmp):
        self.dir = os.path.join(tmp, "my")
        os.mkdir(self.dir)
        self.sock = os.path.join(self.dir, "sock")
        data = os.path.join(self.dir, "data")
        as_root = ["--user=root"] if os.geteuid() == 0 else []
        run(["mariadb-install-db", "--no-defaults", "--datadir=" + data, "--auth-root-authentication-method=normal",
             "--skip-test-db"] + as_root)
        self.server = subprocess.Popen(
            ["mariadbd", "--no-defaults", "--datadir=" + data, "--socket=" + self.sock, "--skip-networking",
             "--pid-file=" + os.path.join(self.dir, "pid"), "--log-error=" + os.path.join(self.dir, "log"),
             "--innodb-buffer-pool-size=16M", "--innodb-log-file-size=8M"] + as_root,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 60
        while True:
            ping = subprocess.run(["mariadb-admin", "--no-defaults", "--socket=" + self.sock, "-u", "root", "ping"],
                                  capture_output=True)
            if ping.returncode == 0:
                break
            if self.server.poll() is not None or time.time() > deadline:
                log = open(os.path.join(self.dir, "log"), errors="replace").read()
                raise RuntimeError("mariadbd did not start:\n" + log)
            time.sleep(0.2)

    def hexof(self, col):
        return "COALESCE(HEX(CAST(%s AS CHAR)), 'NULL')" % col

    def client(self, db, extra, stdin=None):
        return run(["mariadb", "--no-defaults", "--socket=" + self.sock, "-u", "root", "--batch",
                    "--skip-column-names", "--default-character-set=utf8mb4"] + ([db] if db else []) + extra,
                   stdin=stdin)

    def load(self, db, files):
        self.client(None, ["-e", "CREATE DATABASE %s CHARACTER SET utf8mb4" % db])
        for f in files:
            with open(f, "rb") as src:
                self.client(db, [], stdin=src)

    def query(self, db, sql):
        return self.client(db, ["-e", sql])

    def stop(self):
        self.server.terminate()
        try:
            self.server.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()


def main():
    loadgen = sys.argv[1]
    tmp = tempfile.mkdtemp(prefix="vesk-sql-")
    os.chmod(tmp, 0o755)
    failures = []
    servers = []
    try:
        out = os.path.join(tmp, "out")
        run([loadgen, out])
        for make in (SQLite, Postgres, MariaDB):
            server = make(tmp)
            servers.append(server)
            folder = os.path.join(out, server.name)
            with_nul = server.name != "postgresql"
            rows_dir = os.path.join(folder, "rows")
            with open(os.path.join(rows_dir, "order.txt"), encoding="utf-8") as f:
                rows = [os.path.join(rows_dir, line.rstrip("\n")) for line in f if line.strip()]
            forms = [
                ("full", [os.path.join(folder, "full", "dataset.sql")]),
                ("rows", [os.path.join(folder, "schema", "dataset.sql")] + rows),
            ]
            for form, files in forms:
                try:
                    server.load("vesk_" + form, files)
                    found = server.check("vesk_" + form, with_nul)
                except RuntimeError as e:
                    found = [str(e)]
                failures += ["%s %s: %s" % (server.name, form, f) for f in found]
                print("%s %s: %s" % (server.name, form, "ok" if not found else "%d failures" % len(found)))
            server.stop()
            servers.remove(server)
    finally:
        for server in servers:
            server.stop()
        shutil.rmtree(tmp, ignore_errors=True)
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
