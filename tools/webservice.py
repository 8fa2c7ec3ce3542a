#!/usr/bin/env python3
"""A level-sharing service that speaks the game's web protocol: for a person
who runs one for friends, and (with --test) for the tests.

Accounts, sessions and shared levels live in an SQLite database in the data
folder given with --data; the uploaded level files and thumbnails lie beside
it under levels/. Every write is a transaction; a file is written under a
temporary name, synced and renamed before the row that names it is
committed, so a kill or a crash loses nothing that was answered as done.
Passwords are kept as a salted PBKDF2 hash of the digest the client sends.

Routes:
  POST api_brelvox.php      log in, create account, upload steps 1 and 2
  GET  api_download.php     a level by id for a logged-in game (404 when unknown)
  POST|GET update.php       the update check (no offer unless --test sets one)
  GET  / or index.php       "Levels online": the shared levels, newest first
  GET  view.php?id=ID       one shared level: name, author, thumbnail, id, download link
  GET  level.php?id=ID      the level file;  thumb.php?id=ID  its thumbnail
  GET  lost_password.php, terms_of_use.php

With --test only (the tests' mode; without it these do not exist): every
route also under /s/<space>/, a state of its own, and
  POST __test/config        JSON: accounts, update offer, update files (text),
                            levels (id: base64 bytes), faults
  GET  __test/requests      the recorded requests (JSON; ?format=text)
  POST __test/reset         forget the space's state
  POST __test/shutdown      stop the service
  GET  files/<name>         an update file of the config
A fault is given per route (login, join, upload1, upload2, download, update,
file, page or * for any) as a JSON object with any of:
  delay     seconds to wait before answering (a stalled service)
  status    HTTP status of the answer; body  the answer's text
  drop      close the connection without an answer
  huge      answer this many bytes
  redirect  answer 302 with this Location (any scheme)
  crlf      the normal answer with CRLF line ends and blank lines
  times     how many requests it applies to (default: all)

Usage:
  webservice.py --data DIR [--host H] [--port N] [--max-seconds N]
  webservice.py --test [--data DIR] [--port-file F] [--max-seconds N]
  webservice.py --test --detach --port-file F --pid-file P [--log-file L] [--max-seconds N]
  webservice.py --stop --pid-file P
It prints PORT=<n> once it listens. --test listens on a port the kernel
picks, keeps a temporary data folder unless --data is given and ends after
300 s unless --max-seconds says otherwise.
"""
import argparse
import base64
import email.parser
import email.policy
import fcntl
import hashlib
import hmac
import html
import json
import os
import re
import secrets
import shutil
import signal
import socket
import sqlite3
import sys
import tempfile
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SCRIPT = "api_brelvox.php"
DEFAULT_PORT = 8642
# A level picture is some kilobytes; the client itself caps downloads at 32 MiB.
MAX_BODY_BYTES = 16 << 20
MAX_CONNECTIONS = 256
LISTEN_BACKLOG = 512
# Idle or stalled sockets are closed after this many seconds.
SOCKET_TIMEOUT = 30
PAGE_LEVELS = 30
MAX_RECORDS = 2000
MAX_RECORD_VALUE = 4096
# A game logs in at each start; the oldest sessions go past this many.
SESSIONS_PER_USER = 1000
PENDING_UPLOADS_PER_USER = 16
TEXT_LIMITS = {"email": 254, "user": 64, "pass": 128, "levelname": 100, "description": 2000, "tags": 200}
PBKDF2_ROUNDS = 200000
# The tests log in thousands of times; their hashes are salted all the same.
PBKDF2_TEST_ROUNDS = 1000
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
ID_PATTERN = re.compile(r"[A-Za-z0-9_-]{1,64}\Z")


class BodyError(Exception):
    def __init__(self, status, text):
        super().__init__(text)
        self.status = status
        self.text = text


def lines(*pairs):
    return "".join("%s:%s\n" % pair for pair in pairs)


def hash_password(digest, rounds):
    salt = secrets.token_bytes(16)
    value = hashlib.pbkdf2_hmac("sha256", digest.encode("utf-8"), salt, rounds)
    return "pbkdf2_sha256$%d$%s$%s" % (rounds, salt.hex(), value.hex())


def hash_rounds(stored):
    try:
        return int(stored.split("$")[1])
    except (IndexError, ValueError):
        return 0


def password_matches(digest, stored):
    try:
        kind, rounds, salt, value = stored.split("$")
        if kind != "pbkdf2_sha256":
            return False
        computed = hashlib.pbkdf2_hmac("sha256", digest.encode("utf-8"), bytes.fromhex(salt), int(rounds))
    except ValueError:
        return False
    return hmac.compare_digest(computed.hex(), value)


def fsync_folder(path):
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(fd)
    finally:
        os.close(fd)


def write_file_atomically(path, data):
    """Written whole under a temporary name, synced, then renamed."""
    folder = os.path.dirname(path)
    fd, temporary = tempfile.mkstemp(dir=folder, prefix=".", suffix=".tmp")
    try:
        with os.fdopen(fd, "wb") as out:
            out.write(data)
            out.flush()
            os.fsync(out.fileno())
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise
    fsync_folder(folder)


def write_atomically(path, text):
    write_file_atomically(os.path.abspath(path), text.encode("utf-8"))


def clip(text, field):
    return text[: TEXT_LIMITS.get(field, 256)]


