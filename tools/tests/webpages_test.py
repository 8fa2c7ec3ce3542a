"""The pages the game opens in the player's browser ("Levels online" and a
level's view.php), as a browser shows them: Debian's chromium, headless,
with a screenshot held against a reference of ours, and the page's own
links followed to the level files and thumbnails.

QUILLO_UPDATE_REFERENCE=1 writes the references from what is seen."""
import html.parser
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import zlib

import servicetest
from servicetest import DataFolder, Player, ServiceProcess, request, shipped

REFERENCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference")
BROWSER_SECONDS = 90
# Text is drawn by the machine's fonts: a pixel may be off by this much, and
# this share of the pixels by more.
PIXEL_TOLERANCE = 16
DIFFERING_SHARE = 0.01
LEVELS = (("first_roll", "First roll", "A gentle start"),
          ("grand_tour", "Grand tour", "Up the hill & <back>"),
          ("mind_the_gap", "Mind <the> gap & \"more\"", ""))


def decode_png(data):
    """(width, height, RGBA rows) of an 8-bit RGB or RGBA PNG, not interlaced."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, header = 8, [], None
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunk = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat.append(chunk)
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("PNG kind %d/%d/%d not read here" % (depth, colour, interlace))
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(row) if channels == 4 else
                    b"".join(bytes(row[i:i + 3]) + b"\xff" for i in range(0, stride, 3)))
        previous = row
    return width, height, rows


def differing_share(seen, expected):
    """The share of pixels off by more than the tolerance, or None for another size."""
    if seen[:2] != expected[:2]:
        return None
    width, height = seen[:2]
    off = 0
    for a, b in zip(seen[2], expected[2]):
        for x in range(0, 4 * width, 4):
            if max(abs(a[x] - b[x]), abs(a[x + 1] - b[x + 1]), abs(a[x + 2] - b[x + 2])) > PIXEL_TOLERANCE:
                off += 1
    return off / float(width * height)


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links, self.images, self.codes, self.text = [], [], [], []
        self.in_code = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "a":
            self.links.append(attrs.get("href", ""))
        elif tag == "img":
            self.images.append(attrs.get("src", ""))
        elif tag == "code":
            self.in_code = True

    def handle_endtag(self, tag):
        if tag == "code":
            self.in_code = False

    def handle_data(self, data):
        self.text.append(data)
        if self.in_code:
            self.codes.append(data)


def parsed(body):
    page = Links()
    page.feed(body.decode("utf-8"))
    return page


class PagesTest(unittest.TestCase):
    def setUp(self):
        self.folder = DataFolder()
        self.browser_home = tempfile.mkdtemp(prefix="quillo_chromium_")
        self.service = ServiceProcess(self.folder.path).start()
        self.levels = {}
        ann = Player(self.service.port, "ann@example.org", "Ann", "secret")
        bo = Player(self.service.port, "bo@example.org", "Bo & Co", "secret")
        for player in (ann, bo):
            self.assertTrue(player.join() and player.log_in())
        for n, (file_name, name, description) in enumerate(LEVELS):
            player = (ann, bo)[n % 2]
            level = shipped("data/levels/%s.png" % file_name)
            thumbnail = shipped("cache/%s_small_thumb.png" % file_name)
            level_id = player.upload(name, level, thumbnail, description, "easy" if n == 0 else "")
            self.assertTrue(level_id)
            self.levels[level_id] = (name, player.user, level, thumbnail)

    def tearDown(self):
        self.service.kill()
        self.folder.remove()
        shutil.rmtree(self.browser_home, ignore_errors=True)

    def screenshot(self, path, name):
        """The page at path as chromium draws it, at 800 x 600."""
        out = os.path.join(self.browser_home, name)
        command = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--user-data-dir=" + os.path.join(self.browser_home, "profile"), "--hide-scrollbars",
                   "--force-device-scale-factor=1", "--window-size=800,600", "--screenshot=" + out]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        command.append(self.service.base() + path)
        self.assertIsNotNone(shutil.which("chromium"), "chromium is missing (tools/install-deps installs it)")
        result = subprocess.run(command, capture_output=True, timeout=BROWSER_SECONDS)
        self.assertTrue(os.path.isfile(out), result.stderr.decode("utf-8", "replace")[-2000:])
        with open(out, "rb") as f:
            return f.read()

    def looks_like_reference(self, shot, name):
        reference = os.path.join(REFERENCES, name)
        if os.environ.get("QUILLO_UPDATE_REFERENCE") == "1":
            os.makedirs(REFERENCES, exist_ok=True)
            with open(reference, "wb") as f:
                f.write(shot)
            print("reference written: " + reference)
            return
        self.assertTrue(os.path.isfile(reference), "no reference %s (QUILLO_UPDATE_REFERENCE=1 makes it)" % reference)
        with open(reference, "rb") as f:
            share = differing_share(decode_png(shot), decode_png(f.read()))
        if share is None or share > DIFFERING_SHARE:
            kept = os.path.abspath("webpages_" + name)
            with open(kept, "wb") as f:
                f.write(shot)
            self.fail("%s differs from %s (%s of the pixels); the page seen: %s" % (
                name, reference, "another size" if share is None else "%.2f %%" % (100 * share), kept))

    def test_levels_online_lists_every_shared_level_with_its_id_and_download(self):
        status, headers, body = request(self.service.port, "GET", "/")
        self.assertEqual((status, headers["Content-Type"]), (200, "text/html; charset=utf-8"))
        page = parsed(body)
        text = "".join(page.text)
        self.assertEqual(sorted(page.codes), sorted(self.levels))
        for level_id, (name, author, level, thumbnail) in self.levels.items():
            self.assertIn(name, text)
            self.assertIn("by " + author, text)
            # The page's own links lead to the level and its thumbnail.
            self.assertIn("thumb.php?id=" + level_id, page.images)
            self.assertEqual(request(self.service.port, "GET", "/thumb.php?id=" + level_id)[2], thumbnail)
            self.assertIn("level.php?id=" + level_id, page.links)
            self.assertEqual(request(self.service.port, "GET", "/level.php?id=" + level_id)[2], level)
            self.assertIn("view.php?id=" + level_id, page.links)
        # Names are text, never markup.
        self.assertNotIn(b"<the>", body)
        self.looks_like_reference(self.screenshot("", "levels_online.png"), "levels_online.png")

    def test_a_level_page_shows_the_level_its_author_and_the_id_to_type(self):
        level_id = [key for key, value in self.levels.items() if value[0].startswith("Grand")][0]
        status, _, body = request(self.service.port, "GET", "/view.php?id=" + level_id)
        self.assertEqual(status, 200)
        page = parsed(body)
        text = "".join(page.text)
        self.assertIn("Grand tour", text)
        self.assertIn("Up the hill & <back>", text)
        self.assertIn("by Bo & Co", text)
        self.assertEqual(page.codes, [level_id])
        self.assertIn("level.php?id=" + level_id, page.links)
        self.assertEqual(request(self.service.port, "GET", "/view.php?id=L999")[0], 404)
        self.looks_like_reference(self.screenshot("view.php?id=" + level_id, "level_page.png"), "level_page.png")

    def test_a_long_list_comes_in_pages_of_bounded_size(self):
        player = Player(self.service.port, "cy@example.org", "Cy", "secret")
        self.assertTrue(player.join() and player.log_in())
        level, thumbnail = shipped("data/levels/first_roll.png"), shipped("cache/first_roll_small_thumb.png")
        for n in range(32):
            self.assertTrue(player.upload("Copy %d" % n, level, thumbnail))
        first = parsed(request(self.service.port, "GET", "/index.php")[2])
        second = parsed(request(self.service.port, "GET", "/index.php?page=2")[2])
        self.assertEqual(len(first.codes), 30)
        self.assertIn("index.php?page=2", first.links)
        self.assertEqual(len(second.codes), 5)
        self.assertIn("index.php?page=1", second.links)
        self.assertEqual(set(first.codes) | set(second.codes), set(first.codes + second.codes))
        self.assertTrue(set(self.levels) <= set(second.codes))


if __name__ == "__main__":
    unittest.main()
