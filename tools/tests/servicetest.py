"""What the service's tests share: starting and stopping tools/webservice.py on
127.0.0.1, and the game's requests as the game's client sends them
(multipart/form-data posts to api_brelvox.php, the download by GET)."""
import hashlib
import http.client
import os
import secrets
import selectors
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVICE = os.path.join(ROOT, "tools", "webservice.py")
SCRIPT = "/api_brelvox.php"
START_SECONDS = 30
REQUEST_SECONDS = 30


def shipped(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return f.read()


class ServiceProcess:
    """One service on a free port of 127.0.0.1, over a data folder."""

    def __init__(self, data, test_mode=False):
        self.data = data
        self.test_mode = test_mode
        self.process = None
        self.errors = None
        self.port = 0

    def start(self):
        command = [sys.executable, SERVICE, "--port", "0"]
        if self.data:
            command += ["--data", self.data]
        if self.test_mode:
            command.append("--test")
        # Its error lines go to a file: a pipe nobody reads would stall it once full.
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=self.errors, bufsize=0)
        # It prints PORT=<n> once it listens.
        selector = selectors.DefaultSelector()
        selector.register(self.process.stdout, selectors.EVENT_READ)
        deadline = time.monotonic() + START_SECONDS
        line = b""
        while not line.endswith(b"\n") and time.monotonic() < deadline:
            if not selector.select(timeout=max(0.0, deadline - time.monotonic())):
                break
            byte = os.read(self.process.stdout.fileno(), 1)
            if not byte:
                break
            line += byte
        selector.close()
        if not line.startswith(b"PORT="):
            self.process.kill()
            self.process.communicate(timeout=START_SECONDS)
            self.errors.seek(0)
            raise AssertionError("the service did not start: %r %r" % (line, self.errors.read(4096)))
        self.port = int(line[5:])
        return self

    def stop(self):
        self.end(signal.SIGTERM)

    def kill(self):
        self.end(signal.SIGKILL)

    def end(self, signal_number):
        if self.process and self.process.poll() is None:
            os.kill(self.process.pid, signal_number)
            self.process.communicate(timeout=START_SECONDS)
        self.process = None
        if self.errors:
            self.errors.close()
            self.errors = None

    def base(self):
        return "http://127.0.0.1:%d/" % self.port


def form_body(fields, files=()):
    """A multipart/form-data body as libcurl's form interface builds it:
    text parts first, then the file parts."""
    boundary = "------------------------" + secrets.token_hex(8)
    out = []
    for name, value in fields:
        out.append(("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n" % (boundary, name)).encode())
        out.append(value.encode("utf-8") + b"\r\n")
    for name, file_name, data in files:
        out.append(("--%s\r\nContent-Disposition: form-data; name=\"%s\"; filename=\"%s\"\r\n"
                    "Content-Type: application/octet-stream\r\n\r\n" % (boundary, name, file_name)).encode())
        out.append(data + b"\r\n")
    out.append(("--%s--\r\n" % boundary).encode())
    return b"".join(out), "multipart/form-data; boundary=" + boundary


def request(port, method, path, body=None, headers=None):
    """(status, headers, body) of one request on a connection of its own."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=REQUEST_SECONDS)
    try:
        connection.request(method, path, body=body, headers=headers or {})
        reply = connection.getresponse()
        return reply.status, dict(reply.getheaders()), reply.read()
    finally:
        connection.close()


def post_form(port, fields, files=(), prefix=""):
    body, content_type = form_body(fields, files)
    return request(port, "POST", prefix + SCRIPT, body, {"Content-Type": content_type})


def reply_values(body):
    """The reply's key:value lines, as the game reads them (a later key wins)."""
    values = {}
    for line in body.decode("utf-8", "replace").split("\n"):
        line = line.strip(" \t\r")
        key, colon, value = line.partition(":")
        if colon:
            values[key] = value
    return values


class Player:
    """A player's account on the service and what the game sends for it."""

    def __init__(self, port, email_, user, password, prefix=""):
        self.port = port
        self.email = email_
        self.user = user
        self.digest = hashlib.md5(password.encode("utf-8")).hexdigest()
        self.prefix = prefix
        self.user_id = ""
        self.session = ""

    def join(self):
        status, _, body = post_form(self.port, [("email", self.email), ("user", self.user), ("pass", self.digest),
                                                ("subjoin", "1")], prefix=self.prefix)
        values = reply_values(body)
        return status == 200 and values.get("success") == "1" and "error" not in values

    def log_in(self):
        status, _, body = post_form(self.port, [("email", self.email), ("pass", self.digest), ("sublogin", "1")],
                                    prefix=self.prefix)
        values = reply_values(body)
        if status != 200 or values.get("logged_in") != "1":
            return False
        self.user_id, self.session = values.get("id", ""), values.get("game_session", "")
        return bool(self.user_id and self.session and values.get("username") == self.user)

    def upload(self, name, level, thumbnail, description="", tags=""):
        """The level's id as the service's second step answers it, or ""."""
        fields = [("id", self.user_id), ("session", self.session), ("levelname", name)]
        fields += [(key, value) for key, value in (("description", description), ("tags", tags)) if value]
        status, _, body = post_form(self.port, fields + [("subupload_part1", "1")], prefix=self.prefix)
        first = reply_values(body)
        if status != 200 or not first.get("upload_id") or not first.get("upload_session"):
            return ""
        status, _, body = post_form(
            self.port, [("id", self.user_id), ("session", self.session), ("upload_id", first["upload_id"]),
                        ("upload_session", first["upload_session"]), ("subupload_part2", "1")],
            [("file", "level.png", level), ("thumbnail", "qn_th.png", thumbnail)], prefix=self.prefix)
        second = reply_values(body)
        if status != 200 or second.get("upload_ok") != "1":
            return ""
        # The id the game wrote into the picture before step 2 names the level.
        return second.get("upload_id", "") if second.get("upload_id") == first["upload_id"] else ""

    def download(self, level_id):
        """(status, body) of the game's download of a level."""
        query = urllib.parse.urlencode({"id": self.user_id, "session": self.session, "level_id": level_id})
        status, _, body = request(self.port, "GET", self.prefix + "/api_download.php?" + query)
        return status, body


class DataFolder:
    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="quillo_service_test_")

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)