class Store:
    """The database and the level files of one data folder."""

    SCHEMA = """
    CREATE TABLE IF NOT EXISTS counters (space TEXT PRIMARY KEY, next INTEGER NOT NULL);
    CREATE TABLE IF NOT EXISTS accounts (
        space TEXT NOT NULL, id TEXT NOT NULL, email TEXT NOT NULL, user TEXT NOT NULL,
        password TEXT NOT NULL, created REAL NOT NULL,
        PRIMARY KEY (space, id), UNIQUE (space, email), UNIQUE (space, user));
    CREATE TABLE IF NOT EXISTS sessions (
        space TEXT NOT NULL, session TEXT NOT NULL, user_id TEXT NOT NULL, created REAL NOT NULL,
        PRIMARY KEY (space, session));
    CREATE TABLE IF NOT EXISTS uploads (
        space TEXT NOT NULL, level_id TEXT NOT NULL, upload_session TEXT NOT NULL, user_id TEXT NOT NULL,
        name TEXT NOT NULL, description TEXT NOT NULL, tags TEXT NOT NULL, created REAL NOT NULL,
        PRIMARY KEY (space, level_id));
    CREATE TABLE IF NOT EXISTS levels (
        space TEXT NOT NULL, id TEXT NOT NULL, user_id TEXT NOT NULL, author TEXT NOT NULL,
        name TEXT NOT NULL, description TEXT NOT NULL, tags TEXT NOT NULL, created REAL NOT NULL,
        file TEXT NOT NULL, size INTEGER NOT NULL, thumbnail TEXT NOT NULL,
        PRIMARY KEY (space, id));
    CREATE INDEX IF NOT EXISTS levels_by_time ON levels (space, created);
    """

    def __init__(self, folder, rounds):
        self.folder = os.path.abspath(folder)
        self.files = os.path.join(self.folder, "levels")
        self.rounds = rounds
        # The database holds password hashes and sessions: the owner's only.
        os.makedirs(self.folder, mode=0o700, exist_ok=True)
        os.makedirs(self.files, mode=0o700, exist_ok=True)
        # One service per data folder: a second one would sweep the first one's files.
        self.lock_file = open(os.path.join(self.folder, "service.lock"), "a")
        try:
            fcntl.flock(self.lock_file.fileno(), fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            raise SystemExit("webservice: another service uses %s" % self.folder)
        self.lock = threading.Lock()
        self.db = sqlite3.connect(os.path.join(self.folder, "service.sqlite3"),
                                  check_same_thread=False, isolation_level=None)
        self.db.execute("PRAGMA journal_mode=WAL")
        self.db.execute("PRAGMA synchronous=FULL")
        self.db.executescript(self.SCHEMA)
        self.sweep()

    def close(self):
        with self.lock:
            self.db.close()
        self.lock_file.close()

    def transaction(self, work):
        """work(db) inside one transaction, under the store's lock."""
        with self.lock:
            self.db.execute("BEGIN IMMEDIATE")
            try:
                result = work(self.db)
                self.db.execute("COMMIT")
            except BaseException:
                # A failed commit (a full disk) leaves the transaction open.
                if self.db.in_transaction:
                    self.db.execute("ROLLBACK")
                raise
            return result

    def query(self, sql, args=()):
        with self.lock:
            return self.db.execute(sql, args).fetchall()

    def sweep(self):
        """Files no row names: a kill after the write and before the commit."""
        named = set()
        for file_name, thumbnail in self.query("SELECT file, thumbnail FROM levels"):
            named.add(file_name)
            named.add(thumbnail)
        for name in os.listdir(self.files):
            if name not in named:
                os.unlink(os.path.join(self.files, name))

    @staticmethod
    def new_id(db, space, prefix, table=None):
        row = db.execute("SELECT next FROM counters WHERE space = ?", (space,)).fetchone()
        n = row[0] if row else 1
        # Ids the tests configured by hand are skipped.
        for _ in range(1000):
            candidate = "%s%d" % (prefix, n)
            n += 1
            if table is None or not db.execute("SELECT 1 FROM %s WHERE space = ? AND id = ?" % table,
                                               (space, candidate)).fetchone():
                break
        db.execute("INSERT OR REPLACE INTO counters (space, next) VALUES (?, ?)", (space, n))
        return candidate

    def write_level_file(self, data):
        name = secrets.token_hex(16) + ".png"
        write_file_atomically(os.path.join(self.files, name), data)
        return name

    def read_level_file(self, name):
        if not name:
            return None
        try:
            with open(os.path.join(self.files, name), "rb") as f:
                return f.read(MAX_BODY_BYTES + 1)
        except OSError:
            return None

    def remove_files(self, names):
        for name in names:
            if name:
                try:
                    os.unlink(os.path.join(self.files, name))
                except OSError:
                    pass

    # Accounts and sessions --------------------------------------------------

    def add_account(self, space, email_, user, digest):
        """The new user id, or None when the e-mail or the user name is taken."""
        stored = hash_password(digest, self.rounds)

        def work(db):
            taken = db.execute("SELECT 1 FROM accounts WHERE space = ? AND (email = ? OR user = ?)",
                               (space, email_, user)).fetchone()
            if taken:
                return None
            user_id = self.new_id(db, space, "u")
            db.execute("INSERT INTO accounts (space, id, email, user, password, created) VALUES (?, ?, ?, ?, ?, ?)",
                       (space, user_id, email_, user, stored, time.time()))
            return user_id
        return self.transaction(work)

    def set_account(self, space, email_, user, digest):
        """An account as the tests configure it: a known e-mail gets the new name and password."""
        stored = hash_password(digest, self.rounds)

        def work(db):
            if db.execute("UPDATE accounts SET user = ?, password = ? WHERE space = ? AND email = ?",
                          (user, stored, space, email_)).rowcount == 0:
                db.execute("INSERT INTO accounts (space, id, email, user, password, created) "
                           "VALUES (?, ?, ?, ?, ?, ?)",
                           (space, self.new_id(db, space, "u"), email_, user, stored, time.time()))
        self.transaction(work)

    def log_in(self, space, email_, digest):
        """(user id, user name, session), or None."""
        rows = self.query("SELECT id, user, password FROM accounts WHERE space = ? AND email = ?", (space, email_))
        if not rows or not password_matches(digest, rows[0][2]):
            return None
        user_id, user = rows[0][0], rows[0][1]
        session = secrets.token_hex(12)
        # A hash of the tests' mode, made strong once the password is known.
        stronger = hash_password(digest, self.rounds) if hash_rounds(rows[0][2]) < self.rounds else None

        def work(db):
            if stronger:
                db.execute("UPDATE accounts SET password = ? WHERE space = ? AND id = ?", (stronger, space, user_id))
            db.execute("INSERT INTO sessions (space, session, user_id, created) VALUES (?, ?, ?, ?)",
                       (space, session, user_id, time.time()))
            db.execute("DELETE FROM sessions WHERE space = ? AND user_id = ? AND session NOT IN "
                       "(SELECT session FROM sessions WHERE space = ? AND user_id = ? "
                       "ORDER BY created DESC LIMIT ?)", (space, user_id, space, user_id, SESSIONS_PER_USER))
        self.transaction(work)
        return user_id, user, session

    def session_user(self, space, user_id, session):
        if not user_id or not session:
            return None
        rows = self.query("SELECT user_id FROM sessions WHERE space = ? AND session = ?", (space, session))
        return user_id if rows and rows[0][0] == user_id else None

    # Levels -----------------------------------------------------------------

    def start_upload(self, space, user_id, name, description, tags):
        """(level id, upload session): the id is the one the level is served
        under, so the picture the game writes before step 2 already names it."""
        upload_session = secrets.token_hex(8)

        def work(db):
            level_id = self.new_id(db, space, "L", "levels")
            db.execute("INSERT INTO uploads (space, level_id, upload_session, user_id, name, description, tags, "
                       "created) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       (space, level_id, upload_session, user_id, name, description, tags, time.time()))
            db.execute("DELETE FROM uploads WHERE space = ? AND user_id = ? AND level_id NOT IN "
                       "(SELECT level_id FROM uploads WHERE space = ? AND user_id = ? "
                       "ORDER BY created DESC LIMIT ?)",
                       (space, user_id, space, user_id, PENDING_UPLOADS_PER_USER))
            return level_id
        return self.transaction(work), upload_session

    def finish_upload(self, space, user_id, level_id, upload_session, level, thumbnail):
        """True when the level is stored; files first, then the commit."""
        file_name = self.write_level_file(level)
        thumb_name = self.write_level_file(thumbnail) if thumbnail else ""

        def work(db):
            row = db.execute("SELECT user_id, upload_session, name, description, tags FROM uploads "
                             "WHERE space = ? AND level_id = ?", (space, level_id)).fetchone()
            if not row or row[0] != user_id or not hmac.compare_digest(row[1], upload_session):
                return False
            author = db.execute("SELECT user FROM accounts WHERE space = ? AND id = ?",
                                (space, user_id)).fetchone()
            db.execute("DELETE FROM uploads WHERE space = ? AND level_id = ?", (space, level_id))
            db.execute("INSERT INTO levels (space, id, user_id, author, name, description, tags, created, file, "
                       "size, thumbnail) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       (space, level_id, user_id, author[0] if author else "", row[2], row[3], row[4],
                        time.time(), file_name, len(level), thumb_name))
            return True
        try:
            stored = self.transaction(work)
        except BaseException:
            self.remove_files([file_name, thumb_name])
            raise
        if not stored:
            self.remove_files([file_name, thumb_name])
        return stored

    def put_level(self, space, level_id, data):
        file_name = self.write_level_file(data)

        def work(db):
            old = db.execute("SELECT file, thumbnail FROM levels WHERE space = ? AND id = ?",
                             (space, level_id)).fetchone()
            db.execute("INSERT OR REPLACE INTO levels (space, id, user_id, author, name, description, tags, "
                       "created, file, size, thumbnail) VALUES (?, ?, '', '', ?, '', '', ?, ?, ?, '')",
                       (space, level_id, level_id, time.time(), file_name, len(data)))
            return old or ()
        self.remove_files(self.transaction(work))

    def level(self, space, level_id):
        rows = self.query("SELECT id, author, name, description, tags, created, file, size, thumbnail "
                          "FROM levels WHERE space = ? AND id = ?", (space, level_id))
        if not rows:
            return None
        keys = ("id", "author", "name", "description", "tags", "created", "file", "size", "thumbnail")
        return dict(zip(keys, rows[0]))

    def levels(self, space, offset, count):
        rows = self.query("SELECT id, author, name, created, thumbnail FROM levels WHERE space = ? "
                          "ORDER BY created DESC, id DESC LIMIT ? OFFSET ?", (space, count, offset))
        total = self.query("SELECT COUNT(*) FROM levels WHERE space = ?", (space,))[0][0]
        return [dict(zip(("id", "author", "name", "created", "thumbnail"), row)) for row in rows], total

    def forget(self, space):
        def work(db):
            names = [name for row in db.execute("SELECT file, thumbnail FROM levels WHERE space = ?", (space,))
                     for name in row]
            for table in ("counters", "accounts", "sessions", "uploads", "levels"):
                db.execute("DELETE FROM %s WHERE space = ?" % table, (space,))
            return names
        self.remove_files(self.transaction(work))


class Space:
    """What the tests set and read of one space; kept in memory only."""

    def __init__(self):
        self.files = {}         # update file name -> bytes
        self.update = None      # dict of reply keys, or None
        self.faults = {}        # route -> fault dict
        self.requests = []
        self.wake = threading.Event()   # ends a delay early (reset, shutdown)


class Service:
    def __init__(self, store, test_mode):
        self.store = store
        self.test_mode = test_mode
        self.lock = threading.Lock()
        self.spaces = {}
        self.stopping = threading.Event()

    def space(self, name):
        with self.lock:
            if name not in self.spaces:
                self.spaces[name] = Space()
            return self.spaces[name]

    def reset(self, name):
        with self.lock:
            old = self.spaces.pop(name, None)
        if old:
            old.wake.set()
        self.store.forget(name)


def parse_multipart(content_type, body):
    """[(name, filename or None, bytes)] of a multipart/form-data body."""
    if not content_type.lower().startswith("multipart/"):
        return []
    head = b"Content-Type: " + content_type.encode("latin-1", "replace") + b"\r\n\r\n"
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head + body)
    parts = []
    if not message.is_multipart():
        return parts
    for part in message.iter_parts():
        name = part.get_param("name", header="content-disposition")
        payload = part.get_payload(decode=True) or b""
        parts.append((name or "", part.get_filename(), payload))
    return parts


