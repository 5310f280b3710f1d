#!/usr/bin/env python3
"""Runs the host recipes of README.md and of the guide exactly as printed.

    run.py --source-dir DIR --build-dir DIR [--keep]

Every fenced block of the README's section "Hosts in other languages", and every one of
the guide's page for developers (docs/guia/programar.md, the same recipes in
Portuguese), carries a marker on the line before it, which says what the block is:

    <!-- recipe: install -->      commands run in the source folder as the invoking user
    <!-- recipe: file NAME -->    a file the reader writes, NAME relative to their folder
    <!-- recipe: run -->          commands run in the reader's folder

A block without a marker fails the test, so that no snippet goes unrun. The word PREFIX
stands for a temporary install prefix, and build/default for the build folder given.
When run as root, the reader is the user nobody: files and commands are theirs, the
install stays root's, as for a user of a system-wide install. The commands get a bare
environment (PATH, HOME, a UTF-8 locale): whatever else they need, the recipe must say.
A command failing, or printing a numbered message of the library ("-3   ..."), fails
the test. Each document's recipes run in a folder of their own, against one install (an
install block the same as one already run is not run again). Recipes that call fpc are skipped, and say so, when fpc is not installed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

MARKER = re.compile(r"^<!-- recipe: (install|run|file (\S+)) -->$")
FENCE = re.compile(r"^```(\w*)$")
LIBRARY_MESSAGE = re.compile(r"^-\d+ +\S", re.MULTILINE)
NOBODY = 65534


# The documents that hold recipes: the path from the source folder, and the heading of
# the section that holds them (None: the whole document).
DOCUMENTS = [("README.md", "## Hosts in other languages"), ("docs/guia/programar.md", None)]


def recipes(document, heading):
    """(line number, kind, file name, text) of each block of the recipes' section."""
    lines = open(document, encoding="utf-8").read().split("\n")
    start = lines.index(heading) if heading else -1
    name = os.path.basename(document)
    found, marker, i = [], None, start + 1
    while i < len(lines) and not (heading and lines[i].startswith("## ")):
        line = lines[i]
        m = MARKER.match(line)
        if m:
            marker = (m.group(1).split()[0], m.group(2))
        elif FENCE.match(line) and line != "```":
            if marker is None:
                raise SystemExit(f"{name}:{i + 1}: a block without a recipe marker")
            end = lines.index("```", i + 1)
            found.append((i + 1, marker[0], marker[1], "\n".join(lines[i + 1 : end]) + "\n"))
            marker, i = None, end
        elif line.strip():
            marker = None
        i += 1
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()
    source = os.path.abspath(args.source_dir)
    build = os.path.abspath(args.build_dir)

    work = tempfile.mkdtemp(prefix="escriturador-recipes-")
    os.chmod(work, 0o755)
    prefix = os.path.join(work, "prefix")
    as_root = os.geteuid() == 0

    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
           "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
    # The compilers the build was configured with, if a launcher or an odd name is in use.
    for name in ("CC", "CXX"):
        if name in os.environ:
            env[name] = os.environ[name]
    have_fpc = shutil.which("fpc") is not None

    def expand(text):
        return re.sub(r"(?<!_)PREFIX(?!_)", lambda _: prefix, text)

    failed = False
    installed = set()
    for number, (document, heading) in enumerate(DOCUMENTS):
        if failed:
            break
        # Each document's reader starts from an empty folder of their own.
        reader = os.path.join(work, f"reader-{number}")
        os.mkdir(reader)
        if as_root:
            os.chown(reader, NOBODY, NOBODY)
        env["HOME"] = reader
        for line, kind, name, text in recipes(os.path.join(source, document), heading):
            text = expand(text)
            where = f"{document}:{line}"
            if kind == "file":
                path = os.path.join(reader, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as out:
                    out.write(text)
                if as_root:
                    for root, dirs, files in os.walk(reader):
                        for entry in dirs + files:
                            os.chown(os.path.join(root, entry), NOBODY, NOBODY)
                print(f"{where}: wrote {name}")
                continue
            if kind == "install" and text in installed:
                print(f"{where}: install, the same as one already run")
                continue
            if not have_fpc and re.search(r"^fpc\b", text, re.MULTILINE):
                print(f"{where}: SKIPPED (fpc is not installed)")
                continue
            command = ["bash", "-e", "-o", "pipefail", "-x", "-c", text]
            if kind == "install":
                installed.add(text)
                text = text.replace("build/default", os.path.relpath(build, source))
                command[-1] = text
                cwd, user = source, None
            else:
                cwd, user = reader, NOBODY if as_root else None
            if user is not None:
                command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups",
                           "--"] + command
            print(f"{where}: {kind}" + (" as nobody" if user is not None else ""), flush=True)
            run = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True, errors="replace")
            sys.stdout.write(run.stdout)
            if run.returncode != 0:
                print(f"{where}: FAILED with exit code {run.returncode}")
                failed = True
            elif LIBRARY_MESSAGE.search(run.stdout):
                print(f"{where}: FAILED: the library refused a line")
                failed = True
            if failed:
                break

    if failed or args.keep:
        print(f"the recipes' folder is kept: {work}")
    else:
        shutil.rmtree(work)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
