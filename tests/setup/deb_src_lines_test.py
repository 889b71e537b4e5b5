"""tools/deb-src-lines.sh turns a machine's deb entries into deb-src ones; apt itself reads
the result back here (indextargets, no network), so what is checked is what apt would fetch."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT, APT_GET = sys.argv[1], sys.argv[2]

ONE_LINE = """\
# the machine's own archive, and a local cache of another
deb file:/srv/mirror/debian bookworm main contrib # a remark
deb [ arch=amd64 signed-by=/usr/share/keyrings/a.gpg ] file:/srv/cache/debian bookworm-updates main
#deb file:/srv/disabled/debian bookworm main
deb-src file:/srv/sources/debian bookworm main
deb file:/srv/third-party/apt stable main
deb file:/srv/next/debian trixie main
"""

DEB822 = """\
# two copies of one archive, a key given inline
Types: deb
URIs: file:/srv/m1/debian file:/srv/m2/debian
Suites: bookworm bookworm-backports sid
Components: main
Architectures: amd64
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBF
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb
URIs: file:/srv/off/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb
URIs: file:/srv/third-party/node
Suites: nodistro
Components: main
"""


def sources_uris(derived):
    """The Sources indexes apt would fetch for these lines."""
    with tempfile.TemporaryDirectory() as d:
        parts = os.path.join(d, "parts")
        lists = os.path.join(d, "lists")
        os.mkdir(parts)
        os.mkdir(lists)
        with open(os.path.join(parts, "derived.sources"), "w") as f:
            f.write(derived)
        out = subprocess.run(
            [APT_GET, "-o", "Dir::Etc::SourceList=/dev/null", "-o", f"Dir::Etc::SourceParts={parts}",
             "-o", f"Dir::State::Lists={lists}", "indextargets", "--no-release-info",
             "--format", "$(CREATED_BY) $(URI)"],
            check=True, capture_output=True, text=True).stdout
    return sorted(line.split(" ", 1)[1] for line in out.splitlines() if line.startswith("Sources "))


def derive(files):
    with tempfile.TemporaryDirectory() as d:
        paths = []
        for name, text in files.items():
            paths.append(os.path.join(d, name))
            with open(paths[-1], "w") as f:
                f.write(text)
        return subprocess.run(["bash", SCRIPT, "bookworm", *paths],
                              check=True, capture_output=True, text=True).stdout


def index(site, suite, component="main"):
    return f"{site}/dists/{suite}/{component}/source/Sources"


class DebSrcLines(unittest.TestCase):
    def test_one_line_entries_of_the_release_keep_their_address_and_options(self):
        derived = derive({"sources.list": ONE_LINE})
        self.assertEqual(sources_uris(derived), sorted([
            index("file:/srv/mirror/debian", "bookworm", "contrib"),
            index("file:/srv/mirror/debian", "bookworm"),
            index("file:/srv/cache/debian", "bookworm-updates"),
        ]))
        self.assertIn("Signed-By: /usr/share/keyrings/a.gpg", derived)
        self.assertNotIn("amd64", derived)

    def test_deb822_stanzas_keep_every_mirror_and_an_inline_key(self):
        derived = derive({"debian.sources": DEB822})
        self.assertEqual(sources_uris(derived), sorted(
            index(site, suite) for site in ("file:/srv/m1/debian", "file:/srv/m2/debian")
            for suite in ("bookworm", "bookworm-backports")))
        self.assertIn(" mQINBF\n", derived)

    def test_nothing_of_the_release_gives_nothing(self):
        self.assertEqual(derive({"other.list": "deb file:/srv/next/debian trixie main\n",
                                 "none.sources": ""}), "")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
