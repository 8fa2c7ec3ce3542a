#!/usr/bin/env python3
"""A small web service that speaks the game's web protocol, for the tests
and for anyone who wants a level server of their own.

It keeps accounts, sessions and uploaded levels in memory and records every
request. It listens on 127.0.0.1 only, on a port the kernel picks, prints
PORT=<n> and writes <n> to --port-file. It ends on SIGTERM, on
POST /__test/shutdown and after --max-seconds.

Routes (each also under /s/<space>/, a state of its own, so tests that run
at once do not see each other's accounts, faults or records):
  POST api_brelvox.php      log in, create account, upload steps 1 and 2
  GET  api_download.php     a level by id (404 with an HTML page when unknown)
  POST|GET update.php       the update check; GET files/<name> an update file
  GET  view.php, lost_password.php, terms_of_use.php   small pages
  POST __test/config        JSON: accounts, update offer, update files (text),
                            levels (id: base64 bytes), faults
  GET  __test/requests      the recorded requests (JSON; ?format=text)
  POST __test/reset         forget the space's state
  POST __test/shutdown      stop the service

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
  webservice.py [--port-file F] [--max-seconds N]
  webservice.py --detach --port-file F --pid-file P [--log-file L] [--max-seconds N]
  webservice.py --stop --pid-file P
"""
import argparse
import base64
import email.parser
import email.policy
import hashlib
import html
import json
import os
import secrets
import signal
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MAX_REQUEST_BYTES = 64 << 20
SCRIPT = "api_brelvox.php"


class Space:
    """The state of one space: accounts, sessions, levels, faults, records."""

    def __init__(self):
        self.accounts = {}      # e-mail -> {"user", "pass", "id"}
        self.sessions = {}      # game session -> user id
        self.uploads = {}       # upload id -> {"session", "user", "levelname", ...}
        self.levels = {}        # level id -> bytes
        self.files = {}         # update file name -> bytes
        self.update = None      # dict of reply keys, or None
        self.faults = {}        # route -> fault dict
        self.requests = []
        self.next_id = 1
        self.wake = threading.Event()   # ends a delay early (reset, shutdown)

    def new_id(self):
        n = self.next_id
        self.next_id += 1
        return n


class Service:
    def __init__(self):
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


def lines(*pairs):
    return "".join("%s:%s\n" % pair for pair in pairs)


