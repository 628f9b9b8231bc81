#!/usr/bin/env python3
"""wurlo-cli --serve run as a process over an index of a small generated
tree (an assembly with components in two versions, a model whose values
are hostile markup and bidi controls): the API against the command line's
answers, bad requests, the access token, stop signals, broken and slow
clients, an index replaced or removed while serving, many clients while a
scan writes (a benchmark that prints p50/p99), and the page in a real
browser (tests/web/browser, skipped when its packages are not installed).

Usage: web_test.py WURLO_CLI [TEST_NAME...]   or   web_test.py --list
"""

import http.client
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
import urllib.parse
import zipfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from cli_harness import REPO, CliTestCase, main  # noqa: E402
import typed_model_files as models  # noqa: E402

BROWSER_DIR = Path(__file__).resolve().parent / "browser"
HOUR_AGO = time.time() - 3600

HOSTILE = {
    "SKRIPT": "<script>window.__wurloHacked=1</script>",
    "BILD": '"><img src=x onerror="window.__wurloHacked=2">',
    "LINK": "javascript:window.__wurloHacked=3",
    "RICHTUNG": "abc\u202edcba\u2066x\u2069",
}

# relative path -> (string values, components)
TREE = {
    "teile/welle.prt.1": ([("BENENNUNG", "Welle alt"), ("MATERIAL", "C45")], []),
    "teile/welle.prt.2": ([("BENENNUNG", "Antriebswelle"), ("MATERIAL", "42CrMo4")], []),
    "teile/lager.prt.1": ([("BENENNUNG", "Kugellager 6206"), ("MATERIAL", "100Cr6")], []),
    "teile/deckel.prt.3": ([("BENENNUNG", "Deckel"), ("MATERIAL", "GG-25")], []),
    "teile/boese.prt.1": (list(HOSTILE.items()) + [("BENENNUNG", "Boese Werte")], []),
    "getriebe.asm.2": ([("BENENNUNG", "Getriebe")], ["WELLE", "LAGER", "LAGER", "DECKEL", "BOESE"]),
    "anlage.asm.1": ([("BENENNUNG", "Anlage")], ["GETRIEBE", "DECKEL"]),
}


def write_tree(root, tree=TREE, when=HOUR_AGO):
    for relative, (strings, components) in tree.items():
        path = root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(models.model_file(strings, components, encoding="utf-8"))
        os.utime(path, (when, when))


def xlsx_sheets(data):
    """The workbook's sheets and shared strings, the parts that hold its cells."""
    import io
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return {name: z.read(name) for name in z.namelist()
                if name.startswith("xl/worksheets/") or name == "xl/sharedStrings.xml"}


