#!/usr/bin/env python3
"""Writes the notices texts and the component table from components.tsv, and
the notices and table rows of the software renderer that the Windows build
ships beside the window (windows-renderer.md, windows-renderer.inc).

Run on the Debian machine the programs are built on: versions come from
dpkg-query and the licence records from /usr/share/doc/<package>/copyright,
so the texts say what this build really links. The outputs are committed;
the build itself never reads the machine's records.

    python3 assemble.py 2026-12-26            # both builds
    python3 assemble.py 2026-12-27 windows    # only the Windows build's texts

The Windows build's texts (windows-*.md, windows-*.inc) come from
windows-components.tsv: the libraries scripts/windows-deps and
scripts/windows-gui-deps cross-build from Debian's source packages, at the
versions those scripts pin and with the copyright record of that very source
(debian/copyright, fetched through apt-get source's own download addresses
and checked against their checksums), and the mingw-w64 packages the cross
compiler links in, with their installed records.
"""
import hashlib
import io
import os
import re
import subprocess
import sys
import tarfile
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKED = sys.argv[1] if len(sys.argv) > 1 else None
if not CHECKED:
    sys.exit("usage: assemble.py YYYY-MM-DD [linux] [windows] (the date the records were read)")
PARTS = sys.argv[2:] or ["linux", "windows"]
ROOT = os.path.join(HERE, "..", "..", "..")


def table(name):
    out = []
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            program, module, packages, licence, source = line.rstrip("\n").split("\t")
            out.append(dict(program=program, module=module, packages=packages.split(","), licence=licence,
                            source=source))
    return out


rows = table("components.tsv") if "linux" in PARTS else []


def version(package):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True)
    if out.returncode != 0 or not out.stdout:
        sys.exit(f"assemble.py: {package} is not installed")
    return out.stdout


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


for r in rows:
    r["versions"] = [(p, version(p)) for p in r["packages"]]
    r["version"] = r["versions"][0][1]
    r["origin"] = "- Debian packages: " + ", ".join(f"{p} {v}" for p, v in r["versions"])
    r["copyright"] = os.path.realpath(f"/usr/share/doc/{r['packages'][0]}/copyright")

# Full texts of the licences the records only name by their Debian path.
TEXTS = {
    "console": ["GPL-2", "GPL-3", "LGPL-2.1", "LGPL-3"],
    "window": ["GPL-2", "GPL-3", "LGPL-2", "LGPL-2.1", "LGPL-3", "MPL-1.1", "Apache-2.0"],
}
FAKER_MIT = """Copyright (c) 2012 Daniele Faraglia

Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in
all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN
THE SOFTWARE.
"""


RECORDS = {}


def fenced(body):
    return "````text\n" + body.rstrip("\n") + "\n````\n"


