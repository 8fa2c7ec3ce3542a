"""The level-sharing service as a person runs it for friends: what it keeps
over restarts and kills, how it holds up under many clients and big bodies,
and that the tests' control routes exist only in the tests' mode."""
import os
import socket
import sqlite3
import threading
import unittest

import servicetest
from servicetest import DataFolder, Player, ServiceProcess, request, shipped

LEVEL = shipped("data/levels/first_roll.png")
THUMBNAIL = shipped("cache/first_roll_small_thumb.png")


class ServiceCase(unittest.TestCase):
    def setUp(self):
        self.folder = DataFolder()
        self.services = []

    def tearDown(self):
        for service in self.services:
            service.kill()
        self.folder.remove()

    def start(self, test_mode=False):
        service = ServiceProcess(self.folder.path, test_mode).start()
        self.services.append(service)
        return service

    def player(self, service, name="Ann"):
        player = Player(service.port, name.lower() + "@example.org", name, "secret of " + name)
        self.assertTrue(player.join())
        self.assertTrue(player.log_in())
        return player


class RestartTest(ServiceCase):
    def test_a_restart_keeps_accounts_sessions_and_an_upload(self):
        service = self.start()
        ann = self.player(service)
        level_id = ann.upload("First roll", LEVEL, THUMBNAIL, "A gentle start", "easy")
        self.assertRegex(level_id, r"^[A-Za-z0-9_-]{1,64}$")
        service.stop()

        service = self.start()
        ann.port = service.port
        # The old session still downloads; a new log-in works with the same password.
        self.assertEqual(ann.download(level_id), (200, LEVEL))
        again = Player(service.port, ann.email, "Ann", "secret of Ann")
        self.assertTrue(again.log_in())
        self.assertEqual(again.download(level_id), (200, LEVEL))
        self.assertEqual(request(service.port, "GET", "/thumb.php?id=" + level_id)[2], THUMBNAIL)
        self.assertIn(b"First roll", request(service.port, "GET", "/view.php?id=" + level_id)[2])
        # A second upload gets an id of its own.
        self.assertNotIn(again.upload("Second", LEVEL, THUMBNAIL), ("", level_id))

    def test_passwords_are_kept_as_a_salted_hash_of_the_digest(self):
        service = self.start()
        ann = self.player(service, "Ann")
        bo = Player(service.port, "bo@example.org", "Bo", "secret of Ann")
        self.assertTrue(bo.join())
        service.stop()
        with sqlite3.connect(os.path.join(self.folder.path, "service.sqlite3")) as db:
            stored = dict(db.execute("SELECT user, password FROM accounts").fetchall())
        self.assertEqual(set(stored), {"Ann", "Bo"})
        for value in stored.values():
            self.assertTrue(value.startswith("pbkdf2_sha256$"), value)
            self.assertNotIn(ann.digest, value)
        # The same password, salted apart.
        self.assertNotEqual(stored["Ann"], stored["Bo"])
        service = self.start()
        self.assertFalse(Player(service.port, ann.email, "Ann", "wrong").log_in())

    def test_a_hash_made_in_test_mode_is_made_strong_at_the_next_log_in(self):
        service = self.start(test_mode=True)
        self.assertEqual(request(service.port, "POST", "/__test/config",
                                 b'{"accounts": [{"email": "e@x", "user": "E", "password": "p"}]}')[0], 200)
        service.stop()
        service = self.start()
        self.assertTrue(Player(service.port, "e@x", "E", "p").log_in())
        service.stop()
        with sqlite3.connect(os.path.join(self.folder.path, "service.sqlite3")) as db:
            stored = db.execute("SELECT password FROM accounts").fetchone()[0]
        self.assertEqual(stored.split("$")[1], "200000")

    def test_a_failed_write_answers_500_and_keeps_nothing(self):
        service = self.start()
        ann = self.player(service)
        levels = os.path.join(self.folder.path, "levels")
        os.rmdir(levels)
        with open(levels, "w"):
            pass
        status, _, body = servicetest.post_form(
            service.port, [("id", ann.user_id), ("session", ann.session), ("levelname", "Lost"),
                           ("subupload_part1", "1")])
        first = servicetest.reply_values(body)
        status, _, body = servicetest.post_form(
            service.port, [("id", ann.user_id), ("session", ann.session), ("upload_id", first["upload_id"]),
                           ("upload_session", first["upload_session"]), ("subupload_part2", "1")],
            [("file", "level.png", LEVEL), ("thumbnail", "qn_th.png", THUMBNAIL)])
        self.assertEqual((status, body), (500, b"the service failed\n"))
        os.unlink(levels)
        os.mkdir(levels)
        self.assertEqual(ann.download(first["upload_id"])[0], 404)
        self.assertTrue(ann.upload("Kept", LEVEL, THUMBNAIL))

    def test_an_unknown_level_is_a_404_page_and_a_stale_session_a_403(self):
        service = self.start()
        ann = self.player(service)
        status, body = ann.download("L999")
        self.assertEqual(status, 404)
        self.assertIn(b"<html", body)
        ann.session = "0" * 24
        self.assertEqual(ann.download("L1")[0], 403)