PAGE_STYLE = """
body { font-family: "DejaVu Sans", sans-serif; margin: 0; background: #f4efe3; color: #2b2a28; }
header { background: #3d6b8c; color: #fff; padding: 14px 24px; }
header h1 { margin: 0; font-size: 26px; }
header p { margin: 4px 0 0 0; font-size: 14px; }
main { padding: 16px 24px; }
ul.levels { list-style: none; padding: 0; margin: 0; }
ul.levels li { display: flex; align-items: center; background: #fff; border: 1px solid #d8cfbb;
  border-radius: 6px; margin: 0 0 10px 0; padding: 8px; }
ul.levels img, .level img, .nothumb { display: inline-block; flex: none; width: 128px; height: 96px; object-fit: contain; background: #e8e2d2;
  border: 1px solid #d8cfbb; margin-right: 14px; }
.level img { width: 256px; height: 192px; }
.name { font-size: 19px; font-weight: bold; }
.author, .detail { font-size: 14px; color: #5b574f; }
code { font-size: 16px; background: #efe7d2; padding: 1px 5px; border-radius: 3px; }
a { color: #2d5e86; }
nav { margin-top: 12px; font-size: 14px; }
"""


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QuilloWebService/2.0"
    timeout = SOCKET_TIMEOUT
    # Headers and body go out as separate writes: without this, the body
    # waits for the client's delayed acknowledgement of the headers.
    disable_nagle_algorithm = True

    def log_message(self, format, *args):
        if self.server.verbose:
            sys.stderr.write("webservice: " + (format % args) + "\n")

    # Plumbing -------------------------------------------------------------

    def split_path(self):
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        space = ""
        if self.server.service.test_mode and path.startswith("/s/"):
            rest = path[3:]
            space, _, tail = rest.partition("/")
            path = "/" + tail
        return space, path.lstrip("/"), url.query

    def body_length(self):
        """The announced body length; BodyError when it cannot be taken."""
        if self.headers.get("Transfer-Encoding"):
            raise BodyError(400, "a body needs a Content-Length\n")
        raw = self.headers.get("Content-Length")
        if raw is None:
            return 0
        raw = raw.strip()
        if not raw.isdigit() or len(raw) > 18:
            raise BodyError(400, "bad Content-Length\n")
        length = int(raw)
        if length > MAX_BODY_BYTES:
            raise BodyError(413, "the body is larger than %d bytes\n" % MAX_BODY_BYTES)
        return length

    def read_body(self, length):
        chunks = []
        got = 0
        # Each read waits at most the socket's time-out and returns at least a byte.
        while got < length:
            chunk = self.rfile.read(min(1 << 16, length - got))
            if not chunk:
                raise BodyError(400, "the body is shorter than its Content-Length\n")
            chunks.append(chunk)
            got += len(chunk)
        return b"".join(chunks)

    def refuse_body(self, error):
        """Answers at once; the rest of the body is dropped unread, briefly."""
        self.close_connection = True
        self.send(error.status, error.text, headers=[("Connection", "close")])
        try:
            self.wfile.flush()
            self.connection.shutdown(1)
            self.connection.settimeout(1.0)
            deadline = time.monotonic() + 2.0
            dropped = 0
            # A closed socket with unread data resets, and the client may lose the answer.
            while time.monotonic() < deadline and dropped < (64 << 20):
                chunk = self.connection.recv(1 << 16)
                if not chunk:
                    break
                dropped += len(chunk)
        except OSError:
            pass

    def handle_expect_100(self):
        try:
            self.body_length()
        except BodyError as error:
            self.refuse_body(error)
            return False
        return super().handle_expect_100()

    def send(self, status, body, content_type="text/plain; charset=utf-8", headers=()):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        if content_type.startswith("text/html"):
            self.send_header("Content-Security-Policy",
                             "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'")
        self.send_header("X-Content-Type-Options", "nosniff")
        for key, value in headers:
            self.send_header(key, value)
        self.end_headers()
        if self.command != "HEAD":
            try:
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError, TimeoutError):
                # The client gave up (a cap or a time-out of its own).
                self.close_connection = True

    def send_huge(self, size):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        chunk = b"x" * (1 << 16)
        sent = 0
        try:
            while sent < size and not self.server.service.stopping.is_set():
                piece = chunk[: min(len(chunk), size - sent)]
                self.wfile.write(piece)
                sent += len(piece)
        except (BrokenPipeError, ConnectionResetError, TimeoutError):
            pass
        self.close_connection = True

    def take_fault(self, space, route):
        if not self.server.service.test_mode:
            return None
        with self.server.service.lock:
            for key in (route, "*"):
                fault = space.faults.get(key)
                if fault is None:
                    continue
                times = fault.get("times")
                if times is not None:
                    if times <= 0:
                        continue
                    fault["times"] = times - 1
                return dict(fault)
        return None

    def answer(self, space, route, status, body, content_type="text/plain; charset=utf-8", headers=()):
        """The normal answer, unless a fault of the route says otherwise."""
        fault = self.take_fault(space, route)
        if fault:
            delay = float(fault.get("delay", 0))
            if delay > 0:
                space.wake.wait(delay)
            if fault.get("drop"):
                self.close_connection = True
                try:
                    self.connection.shutdown(2)
                except OSError:
                    pass
                return
            if "huge" in fault:
                self.send_huge(int(fault["huge"]))
                return
            if "redirect" in fault:
                self.send(int(fault.get("status", 302)), "moved\n",
                          headers=[("Location", fault["redirect"])])
                return
            if fault.get("crlf") and isinstance(body, str):
                body = "\r\n" + body.replace("\n", "\r\n\r\n")
            if "status" in fault:
                status = int(fault["status"])
            if "body" in fault:
                body = fault["body"]
                content_type = fault.get("content_type", "text/html; charset=utf-8"
                                         if status >= 400 else "text/plain; charset=utf-8")
                headers = ()
        self.send(status, body, content_type, headers)

    def record(self, space, query, parts):
        if not self.server.service.test_mode:
            return
        entry = {
            "method": self.command,
            "path": "/" + self.split_path()[1],
            "query": query,
            "parts": [{
                "name": name,
                "file": filename is not None,
                "filename": filename or "",
                "size": len(data),
                "value": "" if filename is not None else data[:MAX_RECORD_VALUE].decode("utf-8", "replace"),
            } for name, filename, data in parts],
        }
        with self.server.service.lock:
            space.requests.append(entry)
            del space.requests[:-MAX_RECORDS]

    # Verbs ----------------------------------------------------------------

    def do_GET(self):
        self.handle_any(b"")

    def do_HEAD(self):
        self.handle_any(b"")

    def do_POST(self):
        try:
            body = self.read_body(self.body_length())
        except BodyError as error:
            self.refuse_body(error)
            return
        self.handle_any(body)

    def handle_any(self, body):
        try:
            self.route(body)
        except (OSError, sqlite3.Error) as error:
            # A full disk or a broken database: nothing was stored, and the game is told so.
            sys.stderr.write("webservice: %s %s failed: %s\n" % (self.command, self.path[:200], error))
            self.close_connection = True
            try:
                self.send(500, "the service failed\n")
            except OSError:
                pass

    def route(self, body):
        name, path, query = self.split_path()
        service = self.server.service
        if service.test_mode and path.startswith("__test/"):
            self.control(name, path[len("__test/"):], query, body)
            return
        space = service.space(name)
        parts = parse_multipart(self.headers.get("Content-Type", ""), body) if body else []
        self.record(space, query, parts)
        fields = {}
        for field, filename, data in parts:
            fields[field] = (filename, data)
        text = {k: v[1].decode("utf-8", "replace") for k, v in fields.items() if v[0] is None}
        args = dict(urllib.parse.parse_qsl(query))

        if path == SCRIPT and self.command == "POST":
            if "sublogin" in text:
                self.login(space, name, text)
            elif "subjoin" in text:
                self.join(space, name, text)
            elif "subupload_part1" in text:
                self.upload1(space, name, text)
            elif "subupload_part2" in text:
                self.upload2(space, name, text, fields)
            else:
                self.answer(space, "script", 200, lines(("error", "1"), ("reason", "unknown request")))
        elif path == "api_download.php":
            self.download(space, name, args)
        elif path == "update.php":
            self.update_check(space)
        elif service.test_mode and path.startswith("files/"):
            data = space.files.get(path[len("files/"):])
            if data is None:
                self.answer(space, "file", 404, self.page("Not found", "<p>No such file.</p>"), "text/html")
            else:
                self.answer(space, "file", 200, data, "application/octet-stream")
        elif path in ("", "index.php"):
            self.answer(space, "page", 200, self.list_page(name, args), "text/html; charset=utf-8")
        elif path == "view.php":
            self.view_page(space, name, args)
        elif path in ("level.php", "thumb.php"):
            self.level_file(space, name, args, path == "thumb.php")
        elif path == "lost_password.php":
            self.answer(space, "page", 200, self.page("Lost password", (
                "<p>This service keeps no e-mail service of its own. Ask the person who runs it to "
                "remove your account; then create it again in the game.</p>")), "text/html; charset=utf-8")
        elif path == "terms_of_use.php":
            self.answer(space, "page", 200, self.page("Terms of use", (
                "<p>Levels you share here can be seen and downloaded by everyone who reaches this "
                "service. Share only levels you made yourself, and be kind.</p>")), "text/html; charset=utf-8")
        else:
            self.answer(space, "page", 404, self.page("Not found", "<p>No such page.</p>"), "text/html; charset=utf-8")

    # Pages ----------------------------------------------------------------

    @staticmethod
    def page(title, content):
        return ("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>%s</title>"
                "<style>%s</style></head><body><header><h1>%s</h1><p>Quillotopia levels shared by friends</p>"
                "</header><main>%s<nav><a href=\"index.php\">All shared levels</a></nav></main></body></html>\n"
                % (html.escape(title), PAGE_STYLE, html.escape(title), content))

    @staticmethod
    def thumbnail_tag(level):
        if not level["thumbnail"]:
            return "<span class=\"nothumb\"></span>"
        return "<img alt=\"\" src=\"thumb.php?id=%s\">" % urllib.parse.quote(level["id"])

    def list_page(self, space, args):
        try:
            number = max(1, min(int(args.get("page", "1")), 1000000))
        except ValueError:
            number = 1
        levels, total = self.server.service.store.levels(space, (number - 1) * PAGE_LEVELS, PAGE_LEVELS)
        items = []
        for level in levels:
            quoted = urllib.parse.quote(level["id"])
            items.append(
                "<li>%s<div><div class=\"name\"><a href=\"view.php?id=%s\">%s</a></div>"
                "<div class=\"author\">by %s</div>"
                "<div class=\"detail\">Id to type into the game: <code>%s</code> &middot; "
                "<a href=\"level.php?id=%s\" download=\"%s.png\">Download</a></div></div></li>"
                % (self.thumbnail_tag(level), quoted, html.escape(level["name"] or level["id"]),
                   html.escape(level["author"] or "someone"), html.escape(level["id"]), quoted,
                   html.escape(level["id"])))
        if not items:
            content = "<p>No level has been shared yet. Upload one from the game's level editor.</p>"
        else:
            content = "<p>%d shared level%s, newest first.</p><ul class=\"levels\">%s</ul>" % (
                total, "" if total == 1 else "s", "".join(items))
        pages = []
        if number > 1:
            pages.append("<a href=\"index.php?page=%d\">Newer</a>" % (number - 1))
        if number * PAGE_LEVELS < total:
            pages.append("<a href=\"index.php?page=%d\">Older</a>" % (number + 1))
        if pages:
            content += "<nav>%s</nav>" % " &middot; ".join(pages)
        return self.page("Levels online", content)

    def view_page(self, space, name, args):
        level_id = args.get("id", "")
        level = self.server.service.store.level(name, level_id) if ID_PATTERN.match(level_id) else None
        if level is None:
            self.answer(space, "page", 404, self.page("Not found", "<p>No such level.</p>"),
                        "text/html; charset=utf-8")
            return
        quoted = urllib.parse.quote(level["id"])
        details = []
        if level["description"]:
            details.append("<p>%s</p>" % html.escape(level["description"]))
        if level["tags"]:
            details.append("<p class=\"detail\">Tags: %s</p>" % html.escape(level["tags"]))
        content = (
            "<div class=\"level\">%s<div class=\"author\">by %s</div>%s"
            "<p>To play it, type this id into the game: <code>%s</code></p>"
            "<p><a href=\"level.php?id=%s\" download=\"%s.png\">Download the level</a> (%d bytes)</p></div>"
            % (self.thumbnail_tag(level), html.escape(level["author"] or "someone"), "".join(details),
               html.escape(level["id"]), quoted, html.escape(level["id"]), level["size"]))
        self.answer(space, "page", 200, self.page(level["name"] or level["id"], content), "text/html; charset=utf-8")

    def level_file(self, space, name, args, thumbnail):
        level_id = args.get("id", "")
        store = self.server.service.store
        level = store.level(name, level_id) if ID_PATTERN.match(level_id) else None
        data = store.read_level_file(level["thumbnail" if thumbnail else "file"]) if level else None
        if data is None:
            self.answer(space, "page", 404, self.page("Not found", "<p>No such level.</p>"),
                        "text/html; charset=utf-8")
            return
        headers = [] if thumbnail else [("Content-Disposition", "attachment; filename=\"%s.png\"" % level["id"])]
        self.answer(space, "page", 200, data, "image/png" if thumbnail else "application/octet-stream", headers)

    # The protocol ---------------------------------------------------------

    def login(self, space, name, text):
        found = self.server.service.store.log_in(name, text.get("email", ""), text.get("pass", ""))
        if not found:
            self.answer(space, "login", 200, lines(("logged_in", "0")))
            return
        user_id, user, session = found
        self.answer(space, "login", 200, lines(
            ("id", user_id), ("game_session", session), ("username", user),
            ("email", text["email"]), ("logged_in", "1")))

    def join(self, space, name, text):
        email_, user, digest = text.get("email", ""), text.get("user", ""), text.get("pass", "")
        if not email_ or not user or not digest:
            self.answer(space, "join", 200, lines(("error", "1"), ("reason", "e-mail, user name and password needed")))
            return
        if any(len(value) > TEXT_LIMITS[key] for key, value in (("email", email_), ("user", user), ("pass", digest))):
            self.answer(space, "join", 200, lines(("error", "1"), ("reason", "e-mail or user name too long")))
            return
        if any(ord(c) < 32 for c in email_ + user):
            self.answer(space, "join", 200, lines(("error", "1"), ("reason", "no control characters, please")))
            return
        user_id = self.server.service.store.add_account(name, email_, user, digest)
        if user_id is None:
            self.answer(space, "join", 200, lines(("error", "1"), ("reason", "already in use"), ("hint", "try another")))
        else:
            self.answer(space, "join", 200, lines(("success", "1"), ("data", user_id)))

    def upload1(self, space, name, text):
        store = self.server.service.store
        user_id = store.session_user(name, text.get("id", ""), text.get("session", ""))
        if not user_id or not text.get("levelname"):
            self.answer(space, "upload1", 200, lines(("error", "1"), ("reason", "not logged in or no level name")))
            return
        level_id, upload_session = store.start_upload(
            name, user_id, clip(text["levelname"], "levelname"), clip(text.get("description", ""), "description"),
            clip(text.get("tags", ""), "tags"))
        self.answer(space, "upload1", 200, lines(("upload_id", level_id), ("upload_session", upload_session)))

    def upload2(self, space, name, text, fields):
        store = self.server.service.store
        user_id = store.session_user(name, text.get("id", ""), text.get("session", ""))
        level = fields.get("file")
        thumbnail = fields.get("thumbnail")
        level_id = text.get("upload_id", "")
        stored = (user_id and level and level[0] is not None and level[1].startswith(PNG_SIGNATURE)
                  and ID_PATTERN.match(level_id)
                  and store.finish_upload(name, user_id, level_id, text.get("upload_session", ""), level[1],
                                          thumbnail[1] if thumbnail and thumbnail[1].startswith(PNG_SIGNATURE)
                                          else b""))
        if not stored:
            self.answer(space, "upload2", 200, lines(("upload_ok", "0")))
            return
        self.answer(space, "upload2", 200, lines(("upload_id", level_id), ("upload_ok", "1")))

    def download(self, space, name, args):
        store = self.server.service.store
        level_id = args.get("level_id", "")
        if not store.session_user(name, args.get("id", ""), args.get("session", "")):
            self.answer(space, "download", 403, self.page("Forbidden", "<p>Log in first.</p>"), "text/html")
            return
        level = store.level(name, level_id) if ID_PATTERN.match(level_id) else None
        data = store.read_level_file(level["file"]) if level else None
        if data is None:
            self.answer(space, "download", 404, self.page("Not found", "<p>No such level.</p>"), "text/html")
        else:
            self.answer(space, "download", 200, data, "application/octet-stream")

    def update_check(self, space):
        offer = space.update
        body = lines(*[(k, offer[k]) for k in ("update_from", "update_to", "file", "checksum", "extension")
                       if k in offer]) if offer else ""
        self.answer(space, "update", 200, body)

    # Control (--test only) ------------------------------------------------

    def control(self, name, route, query, body):
        service = self.server.service
        if route == "shutdown" and self.command == "POST":
            self.send(200, "stopping\n")
            stop(self.server)
        elif route == "reset" and self.command == "POST":
            service.reset(name)
            self.send(200, "reset\n")
        elif route == "config" and self.command == "POST":
            try:
                config = json.loads(body.decode("utf-8") or "{}")
                self.configure(name, service.space(name), config)
            except (ValueError, KeyError, TypeError, AttributeError, sqlite3.IntegrityError) as error:
                self.send(400, "bad config: %s\n" % error)
                return
            self.send(200, "configured\n")
        elif route == "requests":
            space = service.space(name)
            with service.lock:
                requests = json.loads(json.dumps(space.requests))
            if "format=text" in query:
                out = []
                for entry in requests:
                    out.append("request %s %s %s" % (entry["method"], entry["path"], entry["query"]))
                    for part in entry["parts"]:
                        out.append("part %s %s %d %s" % (
                            part["name"], "file" if part["file"] else "text", part["size"],
                            part["filename"] if part["file"] else part["value"].replace("\n", "\\n")))
                self.send(200, "".join(line + "\n" for line in out))
            else:
                self.send(200, json.dumps(requests, indent=1), "application/json")
        else:
            self.send(404, "no such control route\n")

    def configure(self, name, space, config):
        store = self.server.service.store
        for account in config.get("accounts", []):
            digest = account.get("pass") or hashlib.md5(account["password"].encode("utf-8")).hexdigest()
            store.set_account(name, account["email"], account["user"], digest)
        for level_id, content in config.get("levels", {}).items():
            store.put_level(name, level_id, base64.b64decode(content))
        with self.server.service.lock:
            if "update" in config:
                space.update = config["update"]
            for file_name, content in config.get("files", {}).items():
                space.files[file_name] = content.encode("utf-8")
            for route, fault in config.get("faults", {}).items():
                if fault is None:
                    space.faults.pop(route, None)
                else:
                    space.faults[route] = dict(fault)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = LISTEN_BACKLOG

    def __init__(self, host, port, verbose):
        self.service = None
        self.verbose = verbose
        self.slots = threading.BoundedSemaphore(MAX_CONNECTIONS)
        if ":" in host:
            self.address_family = socket.AF_INET6
        super().__init__((host, port), Handler)

    def process_request(self, request, client_address):
        # A bounded number of handler threads; past it, a short refusal.
        if not self.slots.acquire(blocking=False):
            try:
                request.sendall(b"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 5\r\n"
                                b"Connection: close\r\n\r\nbusy\n")
            except OSError:
                pass
            self.shutdown_request(request)
            return
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()