def notices(program, rows=rows, windows=False):
    mine = [r for r in rows if r["program"] == "console" or program == "window"]
    name = "vesk" if program == "console" else "vesk-gui"
    if windows:
        name += ".exe"
    out = [f"# Notices of outside components: {name}\n"]
    out.append(
        f"{name} is made by HalvexDev. Its own code, and the corruption catalog built into it, are offered "
        "under the terms that its licence report names as \"code\" and \"spec\" (`vesk --license` prints them). "
        "Those terms cover the program only: the components below keep their own licences.\n")
    if windows:
        what = ("The " + ("console" if program == "console" else "windowed") + " program is cross-built on Debian "
                "12 for Windows x86-64 with mingw-w64, and every library below is linked into it statically: GCC's "
                "run time and the mingw-w64 run time as the cross compiler's Debian packages carry them, " +
                ("" if program == "console" else "zlib as Debian's libz-mingw-w64-dev carries it, ") +
                "and the others cross-built from Debian 12's source packages at the versions the build pins "
                "(scripts/windows-deps" + ("" if program == "console" else ", scripts/windows-gui-deps") + "); "
                "RapidJSON is compiled in from its headers" +
                (". " if program == "console" else ", and nanosvg, which draws the icons, from its source. It embeds "
                 "the IBM Plex typefaces and the Lucide icons, and ") +
                ("It also carries" if program == "console" else "carries") + " the reference lists named at the end.")
        where = ("as Debian records them: for a library built from source, the debian/copyright of that source "
                 "package at its pinned version; for the mingw-w64 packages, /usr/share/doc/<package>/copyright; "
                 f"read on {CHECKED}")
    elif program == "console":
        what = ("The console program is built on Debian 12 and links the libraries below from the system; "
                "RapidJSON is compiled in from its headers. It also carries the reference lists named at the end.")
    else:
        what = ("The windowed program is built on Debian 12 and links the libraries below from the system, "
                "among them those that the window library and the OpenGL drivers load in turn; RapidJSON is "
                "compiled in from its headers, and nanosvg, which draws the icons, from its source. It embeds "
                "the IBM Plex typefaces and the Lucide icons, and carries the reference lists named at the end.")
    if not windows:
        where = f"as Debian records them in /usr/share/doc/<package>/copyright, read on {CHECKED}"
    out.append(
        what + " Their licences ask that their copyright and licence notices travel with every copy, so they "
        "are reproduced here " + where + ", followed by the full texts of the licences those records refer to.\n")
    shown = {}
    for r in mine:
        out.append(f"## {r['module']}\n")
        out.append(r["origin"])
        out.append(f"- Licence: {r['licence']}")
        out.append(f"- Source: {r['source']}")
        out.append(f"- Licence checked: {CHECKED}\n")
        if r["copyright"] in shown:
            out.append(f"Its Debian copyright record is the one given above under {shown[r['copyright']]}.\n")
        else:
            shown[r["copyright"]] = r["module"]
            out.append(fenced(RECORDS[r["copyright"]] if r["copyright"] in RECORDS else read(r["copyright"])))
    if program == "window":
        out.append("## IBM Plex Sans and IBM Plex Mono\n")
        out.append("- Project: IBM/plex 1.1.0 (npm packages @ibm/plex-sans and @ibm/plex-mono)")
        out.append("- Licence: OFL-1.1, notice file LICENSE-IBM-Plex-OFL.txt")
        out.append("- Source: https://github.com/IBM/plex\n")
        out.append(fenced(read(os.path.join(HERE, "assets", "LICENSE-IBM-Plex-OFL.txt"))))
        out.append("## nanosvg\n")
        out.append("- Project: memononen/nanosvg as Debian 12's wxwidgets3.2 source package 3.2.2+dfsg-2 carries it "
                   "(3rdparty/nanosvg), with the project's own mends (scripts/nanosvg.patch)")
        out.append("- Licence: Zlib, notice file LICENSE-nanosvg-Zlib.txt")
        out.append("- Source: https://github.com/memononen/nanosvg\n")
        out.append(fenced(read(os.path.join(HERE, "assets", "LICENSE-nanosvg-Zlib.txt"))))
        out.append("## Lucide icons\n")
        out.append("- Project: lucide-icons/lucide 1.43.0 (npm package lucide-static)")
        out.append("- Licence: ISC AND MIT, notice file LICENSE-lucide-ISC.txt")
        out.append("- Source: https://github.com/lucide-icons/lucide\n")
        out.append(fenced(read(os.path.join(HERE, "assets", "LICENSE-lucide-ISC.txt"))))
    out.append("## U.S. Census Bureau: en-US/postal-places\n")
    out.append(
        "The list of US postal codes and places is derived from the U.S. Census Bureau's 2020 ZCTA to Place and "
        "ZCTA to County relationship files (https://www2.census.gov/geo/docs/maps-data/data/rel2020/zcta520/). "
        "They are works of the United States Government and in the public domain (17 U.S.C. 105).\n")
    out.append("## Faker: the nine name and place lists\n")
    out.append(
        "The lists en-US/first-names-female, en-US/first-names-male, en-US/last-names, pl-PL/cities, "
        "pl-PL/first-names-female, pl-PL/first-names-male, pl-PL/last-names-male, pl-PL/last-names-unisex and "
        "pl-PL/regions are extracted from Faker (https://github.com/joke2k/faker), release v40.35.0, "
        "under the MIT licence:\n")
    out.append(fenced(FAKER_MIT))
    out.append("## Licence texts\n")
    out.append("The full texts of the licences that the records above name by their Debian path.\n")
    for t in TEXTS["window" if windows else program]:
        out.append(f"### {t}\n")
        out.append(fenced(read(f"/usr/share/common-licenses/{t}")))
    return "\n".join(out)


if "linux" in PARTS:
    for program, file in (("console", "command-line.md"), ("window", "window.md")):
        with open(os.path.join(HERE, file), "w", encoding="utf-8") as f:
            f.write(notices(program))


def pins():
    """Source package -> version, as scripts/windows-deps and windows-gui-deps pin them."""
    out = {}
    for script in ("windows-deps", "windows-gui-deps"):
        for m in re.finditer(r'(?m)^\s*"?(?:[a-z]+ )?([a-z0-9][a-z0-9.+-]*)=([0-9][^\s"]*)', read(os.path.join(ROOT, "scripts", script))):
            out[m.group(1)] = m.group(2)
    return out