class LoadTest(ServiceCase):
    def test_a_hundred_clients_at_once_are_all_answered(self):
        service = self.start()
        ann = self.player(service)
        level_id = ann.upload("First roll", LEVEL, THUMBNAIL)
        clients = 100
        start = threading.Barrier(clients, timeout=servicetest.REQUEST_SECONDS)
        answers = [None] * clients

        def client(n):
            try:
                start.wait()
                if n % 2:
                    player = Player(service.port, ann.email, "Ann", "secret of Ann")
                    answers[n] = player.log_in()
                else:
                    answers[n] = ann.download(level_id) == (200, LEVEL)
            except Exception as error:  # noqa: BLE001 - kept as the client's answer
                answers[n] = error
        threads = [threading.Thread(target=client, args=(n,)) for n in range(clients)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(timeout=2 * servicetest.REQUEST_SECONDS)
        self.assertEqual([n for n, answer in enumerate(answers) if answer is not True], [],
                         [answer for answer in answers if answer is not True][:3])


class BodyTest(ServiceCase):
    def exchange(self, port, head, body=b""):
        """The reply's status line and whether the service closed after it."""
        with socket.create_connection(("127.0.0.1", port), timeout=servicetest.REQUEST_SECONDS) as s:
            s.sendall(head + body)
            reply = b""
            while b"\r\n\r\n" not in reply and len(reply) < 65536:
                chunk = s.recv(4096)
                if not chunk:
                    break
                reply += chunk
            return reply.split(b"\r\n", 1)[0][:12], b"Connection: close" in reply

    def test_a_60_megabyte_body_is_refused_before_it_is_sent(self):
        service = self.start()
        head = (b"POST /api_brelvox.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                b"Content-Type: multipart/form-data; boundary=x\r\nContent-Length: %d\r\n" % (60 << 20))
        # The answer comes while not one byte of the body has gone.
        self.assertEqual(self.exchange(service.port, head + b"\r\n"), (b"HTTP/1.1 413", True))
        # libcurl asks first: it is told no in place of "100 Continue".
        self.assertEqual(self.exchange(service.port, head + b"Expect: 100-continue\r\n\r\n"),
                         (b"HTTP/1.1 413", True))
        # A client that sends without waiting is told the same.
        self.assertEqual(self.exchange(service.port, head + b"\r\n", b"x" * (1 << 20))[0],
                         b"HTTP/1.1 413")

    def test_bodies_without_a_usable_length_are_refused_with_400(self):
        service = self.start()
        for header in (b"Content-Length: -5", b"Content-Length: ten", b"Transfer-Encoding: chunked"):
            with self.subTest(header=header):
                head = b"POST /api_brelvox.php HTTP/1.1\r\nHost: 127.0.0.1\r\n" + header + b"\r\n\r\n"
                self.assertEqual(self.exchange(service.port, head, b"5\r\nhello\r\n0\r\n\r\n")[0],
                                 b"HTTP/1.1 400")
        # The service still answers.
        self.assertEqual(request(service.port, "GET", "/index.php")[0], 200)

    def test_a_level_just_under_the_cap_goes_up_and_comes_back_whole(self):
        service = self.start()
        ann = self.player(service)
        big = LEVEL + os.urandom((15 << 20) - len(LEVEL))
        level_id = ann.upload("Big", big, THUMBNAIL)
        self.assertTrue(level_id)
        self.assertEqual(ann.download(level_id), (200, big))


class TestRoutesTest(ServiceCase):
    ROUTES = (("POST", "/__test/config", b'{"accounts": [{"email": "e@x", "user": "E", "password": "p"}]}'),
              ("GET", "/__test/requests", None),
              ("POST", "/__test/reset", b""),
              ("POST", "/__test/shutdown", b""),
              ("GET", "/s/space/index.php", None),
              ("GET", "/files/patch.bin", None))

    def test_control_routes_do_not_exist_without_test_mode(self):
        service = self.start()
        for method, path, body in self.ROUTES:
            with self.subTest(path=path):
                self.assertEqual(request(service.port, method, path, body)[0], 404)
        # Nothing was configured and nothing stopped.
        self.assertFalse(Player(service.port, "e@x", "E", "p").log_in())
        self.assertEqual(request(service.port, "GET", "/index.php")[0], 200)

    def test_control_routes_answer_in_test_mode(self):
        service = self.start(test_mode=True)
        self.assertEqual(request(service.port, "POST", "/s/t/__test/config", self.ROUTES[0][2])[2],
                         b"configured\n")
        player = Player(service.port, "e@x", "E", "p", prefix="/s/t")
        self.assertTrue(player.log_in())
        self.assertIn(b"sublogin", request(service.port, "GET", "/s/t/__test/requests")[2])
        # Spaces are apart.
        self.assertFalse(Player(service.port, "e@x", "E", "p").log_in())


class KillTest(ServiceCase):
    def test_a_kill_during_uploads_loses_nothing_that_was_answered(self):
        service = self.start()
        players = [self.player(service, name) for name in ("Ann", "Bo", "Cy", "Di")]
        answered = []
        lock = threading.Lock()
        enough = threading.Event()

        def uploader(player, n):
            # Ends at the first failure: the kill.
            for round_ in range(200):
                level = LEVEL + b"round %d of %d" % (round_, n)
                try:
                    level_id = player.upload("Level %d-%d" % (n, round_), level, THUMBNAIL)
                except OSError:
                    return
                if not level_id:
                    return
                with lock:
                    answered.append((player, level_id, level))
                    if len(answered) >= 24:
                        enough.set()
        threads = [threading.Thread(target=uploader, args=(player, n)) for n, player in enumerate(players)]
        for thread in threads:
            thread.start()
        self.assertTrue(enough.wait(timeout=4 * servicetest.REQUEST_SECONDS))
        service.kill()
        for thread in threads:
            thread.join(timeout=2 * servicetest.REQUEST_SECONDS)
        self.assertFalse(any(thread.is_alive() for thread in threads))

        service = self.start()
        for player, level_id, level in answered:
            player.port = service.port
            self.assertEqual(player.download(level_id), (200, level), level_id)
        with sqlite3.connect(os.path.join(self.folder.path, "service.sqlite3")) as db:
            self.assertEqual(db.execute("PRAGMA integrity_check").fetchone(), ("ok",))
            named = {name for row in db.execute("SELECT file, thumbnail FROM levels") for name in row if name}
        # Files of uploads cut short by the kill were swept at the start.
        self.assertEqual(set(os.listdir(os.path.join(self.folder.path, "levels"))), named)


if __name__ == "__main__":
    unittest.main()