def stop(server):
    """Ends serve_forever from any thread, signal handlers included."""
    server.service.stopping.set()
    with server.service.lock:
        spaces = list(server.service.spaces.values())
    for space in spaces:
        space.wake.set()
    threading.Thread(target=server.shutdown, daemon=True).start()


def serve(server, max_seconds):
    signal.signal(signal.SIGTERM, lambda *_: stop(server))
    signal.signal(signal.SIGINT, lambda *_: stop(server))
    timer = None
    if max_seconds is not None:
        timer = threading.Timer(max_seconds, stop, [server])
        timer.daemon = True
        timer.start()
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        if timer:
            timer.cancel()
        server.server_close()


def is_service(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return os.path.basename(__file__).encode() in f.read()
    except OSError:
        return False


def stop_by_pid(pid_file, wait_seconds=10.0):
    """Stops the service the pid file names; nothing to stop is no failure."""
    try:
        with open(pid_file) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return 0
    # A pid file left by a service that ended may name another program now.
    if not is_service(pid):
        os.remove(pid_file)
        return 0
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        os.remove(pid_file)
        return 0
    deadline = time.monotonic() + wait_seconds
    while time.monotonic() < deadline:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            os.remove(pid_file)
            return 0
        time.sleep(0.05)
    print("webservice: %d did not stop" % pid, file=sys.stderr)
    return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", help="folder of the database and the level files")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, help="default %d; with --test a free one" % DEFAULT_PORT)
    parser.add_argument("--test", action="store_true", help="the tests' mode: control routes, spaces, faults")
    parser.add_argument("--port-file")
    parser.add_argument("--pid-file")
    parser.add_argument("--log-file")
    parser.add_argument("--max-seconds", type=float, help="stop after this long (with --test: 300)")
    parser.add_argument("--detach", action="store_true", help="serve in the background")
    parser.add_argument("--stop", action="store_true", help="stop the service of --pid-file")
    parser.add_argument("--verbose", action="store_true", help="log every request on stderr")
    args = parser.parse_args()

    if args.stop:
        if not args.pid_file:
            parser.error("--stop needs --pid-file")
        return stop_by_pid(args.pid_file)
    if not args.data and not args.test:
        parser.error("--data DIR is needed (the folder that keeps accounts and levels)")
    port = args.port if args.port is not None else (0 if args.test else DEFAULT_PORT)
    max_seconds = args.max_seconds if args.max_seconds is not None else (300.0 if args.test else None)

    if args.detach:
        if not args.pid_file or not args.port_file:
            parser.error("--detach needs --pid-file and --port-file")
        # One service per pid file: an earlier one still running is stopped.
        stop_by_pid(args.pid_file)
    # The database is opened after the fork: SQLite's locks do not pass to a child.
    server = Server(args.host, port, args.verbose)
    port = server.server_address[1]
    if args.detach:
        pid = os.fork()
        if pid:
            # The socket is bound and listening before the files name it;
            # connections wait in the backlog until the child serves.
            write_atomically(args.pid_file, "%d\n" % pid)
            write_atomically(args.port_file, "%d\n" % port)
            print("PORT=%d" % port, flush=True)
            os._exit(0)
        os.setsid()
        log = open(args.log_file or os.devnull, "a")
        os.dup2(log.fileno(), 1)
        os.dup2(log.fileno(), 2)
        devnull = open(os.devnull)
        os.dup2(devnull.fileno(), 0)
    temporary = None
    if args.data:
        data = args.data
    else:
        temporary = data = tempfile.mkdtemp(prefix="quillo_webservice_")
    try:
        store = Store(data, PBKDF2_TEST_ROUNDS if args.test else PBKDF2_ROUNDS)
        server.service = Service(store, args.test)
        if not args.detach:
            if args.port_file:
                write_atomically(args.port_file, "%d\n" % port)
            print("PORT=%d" % port, flush=True)
        if not args.test:
            sys.stderr.write("webservice: levels of %s on http://%s:%d/ (plain HTTP: put a TLS proxy before it "
                             "on the open internet)\n" % (store.folder, args.host, port))
            sys.stderr.flush()
        try:
            serve(server, max_seconds)
        finally:
            store.close()
    finally:
        if temporary:
            shutil.rmtree(temporary, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
