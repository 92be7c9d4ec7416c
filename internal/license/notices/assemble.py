#!/usr/bin/env python3
"""Writes the notices texts and the component table from components.tsv, and
the notices and table rows of the software renderer that the Windows build
ships beside the window (windows-renderer.md, windows-renderer.inc).

Run on the Debian machine the programs are built on: versions come from
dpkg-query and the licence records from /usr/share/doc/<package>/copyright,
so the texts say what this build really links. The outputs are committed;
the build itself never reads the machine's records.

    python3 assemble.py 2026-12-26
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKED = sys.argv[1] if len(sys.argv) > 1 else None
if not CHECKED:
    sys.exit("usage: assemble.py YYYY-MM-DD (the date the records were read)")

rows = []
with open(os.path.join(HERE, "components.tsv"), encoding="utf-8") as f:
    for line in f:
        if line.startswith("#") or not line.strip():
            continue
        program, module, packages, licence, source = line.rstrip("\n").split("\t")
        rows.append(dict(program=program, module=module, packages=packages.split(","), licence=licence,
                         source=source))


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


def fenced(body):
    return "````text\n" + body.rstrip("\n") + "\n````\n"


def notices(program):
    mine = [r for r in rows if r["program"] == "console" or program == "window"]
    name = "vesk" if program == "console" else "vesk-gui"
    out = [f"# Notices of outside components: {name}\n"]
    out.append(
        f"{name} is made by HalvexDev. Its own code, and the corruption catalog built into it, are offered "
        "under the terms that its licence report names as \"code\" and \"spec\" (`vesk --license` prints them). "
        "Those terms cover the program only: the components below keep their own licences.\n")
    if program == "console":
        what = ("The console program is built on Debian 12 and links the libraries below from the system; "
                "RapidJSON is compiled in from its headers. It also carries the reference lists named at the end.")
    else:
        what = ("The windowed program is built on Debian 12 and links the libraries below from the system, "
                "among them those that the window library and the OpenGL drivers load in turn; RapidJSON is "
                "compiled in from its headers, and nanosvg, which draws the icons, from its source. It embeds "
                "the IBM Plex typefaces and the Lucide icons, and carries the reference lists named at the end.")
    out.append(
        what + " Their licences ask that their copyright and licence notices travel with every copy, so they "
        "are reproduced here as Debian records them in /usr/share/doc/<package>/copyright, read on "
        f"{CHECKED}, followed by the full texts of the licences those records refer to.\n")
    shown = {}
    for r in mine:
        out.append(f"## {r['module']}\n")
        out.append("- Debian packages: " + ", ".join(f"{p} {v}" for p, v in r["versions"]))
        out.append(f"- Licence: {r['licence']}")
        out.append(f"- Source: {r['source']}")
        out.append(f"- Licence checked: {CHECKED}\n")
        if r["copyright"] in shown:
            out.append(f"Its Debian copyright record is the one given above under {shown[r['copyright']]}.\n")
        else:
            shown[r["copyright"]] = r["module"]
            out.append(fenced(read(r["copyright"])))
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
    for t in TEXTS[program]:
        out.append(f"### {t}\n")
        out.append(fenced(read(f"/usr/share/common-licenses/{t}")))
    return "\n".join(out)


for program, file in (("console", "command-line.md"), ("window", "window.md")):
    with open(os.path.join(HERE, file), "w", encoding="utf-8") as f:
        f.write(notices(program))

# The software renderer that ships beside vesk-gui.exe in the Windows build:
# scripts/windows-mesa builds it from Debian's mesa source at the version it
# pins, with mingw-w64's thread library and GCC's run time linked in. Mesa's
# record is the one its binary packages carry, the same file as the source's.
def renderer():
    script = read(os.path.join(HERE, "..", "..", "..", "scripts", "windows-mesa"))
    pin = next(l.split("=", 1)[1] for l in script.splitlines() if l.startswith("mesa="))
    installed = version("libgl1-mesa-dri")
    if installed.split("-")[0] != pin.split("-")[0]:
        sys.exit(f"assemble.py: the installed mesa {installed} is not the pinned {pin}")
    mingw = version("mingw-w64-x86-64-dev")
    mesa_row = dict(module="Mesa software renderer (opengl folder beside vesk-gui.exe)", version=pin,
                    licence="MIT", source="https://mesa.freedesktop.org/archive/")
    mingw_row = dict(module="mingw-w64 run time (winpthreads, C run-time start-up)", version=mingw,
                     licence="ZPL-2.1 AND MIT AND BSD-3-Clause", source="https://www.mingw-w64.org/")
    out = [f"## {mesa_row['module']}\n"]
    out.append("- Files: opengl/libgallium_wgl.dll and opengl/opengl32.dll beside vesk-gui.exe (Windows only)")
    out.append(f"- Debian source package: mesa {pin}, its softpipe driver behind the WGL front end, with "
               "Debian's patches and one of this project's (scripts/windows-mesa-driver.patch)")
    out.append(f"- Licence: {mesa_row['licence']}")
    out.append(f"- Source: {mesa_row['source']}")
    out.append(f"- Licence checked: {CHECKED}\n")
    out.append("The two DLLs also carry, linked in, GCC's run time (its notices are under GCC runtime libraries "
               "above) and the mingw-w64 run time (below). Mesa's Debian copyright record:\n")
    out.append(fenced(read(os.path.realpath("/usr/share/doc/libgl1-mesa-dri/copyright"))))
    out.append(f"## {mingw_row['module']}\n")
    out.append(f"- Debian packages: mingw-w64-x86-64-dev {mingw}")
    out.append(f"- Licence: {mingw_row['licence']}")
    out.append(f"- Source: {mingw_row['source']}")
    out.append(f"- Licence checked: {CHECKED}\n")
    out.append(fenced(read(os.path.realpath("/usr/share/doc/mingw-w64-x86-64-dev/copyright"))))
    return "\n".join(out), [mesa_row, mingw_row]


renderer_text, renderer_rows = renderer()
with open(os.path.join(HERE, "windows-renderer.md"), "w", encoding="utf-8") as f:
    f.write(renderer_text)


def table_row(r):
    cells = [r["module"], r["version"], r["licence"], r["source"], CHECKED]
    return "{" + ", ".join('"' + c.replace("\\", "\\\\").replace('"', '\\"') + '"' for c in cells) + "},\n"


with open(os.path.join(HERE, "windows-renderer.inc"), "w", encoding="utf-8") as f:
    f.write("// Written by notices/assemble.py; do not edit.\n")
    for r in renderer_rows:
        f.write(table_row(r))

with open(os.path.join(HERE, "components.inc"), "w", encoding="utf-8") as f:
    f.write("// Written by notices/assemble.py from components.tsv; do not edit.\n")
    for r in rows:
        f.write(table_row(r))