def parse_multipart(content_type, body):
    """[(name, filename or None, bytes)] of a multipart/form-data body."""
    if not content_type.lower().startswith("multipart/"):
        return []
    head = b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n"
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head + body)
    parts = []
    if not message.is_multipart():
        return parts
    for part in message.iter_parts():
        name = part.get_param("name", header="content-disposition")
        payload = part.get_payload(decode=True) or b""
        parts.append((name or "", part.get_filename(), payload))
    return parts


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QuilloWebService/1.0"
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
        if path.startswith("/s/"):
            rest = path[3:]
            space, _, tail = rest.partition("/")
            path = "/" + tail
        return space, path.lstrip("/"), url.query

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length < 0 or length > MAX_REQUEST_BYTES:
            raise ValueError("request body too large")
        data = b""
        while len(data) < length:
            chunk = self.rfile.read(min(1 << 16, length - len(data)))
            if not chunk:
                break
            data += chunk
        return data

    def send(self, status, body, content_type="text/plain; charset=utf-8", headers=()):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for key, value in headers:
            self.send_header(key, value)
        self.end_headers()
        if self.command != "HEAD":
            try:
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError):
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
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True

    def take_fault(self, space, route):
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

    def answer(self, space, route, status, body, content_type="text/plain; charset=utf-8"):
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
        self.send(status, body, content_type)

    def record(self, space, query, parts):
        entry = {
            "method": self.command,
            "path": "/" + self.split_path()[1],
            "query": query,
            "parts": [{
                "name": name,
                "file": filename is not None,
                "filename": filename or "",
                "size": len(data),
                "value": "" if filename is not None else data.decode("utf-8", "replace"),
            } for name, filename, data in parts],
        }
        with self.server.service.lock:
            space.requests.append(entry)

    # Verbs ----------------------------------------------------------------

    def do_GET(self):
        self.handle_any(b"")

    def do_HEAD(self):
        self.handle_any(b"")

    def do_POST(self):
        try:
            body = self.read_body()
        except ValueError:
            self.send(413, "too large\n")
            self.close_connection = True
            return
        self.handle_any(body)

    def handle_any(self, body):
        name, path, query = self.split_path()
        service = self.server.service
        if path.startswith("__test/"):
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
                self.login(space, text)
            elif "subjoin" in text:
                self.join(space, text)
            elif "subupload_part1" in text:
                self.upload1(space, text)
            elif "subupload_part2" in text:
                self.upload2(space, text, fields)
            else:
                self.answer(space, "script", 200, lines(("error", "1"), ("reason", "unknown request")))
        elif path == "api_download.php":
            self.download(space, args)
        elif path == "update.php":
            self.update_check(space)
        elif path.startswith("files/"):
            data = space.files.get(path[len("files/"):])
            if data is None:
                self.answer(space, "file", 404, self.page("Not found", "No such file."), "text/html")
            else:
                self.answer(space, "file", 200, data, "application/octet-stream")
        elif path in ("view.php", "lost_password.php", "terms_of_use.php"):
            self.answer(space, "page", 200, self.page(path, "A page of the level service."), "text/html")
        else:
            self.answer(space, "page", 404, self.page("Not found", "No such page."), "text/html")

    @staticmethod
    def page(title, text):
        return "<html><head><title>%s</title></head><body><p>%s</p></body></html>\n" % (
            html.escape(title), html.escape(text))

    # The protocol ---------------------------------------------------------

    def login(self, space, text):
        account = space.accounts.get(text.get("email", ""))
        if not account or account["pass"] != text.get("pass", ""):
            self.answer(space, "login", 200, lines(("logged_in", "0")))
            return
        session = secrets.token_hex(12)
        with self.server.service.lock:
            space.sessions[session] = account["id"]
        self.answer(space, "login", 200, lines(
            ("id", account["id"]), ("game_session", session), ("username", account["user"]),
            ("email", text["email"]), ("logged_in", "1")))

    def join(self, space, text):
        email_, user, digest = text.get("email", ""), text.get("user", ""), text.get("pass", "")
        if not email_ or not user or not digest:
            self.answer(space, "join", 200, lines(("error", "1"), ("reason", "e-mail, user name and password needed")))
            return
        with self.server.service.lock:
            taken = email_ in space.accounts or any(a["user"] == user for a in space.accounts.values())
            if not taken:
                user_id = "u%d" % space.new_id()
                space.accounts[email_] = {"user": user, "pass": digest, "id": user_id}
        if taken:
            self.answer(space, "join", 200, lines(("error", "1"), ("reason", "already in use"), ("hint", "try another")))
        else:
            self.answer(space, "join", 200, lines(("success", "1"), ("data", user_id)))

    def session_user(self, space, text):
        user_id = space.sessions.get(text.get("session", ""))
        return user_id if user_id and user_id == text.get("id") else None

    def upload1(self, space, text):
        user_id = self.session_user(space, text)
        if not user_id or not text.get("levelname"):
            self.answer(space, "upload1", 200, lines(("error", "1"), ("reason", "not logged in or no level name")))
            return
        with self.server.service.lock:
            upload_id = "up%d" % space.new_id()
            upload_session = secrets.token_hex(8)
            space.uploads[upload_id] = {"session": upload_session, "user": user_id,
                                        "levelname": text["levelname"]}
        self.answer(space, "upload1", 200, lines(("upload_id", upload_id), ("upload_session", upload_session)))

    def upload2(self, space, text, fields):
        user_id = self.session_user(space, text)
        upload = space.uploads.get(text.get("upload_id", ""))
        level = fields.get("file")
        if (not user_id or not upload or upload["user"] != user_id
                or upload["session"] != text.get("upload_session") or not level or level[0] is None):
            self.answer(space, "upload2", 200, lines(("upload_ok", "0")))
            return
        with self.server.service.lock:
            level_id = "L%d" % space.new_id()
            space.levels[level_id] = level[1]
            del space.uploads[text["upload_id"]]
        self.answer(space, "upload2", 200, lines(("upload_id", level_id), ("upload_ok", "1")))

    def download(self, space, args):
        data = space.levels.get(args.get("level_id", ""))
        if space.sessions.get(args.get("session", "")) != args.get("id") or not args.get("id"):
            self.answer(space, "download", 403, self.page("Forbidden", "Log in first."), "text/html")
        elif data is None:
            self.answer(space, "download", 404, self.page("Not found", "No such level."), "text/html")
        else:
            self.answer(space, "download", 200, data, "application/octet-stream")

    def update_check(self, space):
        offer = space.update
        body = lines(*[(k, offer[k]) for k in ("update_from", "update_to", "file", "checksum", "extension")
                       if k in offer]) if offer else ""
        self.answer(space, "update", 200, body)

    # Control --------------------------------------------------------------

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
                self.configure(service.space(name), config)
            except (ValueError, KeyError, TypeError) as error:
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

    def configure(self, space, config):
        with self.server.service.lock:
            for account in config.get("accounts", []):
                digest = account.get("pass") or hashlib.md5(account["password"].encode("utf-8")).hexdigest()
                space.accounts[account["email"]] = {"user": account["user"], "pass": digest,
                                                    "id": "u%d" % space.new_id()}
            if "update" in config:
                space.update = config["update"]
            for file_name, content in config.get("files", {}).items():
                space.files[file_name] = content.encode("utf-8")
            for level_id, content in config.get("levels", {}).items():
                space.levels[level_id] = base64.b64decode(content)
            for route, fault in config.get("faults", {}).items():
                if fault is None:
                    space.faults.pop(route, None)
                else:
                    space.faults[route] = dict(fault)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False

    def __init__(self, verbose):
        super().__init__(("127.0.0.1", 0), Handler)
        self.service = Service()
        self.verbose = verbose