def source_record(package, pinned):
    """debian/copyright of the source package at the pinned version."""
    listing = subprocess.run(["apt-get", "source", "--print-uris", "-q", "--only-source", f"{package}={pinned}"],
                             capture_output=True, text=True)
    for line in listing.stdout.splitlines():
        m = re.match(r"'(\S+)' (\S+) \d+ SHA256:([0-9a-f]+)", line)
        if m and re.search(r"\.debian\.tar\.\w+$", m.group(2)):
            body = urllib.request.urlopen(m.group(1)).read()
            if hashlib.sha256(body).hexdigest() != m.group(3):
                sys.exit(f"assemble.py: {m.group(2)} does not match its checksum")
            with tarfile.open(fileobj=io.BytesIO(body)) as t:
                return t.extractfile("debian/copyright").read().decode("utf-8", errors="replace")
    sys.exit(f"assemble.py: apt-get source names no debian tarball for {package}={pinned}\n{listing.stderr}")


if "windows" in PARTS:
    pinned = pins()
    win_rows = table("windows-components.tsv")
    for r in win_rows:
        kind, package = r["packages"][0].split(":", 1)
        if kind == "src":
            if package not in pinned:
                sys.exit(f"assemble.py: no script pins {package}")
            r["version"] = pinned[package]
            script = "scripts/windows-deps" if r["program"] == "console" else "scripts/windows-gui-deps"
            r["origin"] = (f"- Debian source package: {package} {r['version']}, cross-built by {script}"
                           if package != "rapidjson" else
                           f"- Debian source package: {package} {r['version']}, its headers taken by scripts/windows-deps")
            text = source_record(package, r["version"])
        else:
            r["version"] = version(package)
            r["origin"] = f"- Debian packages: {package} {r['version']}"
            text = read(os.path.realpath(f"/usr/share/doc/{package}/copyright"))
        # Records are told apart by content: two packages of one source share theirs.
        r["copyright"] = hashlib.sha256(text.encode()).hexdigest()
        RECORDS[r["copyright"]] = text
    for program, file in (("console", "windows-command-line.md"), ("window", "windows-window.md")):
        with open(os.path.join(HERE, file), "w", encoding="utf-8") as f:
            f.write(notices(program, win_rows, windows=True))

# The software renderer that ships beside vesk-gui.exe in the Windows build:
# scripts/windows-mesa builds it from Debian's mesa source at the version it
# pins, with mingw-w64's thread library and GCC's run time linked in; both of
# those are rows of the Windows table already. Mesa's record is the one its
# binary packages carry, the same file as the source's.
def renderer():
    script = read(os.path.join(ROOT, "scripts", "windows-mesa"))
    pin = next(l.split("=", 1)[1] for l in script.splitlines() if l.startswith("mesa="))
    installed = version("libgl1-mesa-dri")
    if installed.split("-")[0] != pin.split("-")[0]:
        sys.exit(f"assemble.py: the installed mesa {installed} is not the pinned {pin}")
    mesa_row = dict(module="Mesa software renderer (opengl folder beside vesk-gui.exe)", version=pin,
                    licence="MIT", source="https://mesa.freedesktop.org/archive/")
    out = [f"## {mesa_row['module']}\n"]
    out.append("- Files: opengl/libgallium_wgl.dll and opengl/opengl32.dll beside vesk-gui.exe (Windows only)")
    out.append(f"- Debian source package: mesa {pin}, its softpipe driver behind the WGL front end, with "
               "Debian's patches and one of this project's (scripts/windows-mesa-driver.patch)")
    out.append(f"- Licence: {mesa_row['licence']}")
    out.append(f"- Source: {mesa_row['source']}")
    out.append(f"- Licence checked: {CHECKED}\n")
    out.append("The two DLLs also carry, linked in, GCC's run time and the mingw-w64 run time (their notices are "
               "under their own headings above). Mesa's Debian copyright record:\n")
    out.append(fenced(read(os.path.realpath("/usr/share/doc/libgl1-mesa-dri/copyright"))))
    return "\n".join(out), [mesa_row]


def table_row(r):
    cells = [r["module"], r["version"], r["licence"], r["source"], CHECKED]
    return "{" + ", ".join('"' + c.replace("\\", "\\\\").replace('"', '\\"') + '"' for c in cells) + "},\n"


if "windows" in PARTS:
    renderer_text, renderer_rows = renderer()
    with open(os.path.join(HERE, "windows-renderer.md"), "w", encoding="utf-8") as f:
        f.write(renderer_text)
    with open(os.path.join(HERE, "windows-renderer.inc"), "w", encoding="utf-8") as f:
        f.write("// Written by notices/assemble.py; do not edit.\n")
        for r in renderer_rows:
            f.write(table_row(r))
    with open(os.path.join(HERE, "windows-components.inc"), "w", encoding="utf-8") as f:
        f.write("// Written by notices/assemble.py from windows-components.tsv; do not edit.\n")
        for r in win_rows:
            f.write(table_row(r))

if "linux" in PARTS:
    with open(os.path.join(HERE, "components.inc"), "w", encoding="utf-8") as f:
        f.write("// Written by notices/assemble.py from components.tsv; do not edit.\n")
        for r in rows:
            f.write(table_row(r))