class Server:
    """One wurlo-cli --serve process on a free port of 127.0.0.1."""

    def __init__(self, case, db, *extra, listen="127.0.0.1:0"):
        argv = case.runner + [case.cli, "--serve", str(db), "--listen", listen, *extra]
        scratch = case.tmp / "scratch"
        scratch.mkdir(exist_ok=True)
        # Windows takes its temporary folder from TEMP, which Wine sets to
        # its own; TMPDIR would move Wine's server instead.
        extra_env = {} if case.windows else {"TMPDIR": str(scratch)}
        self.process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env=case.environment(extra_env), cwd=case.tmp)
        self.lines = []
        first = self.process.stderr.readline().decode()
        self.lines.append(first)
        if "serving" not in first:
            self.process.wait(timeout=10)
            raise AssertionError("the server did not start: " + first + self.process.stderr.read().decode())
        self.port = int(first.rsplit(":", 1)[1].split("/")[0])
        self.stderr_thread = threading.Thread(target=self._read_stderr, daemon=True)
        self.stderr_thread.start()

    def _read_stderr(self):
        for line in self.process.stderr:
            self.lines.append(line.decode())

    def get(self, path, headers=None, method="GET"):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            connection.request(method, path, headers=headers or {})
            response = connection.getresponse()
            return response.status, dict(response.getheaders()), response.read()
        finally:
            connection.close()

    def json(self, path, expected=200):
        status, _, body = self.get(path)
        if status != expected:
            raise AssertionError(f"{path}: {status} {body[:300]!r}")
        return json.loads(body)

    def raw(self, data, read=True, timeout=10):
        """Sends bytes on a fresh connection; returns what came back before the server closed it."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=timeout) as s:
            s.sendall(data)
            if not read:
                return b""
            got = b""
            try:
                while True:
                    chunk = s.recv(65536)
                    if not chunk:
                        break
                    got += chunk
            except (socket.timeout, ConnectionResetError):
                pass
            return got

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
        code = self.process.wait(timeout=20)
        self.stderr_thread.join(timeout=5)
        return code

    def stderr(self):
        return "".join(self.lines)


def query(path, **params):
    return path + "?" + urllib.parse.urlencode(params, doseq=True)


class WebCase(CliTestCase):
    temp_prefix = "wurlo-web-test-"

    def setUp(self):
        super().setUp()
        self.tree = self.tmp / "tree"
        self.db = self.tmp / "vault.db"
        write_tree(self.tree)
        code, _, err = self.run_cli("--index", self.db, "--batch", self.tree)
        self.assertEqual(code, 0, err)
        self.servers = []

    def tearDown(self):
        for s in self.servers:
            s.stop(signal.SIGKILL)
        super().tearDown()

    def serve(self, *extra, db=None, listen="127.0.0.1:0"):
        server = Server(self, db or self.db, *extra, listen=listen)
        self.servers.append(server)
        return server

    def real_index(self, copies):
        """An index of copies of real model files: `copies` maps a file of the
        real skateboard folder (or a path below the real-data folder) to its
        name in the vault. Skips without real data."""
        realdata = Path(os.environ.get("WURLO_REALDATA", Path(__file__).resolve().parents[3] / "shared" / "realdata"))
        folder = realdata / "ashe848__CAD-skateboard"
        sources = {(folder / source if "/" not in source else realdata / source): name
                   for source, name in copies.items()}
        if not all(source.is_file() for source in sources):
            self.skipTest("no real data")
        vault = self.tmp / "real"
        vault.mkdir()
        for source, name in sources.items():
            shutil.copyfile(source, vault / name)
        db = self.tmp / "real.db"
        code, _, err = self.run_cli("--index", db, "--batch", vault)
        self.assertEqual(code, 0, err)
        return vault, db

    def cli_json(self, *args):
        code, out, err = self.run_cli("--index", self.db, *args, "--json")
        self.assertEqual(code, 0, err)
        return self.json_lines(out)

    def cli_bytes(self, *args, suffix):
        target = self.out / ("cli" + suffix)
        code, _, err = self.run_cli(*args, "--csv" if suffix == ".csv" else "--xlsx", target)
        self.assertEqual(code, 0, err)
        return target.read_bytes()

    def assert_alive(self, server):
        self.assertIsNone(server.process.poll(), server.stderr())
        self.assertEqual(server.json("/api/status")["files"], len(TREE))


class ApiCase(WebCase):
    def test_answers_are_the_command_lines(self):
        server = self.serve()
        # A value query: the page's rows are the command line's, one per file.
        page = server.json(query("/api/search", q="MATERIAL~c", p=["BENENNUNG", "MATERIAL"]))
        cli = self.cli_json("--query", "MATERIAL~c", "-p", "BENENNUNG", "-p", "MATERIAL")
        self.assertEqual(page["total"], len(cli))
        self.assertEqual(page["header"], ["Name", "Art", "Ordner", "Version", "BENENNUNG", "MATERIAL", "Bauteile"])
        self.assertEqual([r[4] for r in page["rows"]], [c["BENENNUNG"] for c in cli])
        self.assertEqual(page["rows"][0][:4], ["lager", "Teil", "teile", "1"])
        # Downloads are the command line's files, byte for byte (CSV) and cell for cell (workbook).
        for suffix in (".csv", ".xlsx"):
            with self.subTest(suffix=suffix):
                status, headers, body = server.get(query("/api/search" + suffix, q="MATERIAL~c", p=["BENENNUNG"]))
                self.assertEqual(status, 200)
                self.assertIn("attachment", headers["Content-Disposition"])
                cli_file = self.cli_bytes("--index", self.db, "--query", "MATERIAL~c", "-p", "BENENNUNG", suffix=suffix)
                if suffix == ".csv":
                    self.assertEqual(body, cli_file)
                else:
                    self.assertEqual(xlsx_sheets(body), xlsx_sheets(cli_file))
        # Full text, where-used, changes.
        self.assertEqual(server.json(query("/api/search", q="kugellager"))["rows"][0][4:], ["BENENNUNG", "Kugellager 6206"])
        used = server.json(query("/api/where-used", name="deckel"))
        self.assertEqual([r[1] for r in used["rows"]],
                         [c["Baugruppe"] for c in self.cli_json("--where-used", "deckel")])
        self.assertEqual(used["links"][0][1], "anlage")
        changes = server.json("/api/changes")
        self.assertEqual(changes["total"], len(self.cli_json("--changes")))
        # The bill is --bom's on the newest file of the model, every folder of the vault searched.
        # The command line given the paths as the index holds them (on Windows with the drive).
        top = self.absolute(self.tree / "getriebe.asm.2")
        for flat in ("0", "1"):
            with self.subTest(flat=flat):
                extra = ["--search-path", self.absolute(self.tree), "--search-path", self.absolute(self.tree / "teile")]
                extra += ["--flat"] if flat == "1" else []
                _, _, body = server.get(query("/api/bill.csv", name="GETRIEBE", flat=flat))
                self.assertEqual(body, self.cli_bytes("--bom", top, *extra, suffix=".csv"))
        # The model page: the newest version, its parameters and components.
        model = server.json(query("/api/model", name="Welle"))
        self.assertEqual(model["file"]["path"], "teile/welle.prt.2")
        self.assertEqual([v["version"] for v in model["versions"]], [2, 1])
        self.assertEqual([(p["name"], p["value"]) for p in model["parameters"]],
                         [("BENENNUNG", "Antriebswelle"), ("MATERIAL", "42CrMo4")])
        old = server.json(query("/api/model", name="welle", file=model["versions"][1]["id"]))
        self.assertEqual(old["parameters"][0]["value"], "Welle alt")
        assembly = server.json(query("/api/model", name="getriebe"))
        self.assertEqual([(c["key"], c["quantity"]) for c in assembly["components"]],
                         [("welle", 1), ("lager", 2), ("deckel", 1), ("boese", 1)])
        status = server.json("/api/status")
        self.assertEqual(status["root"], self.absolute(self.tree))
        self.assertIsNotNone(status["lastScan"]["finished"])

    def test_sorting_and_paging_cover_every_row_once(self):
        server = self.serve()
        seen = []
        offset = 0
        while True:
            page = server.json(query("/api/search", q="BENENNUNG~e", sort="0", desc="1", limit="2", offset=str(offset)))
            seen += [r[0] for r in page["rows"]]
            offset += 2
            if offset >= page["total"]:
                break
        self.assertEqual(seen, sorted(seen, reverse=True))
        self.assertEqual(len(seen), page["total"])
        self.assertEqual(len(seen), len(TREE))

    def test_hostile_values_stay_text_in_json(self):
        server = self.serve()
        status, headers, body = server.get(query("/api/model", name="boese"))
        self.assertEqual(status, 200)
        self.assertNotIn(b"<", body)
        self.assertNotIn(b">", body)
        self.assertIn("script-src 'self'", headers["Content-Security-Policy"])
        self.assertEqual(headers["X-Content-Type-Options"], "nosniff")
        values = {p["name"]: p["value"] for p in json.loads(body)["parameters"]}
        for name, value in HOSTILE.items():
            self.assertEqual(values[name], value)

    def test_bad_requests_get_a_german_message(self):
        server = self.serve()
        cases = [
            ("no search text", "/api/search", 400, "Suchtext"),
            ("search text too long", query("/api/search", q="x" * 1001), 400, "zu lang"),
            ("limit not a number", query("/api/search", q="a", limit="zehn"), 400, "ganze Zahl"),
            ("limit too large", query("/api/search", q="a", limit="100000"), 400, "ganze Zahl"),
            ("sort column not there", query("/api/search", q="a", sort="99"), 400, "ganze Zahl"),
            ("parameter twice", "/api/search?q=a&q=b", 400, "mehrfach"),
            ("too many conditions", query("/api/search", q=";".join(["A=1"] * 17)), 400, "Bedingungen"),
            ("bad moment", query("/api/changes", since="gestern"), 400, "Zeit"),
            ("blank search text", query("/api/search", q="   "), 400, "Suchtext"),
            ("unknown model", query("/api/model", name="gibtsnicht"), 404, "nicht im Index"),
            ("unknown bill", query("/api/bill", name="gibtsnicht"), 404, "nicht im Index"),
            ("file of another model", query("/api/model", name="welle", file="999999"), 404, "gehört nicht"),
            ("unknown route", "/api/nichts", 404, "gibt es nicht"),
            ("unknown format", "/api/search.pdf?q=a", 404, "gibt es nicht"),
            ("a path outside", "/../../etc/passwd", 404, "gibt es nicht"),
            ("an encoded path outside", "/api/preview/..%2f..%2fetc%2fpasswd", 400, "Prüfwert"),
            ("a preview of no form", "/api/preview/0123abcd", 400, "Prüfwert"),
            ("a preview the index does not hold", "/api/preview/" + "0123abcd" * 2, 404, "keine Vorschau"),
        ]
        for name, path, status, text in cases:
            with self.subTest(name):
                got, headers, body = server.get(path)
                self.assertEqual(got, status, body)
                self.assertIn(text, json.loads(body)["fehler"])
        got, headers, body = server.get("/api/status", method="POST")
        self.assertEqual(got, 405)
        self.assertIn("nur Abfragen", json.loads(body)["fehler"])
        self.assert_alive(server)


    def test_random_requests_get_an_answer_of_their_kind(self):
        """Paths and parameters drawn at random (a fixed seed): every answer is
        JSON, 200 with a table or model, or an error with a German message."""
        import random
        rng = random.Random(27)
        server = self.serve()
        routes = ["search", "where-used", "bill", "changes", "check", "model", "status", "search.csv", "bill.xlsx",
                  "preview/" + "ab" * 8, "nichts", "", "../x", "model.csv"]
        names = ["q", "p", "name", "flat", "since", "offset", "limit", "sort", "desc", "file", "x"]
        values = ["", "welle", "GETRIEBE", "MATERIAL=C45", "A~", "=", "~", ";;", "1", "-1", "999999999999999999999",
                  "0", "%00", "\u202e", "<script>", "x" * 1200, "2026-13-45", "1e3", " ", "\"", "*", "NAME=1;B~2"]
        connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=30)
        for i in range(600):
            params = [(rng.choice(names), rng.choice(values)) for _ in range(rng.randint(0, 4))]
            path = "/api/" + rng.choice(routes) + ("?" + urllib.parse.urlencode(params) if params else "")
            connection.request("GET", path)
            response = connection.getresponse()
            body = response.read()
            with self.subTest(path=path[:200]):
                self.assertIn(response.status, (200, 400, 404), body[:200])
                if response.headers["Content-Type"].startswith("application/json"):
                    answer = json.loads(body)
                    if response.status != 200:
                        self.assertTrue(answer["fehler"])
                else:
                    self.assertEqual(response.status, 200)
        connection.close()
        self.assert_alive(server)


# An assembly of the real skateboard with its components: two bearings
# (STEEL) and a wheel without a material.
WHEEL = {"asm0006wheel.asm.5": "asm0006wheel.asm.5", "bearing.prt.9": "bearing.prt.9",
         "wheel.prt.13": "wheel.prt.13"}


class PreviewCase(WebCase):
    def test_a_model_page_gives_its_facts_and_its_preview_under_its_hash(self):
        _, db = self.real_index({"bearing.prt.9": "bearing.prt.9"})
        server = self.serve(db=db)
        model = server.json(query("/api/model", name="bearing"))
        self.assertEqual(model["material"], "STEEL")
        self.assertEqual(model["units"], "millimeter Newton Second (mmNs)")
        self.assertAlmostEqual(model["mass"]["volume"], 3242.1236, places=3)
        self.assertFalse(model["mass"]["defaultDensity"])
        status, headers, body = server.get("/api/preview/" + model["preview"])
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Type"], "image/jpeg")
        self.assertEqual((body[:2], body[-2:]), (b"\xff\xd8", b"\xff\xd9"))
        self.assertEqual(headers["Cache-Control"], "public, max-age=31536000, immutable")
        status, _, body = server.get("/api/preview/" + model["preview"], headers={"If-None-Match": headers["ETag"]})
        self.assertEqual((status, body), (304, b""))
        self.assertIsNone(model["changes"])

    def test_search_rows_carry_their_previews_served_from_the_index_alone(self):
        vault, db = self.real_index({"bearing.prt.9": "bearing.prt.9",
                                     "Xoin-Yang__Creo-Files/inlbs_part_solid.prt": "inlbs_part_solid.prt"})
        server = self.serve(db=db)
        code, _, _ = self.run_cli("--thumbnail", self.tmp / "bilder", vault / "bearing.prt.9")
        self.assertEqual(code, 0)
        picture = (self.tmp / "bilder" / "bearing.prt.9.jpg").read_bytes()
        for path in vault.iterdir():
            path.unlink()  # the index alone answers
        page = server.json(query("/api/search", q="MODELED_BY=", sort="0", desc="1"))
        self.assertEqual([row[0] for row in page["rows"]], ["inlbs_part_solid", "bearing"])
        self.assertIsNone(page["previews"][0])
        status, _, body = server.get("/api/preview/" + page["previews"][1])
        self.assertEqual((status, body), (200, picture))
        model = server.json(query("/api/model", name="bearing"))
        self.assertEqual(model["preview"], page["previews"][1])
        self.assertEqual(model["material"], "STEEL")
        # A page of the answer carries the previews of its own rows.
        second = server.json(query("/api/search", q="MODELED_BY=", sort="0", desc="1", offset="1", limit="1"))
        self.assertEqual(second["previews"], [page["previews"][1]])

    def test_a_bill_gives_its_total_mass_as_the_command_line_does(self):
        vault, db = self.real_index(WHEEL)
        server = self.serve(db=db)
        for flat in ("0", "1"):
            with self.subTest(flat=flat):
                bill = server.json(query("/api/bill", name="asm0006wheel", flat=flat))
                code, out, err = self.run_cli("--bom", vault / "asm0006wheel.asm.5",
                                              *(["--flat"] if flat == "1" else []))
                self.assertEqual(code, 0, err)
                # "total mass: M (units); not exact: ..." ends the command line's bill.
                line = out.decode().splitlines()[-1]
                self.assertTrue(line.startswith("total mass: "), line)
                self.assertEqual(bill["massTotal"]["mass"], float(line.split()[2]))
                self.assertEqual(bill["massTotal"]["units"], "millimeter Newton Second (mmNs)")
                # The wheel keeps the default density and has no material.
                total = bill["massTotal"]
                self.assertEqual((total["defaultDensity"], total["withoutMaterial"], total["exact"]), (1, 1, False))
                self.assertIn("nicht genau", bill["massTotalText"])
                self.assertGreater(bill["massTotal"]["mass"], 75896)
                self.assertTrue(bill["massTotalText"].startswith("Gesamtmasse: "), bill["massTotalText"])

    def test_a_version_shows_its_changes_against_the_one_before(self):
        vault, db = self.real_index({"bearing.prt.9": "lager.prt.1", "bearing_mir.prt.1": "lager.prt.2"})
        server = self.serve(db=db)
        newest = server.json(query("/api/model", name="lager"))
        self.assertEqual(self.local(newest["previous"]["path"]).name, "lager.prt.1")
        self.assertTrue(newest["previous"]["preview"])
        # The same answer as the command line's comparison of the two files.
        code, out, _ = self.run_cli("--compare", vault / "lager.prt.1", vault / "lager.prt.2", "--json")
        self.assertEqual(code, 1)
        expected = self.json_lines(out)[0]
        for key in ("parameters", "components", "facts"):
            self.assertEqual(newest["changes"][key], expected[key])
        oldest = server.json(query("/api/model", name="lager", file=newest["previous"]["id"]))
        self.assertIsNone(oldest["changes"])


RULES = """error MATERIAL one-of C45, 42CrMo4, 100Cr6 -- Werkstoff der Liste
[assembly]
error model.components found
warning BENENNUNG matches "^[A-Z][a-z]+$"
"""


class CheckCase(WebCase):
    def test_the_findings_page_is_the_command_lines_check_of_the_index(self):
        rules = self.tmp / "regeln.txt"
        rules.write_text(RULES, encoding="utf-8")
        server = self.serve("--check", rules)
        code, out, err = self.run_cli("--check", rules, "--index", self.db, "--csv", "-")
        self.assertEqual(code, 1, err)
        _, csv_headers, csv = server.get("/api/check.csv")
        self.assertEqual(csv, out)
        self.assertIn("pruefung.csv", csv_headers["Content-Disposition"])
        page = server.json(query("/api/check", sort="6"))
        code, out, _ = self.run_cli("--check", rules, "--index", self.db, "--json")
        expected = self.json_lines(out)
        self.assertEqual(page["total"], len(expected))
        self.assertEqual(page["header"], ["Datei", "Zeile", "Regel", "Parameter", "Gefunden", "Verlangt", "Schwere",
                                          "Meldung"])
        self.assertEqual(sorted((r[0], int(r[1]), r[4]) for r in page["rows"]),
                         sorted((f["file"], f["line"], f["found"]) for f in expected))
        # Each finding links to its model's page.
        self.assertTrue(all(links[0] for links in page["links"]))

    def test_without_rules_the_page_says_so_and_bad_rules_stop_the_start(self):
        server = self.serve()
        answer = server.json("/api/check", expected=404)
        self.assertIn("ohne Regeldatei", answer["fehler"])
        rules = self.tmp / "kaputt.txt"
        rules.write_text("error MATERIAL gleich x\n", encoding="utf-8")
        code, _, err = self.run_cli("--serve", self.db, "--listen", "127.0.0.1:0", "--check", rules)
        self.assertEqual(code, 2)
        self.assertIn(b"kaputt.txt", err)


class AccessCase(WebCase):
    def test_token_is_needed_for_every_request(self):
        token = "geheim-0123456789abcdef"
        (self.tmp / "token").write_text(token + "\n")
        server = self.serve("--token-file", self.tmp / "token")
        for path in ("/", "/wurlo.js", "/api/status"):
            with self.subTest(path):
                status, _, body = server.get(path)
                self.assertEqual(status, 401)
                self.assertIn("Anmeldung", json.loads(body)["fehler"])
        self.assertEqual(server.get("/api/status", {"Authorization": "Bearer " + token})[0], 200)
        self.assertEqual(server.get("/api/status", {"Authorization": "Bearer " + token + "x"})[0], 401)
        status, headers, _ = server.get("/?token=" + token)
        self.assertEqual(status, 303)
        self.assertEqual(headers["Location"], "/")
        cookie = headers["Set-Cookie"].split(";")[0]
        self.assertIn("HttpOnly", headers["Set-Cookie"])
        self.assertEqual(server.get("/api/status", {"Cookie": "a=b; " + cookie})[0], 200)
        self.assertEqual(server.get("/?token=falsch-0123456789abcdef")[0], 401)

    def test_a_weak_token_file_is_refused(self):
        (self.tmp / "token").write_text("kurz\n")
        code, _, err = self.run_cli("--serve", self.db, "--token-file", self.tmp / "token")
        self.assertEqual(code, 1)
        self.assertIn(b"16 to 1024 characters", err)

    def test_listen_addresses(self):
        rows = [("not an address", "localhost", 2, b"ADDRESS:PORT"),
                ("port too large", "127.0.0.1:70000", 2, b"ADDRESS:PORT"),
                ("IPv6 without brackets", "::1:8080", 2, b"ADDRESS:PORT")]
        for name, listen, code, text in rows:
            with self.subTest(name):
                got, _, err = self.run_cli("--serve", self.db, "--listen", listen)
                self.assertEqual(got, code)
                self.assertIn(text, err)
        server = self.serve()
        got, _, err = self.run_cli("--serve", self.db, "--listen", f"127.0.0.1:{server.port}")
        self.assertEqual(got, 1)
        self.assertIn(b"cannot listen", err)
        wide = self.serve(listen="0.0.0.0:0")
        time.sleep(0.3)
        self.assertIn("reachable from other machines", wide.stderr())
        got, _, err = self.run_cli("--serve", self.tmp / "gibtsnicht.db")
        self.assertEqual(got, 1)
        self.assertIn(b"no index", err)
        got, _, err = self.run_cli("--serve", self.db, "--json")
        self.assertEqual(got, 2)

    def test_stop_signals_end_the_server_cleanly(self):
        # Under Wine the interrupt is the console's Ctrl+C; Windows has no
        # terminate signal (docs/WINDOWS.md).
        stops = [(signal.SIGINT, 130)] + ([] if self.windows else [(signal.SIGTERM, 143)])
        for sig, code in stops:
            with self.subTest(sig=sig):
                server = self.serve()
                # A keep-alive connection in hand does not hold the end up.
                held = http.client.HTTPConnection("127.0.0.1", server.port, timeout=10)
                held.request("GET", "/api/status")
                held.getresponse().read()
                started = time.monotonic()
                self.assertEqual(server.stop(sig), code)
                self.assertLess(time.monotonic() - started, 15)
                self.assertIn("the server has stopped", server.stderr())
                held.close()
        # The scratch folder of the workbooks went with it (where the test
        # can choose the temporary folder).
        if not self.windows:
            self.assertEqual(list((self.tmp / "scratch").iterdir()), [])


class RobustnessCase(WebCase):
    def test_malformed_http(self):
        server = self.serve()
        # A request line that is none: 400 in German, or the connection closed.
        for name, data in [("empty lines", b"\r\n\r\n"), ("garbage", b"\x00\xff\xfe junk\r\n\r\n"),
                           ("no version", b"GET /api/status\r\n\r\n"), ("no path", b"GET HTTP/1.1\r\n\r\n")]:
            with self.subTest(name):
                got = server.raw(data)
                self.assertTrue(got == b"" or got.startswith(b"HTTP/1.1 400"), got[:200])
                if got:
                    self.assertIn("fehlerhaft", json.loads(got.split(b"\r\n\r\n", 1)[1])["fehler"])
        # Broken headers of a GET, whose body the server never reads: answered as GETs.
        for name, data in [("header without colon", b"Host 127.0.0.1\r\n"), ("negative length", b"Content-Length: -5\r\n"),
                           ("broken chunks", b"Transfer-Encoding: chunked\r\n")]:
            with self.subTest(name):
                got = server.raw(b"GET /api/status HTTP/1.1\r\nConnection: close\r\n" + data + b"\r\nzz\r\n")
                self.assertTrue(got.startswith(b"HTTP/1.1 200"), got[:200])
        # A gigabyte announced: refused without waiting for it.
        started = time.monotonic()
        got = server.raw(b"POST /api/status HTTP/1.1\r\nConnection: close\r\nContent-Length: 999999999\r\n\r\n")
        self.assertTrue(got.split(b" ")[1] in (b"405", b"413"), got[:200])
        self.assertLess(time.monotonic() - started, 4)
        self.assert_alive(server)

    def test_huge_headers(self):
        server = self.serve()
        got = server.raw(b"GET /api/status HTTP/1.1\r\nX-Big: " + b"a" * 100_000 + b"\r\n\r\n")
        self.assertTrue(got == b"" or got.startswith(b"HTTP/1.1 400"), got[:200])
        got = server.raw(b"GET /" + b"a" * 20_000 + b" HTTP/1.1\r\n\r\n")
        self.assertTrue(got == b"" or got.split(b" ")[1] in (b"400", b"414"), got[:200])
        many = b"".join(b"X-H%d: v\r\n" % i for i in range(20_000))
        server.raw(b"GET /api/status HTTP/1.1\r\nConnection: close\r\n" + many + b"\r\n")
        self.assert_alive(server)

    def test_a_slow_client_holds_no_one_up(self):
        server = self.serve()
        slow = socket.create_connection(("127.0.0.1", server.port))
        slow.sendall(b"GET /api/status HTTP/1.1\r\n")
        started = time.monotonic()
        for _ in range(20):
            self.assertEqual(server.get("/api/status")[0], 200)
        self.assertLess(time.monotonic() - started, 5)
        # The server gives up on it after its read timeout, saying so.
        slow.settimeout(20)
        got = slow.recv(1000)
        self.assertTrue(got == b"" or got.startswith(b"HTTP/1.1 400"), got)
        slow.close()
        self.assert_alive(server)

    def test_clients_that_leave_mid_answer(self):
        tree = {f"viele/teil{i:04}.prt.1": ([("BENENNUNG", f"Teil {i} " + "x" * 200)], []) for i in range(600)}
        write_tree(self.tree, tree)
        code, _, err = self.run_cli("--index", self.db, "--batch", self.tree)
        self.assertEqual(code, 0, err)
        server = self.serve()
        for i in range(30):
            with socket.create_connection(("127.0.0.1", server.port)) as s:
                s.sendall(b"GET /api/search.csv?q=BENENNUNG~teil HTTP/1.1\r\nHost: x\r\n\r\n")
                s.recv(100 if i % 2 else 1)
                s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
        self.assertIsNone(server.process.poll(), server.stderr())
        self.assertEqual(server.json("/api/status")["files"], len(TREE) + len(tree))

    def test_index_replaced_or_removed_while_serving(self):
        server = self.serve()
        self.assertEqual(server.json(query("/api/search", q="deckel"))["total"], 1)
        # Another index, renamed over the one served.
        other_tree = self.tmp / "other"
        write_tree(other_tree, {"nur/eins.prt.1": ([("BENENNUNG", "Einzelstueck")], [])})
        other = self.tmp / "other.db"
        code, _, err = self.run_cli("--index", other, "--batch", other_tree)
        self.assertEqual(code, 0, err)
        os.replace(other, self.db)
        self.assertEqual(server.json("/api/status")["files"], 1)
        self.assertEqual(server.json(query("/api/search", q="einzelstueck"))["total"], 1)
        # Gone: a German 503, and the server goes on.
        self.db.unlink()
        status, _, body = server.get("/api/status")
        self.assertEqual(status, 503)
        self.assertIn("nicht da", json.loads(body)["fehler"])
        self.assertEqual(server.get("/")[0], 200)
        # Back (not an index at first: said, not crashed).
        self.db.write_bytes(b"kein Index")
        self.assertEqual(server.get("/api/status")[0], 503)
        self.db.unlink()
        code, _, err = self.run_cli("--index", self.db, "--batch", self.tree)
        self.assertEqual(code, 0, err)
        self.assert_alive(server)
        time.sleep(0.2)
        self.assertIn("was replaced", server.stderr())
        self.assertIn("is gone", server.stderr())


class LoadCase(WebCase):
    def test_many_clients_while_a_scan_writes(self):
        """A benchmark: prints p50/p99; asserts only that every answer is whole and right."""
        count = int(os.environ.get("WURLO_WEB_LOAD_FILES", "2000"))
        tree = {f"last/t{i:05}.prt.1": ([("BENENNUNG", f"Lastteil {i}"), ("MATERIAL", "C45" if i % 7 == 0 else "S235")], [])
                for i in range(count)}
        write_tree(self.tree, tree)
        code, _, err = self.run_cli("--index", self.db, "--batch", self.tree)
        self.assertEqual(code, 0, err)
        server = self.serve()
        expected = server.json(query("/api/search", q="MATERIAL=C45", limit="1"))["total"]
        stop = threading.Event()

        def scans():
            # Every round rewrites a tenth of the files with new values and scans.
            round_ = 0
            while not stop.is_set():
                round_ += 1
                for i in range(round_ % 10, count, 10):
                    path = self.tree / f"last/t{i:05}.prt.1"
                    path.write_bytes(models.model_file([("BENENNUNG", f"Lastteil {i} r{round_}"),
                                                        ("MATERIAL", "C45" if i % 7 == 0 else "S235")]))
                subprocess.run(self.runner + [self.cli, "--index", self.db, "--batch", self.tree], capture_output=True,
                               env=self.environment(), cwd=self.tmp)

        clients, per_client = 32, int(os.environ.get("WURLO_WEB_LOAD_REQUESTS", "40"))
        times = {"search": [], "model": []}
        failures = []
        lock = threading.Lock()

        def client(n):
            nonlocal times
            connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=60)
            for r in range(per_client):
                kind = "search" if r % 2 == 0 else "model"
                path = (query("/api/search", q="MATERIAL=C45", limit="50", offset=str((n * 50) % expected))
                        if kind == "search" else query("/api/model", name=f"t{(n * per_client + r) % count:05}"))
                started = time.perf_counter()
                try:
                    connection.request("GET", path)
                    response = connection.getresponse()
                    body = response.read()
                    elapsed = time.perf_counter() - started
                    page = json.loads(body)
                    ok = response.status == 200 and (
                        page["total"] == expected and len(page["rows"]) == min(50, expected - page["offset"])
                        if kind == "search" else len(page["parameters"]) == 2)
                except Exception as e:  # noqa: BLE001 - every failure is counted
                    ok, elapsed, body = False, 0, repr(e).encode()
                    connection.close()
                    connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=60)
                with lock:
                    times[kind].append(elapsed)
                    if not ok:
                        failures.append((path, body[:200]))
            connection.close()

        # The yardstick, in the same run: one client alone, no scan.
        client(0)
        alone = {kind: sorted(values) for kind, values in times.items()}
        times = {"search": [], "model": []}
        self.assertEqual(failures, [])

        scanner = threading.Thread(target=scans)
        scanner.start()
        threads = [threading.Thread(target=client, args=(n,)) for n in range(clients)]
        started = time.perf_counter()
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        wall = time.perf_counter() - started
        stop.set()
        scanner.join()
        for kind, values in times.items():
            values.sort()
            p50 = values[len(values) // 2] * 1000
            p99 = values[min(len(values) - 1, int(len(values) * 0.99))] * 1000
            single = alone[kind][len(alone[kind]) // 2] * 1000
            print(f"load: {kind:6} {len(values)} requests, {clients} clients, {count} files, "
                  f"p50 {p50:.1f} ms, p99 {p99:.1f} ms; one client alone p50 {single:.1f} ms "
                  f"(ratio {p50 / single:.2f})", file=sys.stderr)
        print(f"load: {clients * per_client / wall:.0f} requests/s over {wall:.1f} s while scanning", file=sys.stderr)
        self.assertEqual(failures, [])


class BrowserCase(WebCase):
    def test_a_real_models_preview_in_chromium(self):
        if not (BROWSER_DIR / "node_modules" / "playwright-core").is_dir() or not Path("/usr/bin/chromium").exists():
            self.skipTest("chromium or playwright-core missing (scripts/install-deps --test installs them)")
        vault, db = self.real_index({"nut.prt.6": "lager.prt.1", "bearing_mir.prt.1": "lager.prt.2", **WHEEL})
        server = self.serve(db=db)
        total = server.json(query("/api/bill", name="asm0006wheel"))["massTotalText"]
        shots = Path(os.environ.get("WURLO_SCREENSHOTS", self.tmp / "screenshots"))
        shots.mkdir(parents=True, exist_ok=True)
        done = subprocess.run(["node", str(BROWSER_DIR / "preview_test.mjs"), f"http://127.0.0.1:{server.port}",
                               "lager", str(shots / "model_versions.png"), "MODELED_BY=", "asm0006wheel", total],
                              capture_output=True, timeout=120, cwd=BROWSER_DIR)
        self.assertEqual(done.returncode, 0, done.stderr.decode())

    def test_the_page_in_chromium(self):
        if not (BROWSER_DIR / "node_modules" / "playwright-core").is_dir() or not Path("/usr/bin/chromium").exists():
            self.skipTest("chromium or playwright-core missing (scripts/install-deps --test installs them)")
        rules = self.tmp / "regeln.txt"
        rules.write_text(RULES, encoding="utf-8")
        server = self.serve("--check", rules)
        _, findings, _ = self.run_cli("--check", rules, "--index", self.db, "--json")
        shots = Path(os.environ.get("WURLO_SCREENSHOTS", self.tmp / "screenshots"))
        shots.mkdir(parents=True, exist_ok=True)
        expected = {
            "query": "MATERIAL~c",
            "names": "BENENNUNG, MATERIAL",
            "result": "welle",
            "parameters": [[p["name"], p["type"], p["value"]] for p in server.json(query("/api/model", name="welle"))["parameters"]],
            "assembly": "getriebe",
            "components": [[c["name"], c["quantity"]] for c in server.json(query("/api/model", name="getriebe"))["components"]],
            "hostile": HOSTILE,
            "findings": len(self.json_lines(findings)),
            "searchCsv": str(self.out / "search.csv"),
            "searchXlsx": str(self.out / "search.xlsx"),
            "billCsv": str(self.out / "bill.csv"),
            "billXlsx": str(self.out / "bill.xlsx"),
            "screenshots": str(shots),
        }
        code, out, err = self.run_cli("--index", self.db, "--query", "MATERIAL~c", "-p", "BENENNUNG", "-p", "MATERIAL",
                                      "--csv", self.out / "cli-search.csv")
        self.assertEqual(code, 0, err)
        self.run_cli("--index", self.db, "--query", "MATERIAL~c", "-p", "BENENNUNG", "-p", "MATERIAL",
                     "--xlsx", self.out / "cli-search.xlsx")
        # The bill's paths as the index holds them (on Windows with the drive).
        folders = ["--search-path", self.absolute(self.tree), "--search-path", self.absolute(self.tree / "teile")]
        top = self.absolute(self.tree / "getriebe.asm.2")
        self.run_cli("--bom", top, *folders, "--csv", self.out / "cli-bill.csv")
        self.run_cli("--bom", top, *folders, "--xlsx", self.out / "cli-bill.xlsx")
        done = subprocess.run(["node", str(BROWSER_DIR / "browser_test.mjs"), f"http://127.0.0.1:{server.port}",
                               json.dumps(expected)], capture_output=True, timeout=180, cwd=BROWSER_DIR)
        sys.stderr.write(done.stderr.decode())
        self.assertEqual(done.returncode, 0, done.stdout.decode() + done.stderr.decode())
        self.assertEqual((self.out / "search.csv").read_bytes(), (self.out / "cli-search.csv").read_bytes())
        self.assertEqual((self.out / "bill.csv").read_bytes(), (self.out / "cli-bill.csv").read_bytes())
        self.assertEqual(xlsx_sheets((self.out / "search.xlsx").read_bytes()),
                         xlsx_sheets((self.out / "cli-search.xlsx").read_bytes()))
        self.assertEqual(xlsx_sheets((self.out / "bill.xlsx").read_bytes()),
                         xlsx_sheets((self.out / "cli-bill.xlsx").read_bytes()))


if __name__ == "__main__":
    main([ApiCase, PreviewCase, CheckCase, AccessCase, RobustnessCase, LoadCase, BrowserCase])