def stop(server):
    """Ends serve_forever from any thread, signal handlers included."""
    server.service.stopping.set()
    with server.service.lock:
        spaces = list(server.service.spaces.values())
    for space in spaces:
        space.wake.set()
    threading.Thread(target=server.shutdown, daemon=True).start()


def write_atomically(path, text):
    temporary = path + ".tmp"
    with open(temporary, "w") as out:
        out.write(text)
    os.replace(temporary, path)


def serve(server, max_seconds):
    signal.signal(signal.SIGTERM, lambda *_: stop(server))
    signal.signal(signal.SIGINT, lambda *_: stop(server))
    timer = threading.Timer(max_seconds, stop, [server])
    timer.daemon = True
    timer.start()
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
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
    parser.add_argument("--port-file")
    parser.add_argument("--pid-file")
    parser.add_argument("--log-file")
    parser.add_argument("--max-seconds", type=float, default=300)
    parser.add_argument("--detach", action="store_true", help="serve in the background")
    parser.add_argument("--stop", action="store_true", help="stop the service of --pid-file")
    parser.add_argument("--verbose", action="store_true", help="log every request on stderr")
    args = parser.parse_args()

    if args.stop:
        if not args.pid_file:
            parser.error("--stop needs --pid-file")
        return stop_by_pid(args.pid_file)

    if args.detach:
        if not args.pid_file or not args.port_file:
            parser.error("--detach needs --pid-file and --port-file")
        # One service per pid file: an earlier one still running is stopped.
        stop_by_pid(args.pid_file)
    server = Server(args.verbose)
    port = server.server_address[1]
    if args.detach:
        pid = os.fork()
        if pid:
            # The socket is bound and listening before the files name it.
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
    else:
        if args.port_file:
            write_atomically(args.port_file, "%d\n" % port)
        print("PORT=%d" % port, flush=True)
    serve(server, args.max_seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
