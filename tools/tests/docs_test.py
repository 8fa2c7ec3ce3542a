"""The README and the pages under docs/ as a newcomer reads them: every
relative link leads to a file that exists (and to a heading of it, when it
names one), and the README stays a short first page."""
import os
import re
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
README_MAX_LINES = 150

# [text](target), target without blanks; images too.
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
FENCE = re.compile(r"^\s*```")


def pages():
    found = [os.path.join(ROOT, "README.md")]
    docs = os.path.join(ROOT, "docs")
    for folder, _, files in os.walk(docs):
        found += [os.path.join(folder, name) for name in sorted(files) if name.endswith(".md")]
    return found


def prose_lines(path):
    """The lines outside code blocks: a link shown as code is no link."""
    inside = False
    with open(path, encoding="utf-8") as page:
        for number, line in enumerate(page, 1):
            if FENCE.match(line):
                inside = not inside
            elif not inside:
                yield number, re.sub(r"`[^`]*`", "", line)


def anchor(heading):
    """The anchor a Markdown renderer gives a heading."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(path):
    return {anchor(line.lstrip("#")) for _, line in prose_lines(path) if line.startswith("#")}


def dead_links(path):
    """(line, target, why) of every relative link of the page that leads nowhere."""
    dead = []
    for number, line in prose_lines(path):
        for target in LINK.findall(line):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue  # http:, https:, mailto:: not ours to check
            file_part, _, fragment = target.partition("#")
            linked = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
            if not os.path.exists(linked):
                dead.append((number, target, "no such file"))
            elif fragment and linked.endswith(".md") and fragment not in anchors(linked):
                dead.append((number, target, "no such heading"))
    return dead


class DocsTest(unittest.TestCase):
    def test_every_relative_link_leads_to_a_file_that_exists(self):
        checked = pages()
        self.assertGreater(len(checked), 1, "no pages under docs/")
        for path in checked:
            with self.subTest(page=os.path.relpath(path, ROOT)):
                self.assertEqual(dead_links(path), [])

    def test_every_page_under_docs_is_linked_from_the_readme(self):
        readme = os.path.join(ROOT, "README.md")
        linked = set()
        for _, line in prose_lines(readme):
            for target in LINK.findall(line):
                linked.add(os.path.normpath(os.path.join(ROOT, target.partition("#")[0])))
        for path in pages()[1:]:
            with self.subTest(page=os.path.relpath(path, ROOT)):
                self.assertIn(os.path.normpath(path), linked)

    def test_the_readme_is_short(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as page:
            lines = page.read().splitlines()
        self.assertLessEqual(len(lines), README_MAX_LINES,
                             "the README is a first page: reference goes under docs/")

    def test_the_link_check_sees_a_dead_link(self):
        # The checker itself, on a page of its own: a dead file, a dead
        # heading, and live links beside them.
        with tempfile.TemporaryDirectory() as folder:
            page = os.path.join(folder, "page.md")
            with open(os.path.join(folder, "other.md"), "w", encoding="utf-8") as other:
                other.write("# Other\n\n## A heading, here\n")
            with open(page, "w", encoding="utf-8") as out:
                out.write("# Page\n\n[gone](gone.md) [ok](other.md#a-heading-here)\n"
                          "[bad](other.md#nowhere) [web](https://example.org/x) [self](#page)\n"
                          "```\n[in code](gone2.md)\n```\n`[as code](gone3.md)`\n")
            self.assertEqual([target for _, target, _ in dead_links(page)], ["gone.md", "other.md#nowhere"])


if __name__ == "__main__":
    unittest.main()
