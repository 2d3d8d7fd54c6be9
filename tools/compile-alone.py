#!/usr/bin/env python3
"""Compiles every source file of a built folder on its own.

A normal build hides a file that leans on a header it does not include: the
shared precompiled headers bring many, and a unity batch brings whatever the
files before it in the batch included. This check takes each file's command
from the build folder (Ninja's compilation database), leaves out the
precompiled header, and compiles the file alone, checking syntax only.
Run it on a folder that has been built (the generated headers must be
there); it is not part of `make test`:

    tools/compile-alone.py build            # every file
    tools/compile-alone.py build src/shell  # the files under src/shell
    JOBS=3 tools/compile-alone.py build

It ends with 1 and names the files that fail, with the compiler's first
lines about each.
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys


def commands(build):
    """The compiler command of every source file of the build."""
    out = subprocess.run(["ninja", "-C", build, "-t", "compdb"], check=True, capture_output=True, text=True).stdout
    for entry in json.loads(out):
        file = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if not re.search(r"\.(cpp|cxx|cc)$", file):
            continue
        arguments = shlex.split(entry["command"])
        if os.path.basename(file).startswith("unity_"):
            # A batch: the files it includes, each with the batch's flags.
            with open(file, encoding="utf-8") as batch:
                for line in batch:
                    match = re.match(r'\s*#include\s+"(.+)"', line)
                    if match:
                        yield entry["directory"], os.path.normpath(match.group(1)), arguments, file
        else:
            yield entry["directory"], file, arguments, file


def alone(arguments, compiled, source):
    """The command with the file alone, no precompiled header and no output."""
    result = []
    skip = False
    for i, argument in enumerate(arguments):
        if skip:
            skip = False
            continue
        if argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if argument == "-include" and i + 1 < len(arguments) and "cmake_pch" in arguments[i + 1]:
            skip = True
            continue
        if argument in ("-c", "-MD", "-MMD", "-Winvalid-pch") or argument == compiled:
            continue
        result.append(argument)
    return result + ["-fsyntax-only", source]


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    under = [os.path.abspath(folder) for folder in sys.argv[2:]] or [root]
    jobs = int(os.environ.get("JOBS", "2"))
    work = {}
    for directory, source, arguments, compiled in commands(build):
        # Only the project's own files, not what the build made (moc, the
        # precompiled headers' anchors).
        if source.startswith(build + os.sep) or not source.startswith(root + os.sep):
            continue
        if not any(source == folder or source.startswith(folder + os.sep) for folder in under):
            continue
        work.setdefault(source, (directory, alone(arguments, compiled, source)))

    def check(source):
        directory, command = work[source]
        done = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        return source, done.returncode, done.stderr

    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, code, errors in pool.map(check, sorted(work)):
            if code != 0:
                failed.append(source)
                print(f"{os.path.relpath(source, root)} does not compile alone:", file=sys.stderr)
                print("\n".join(errors.splitlines()[:8]), file=sys.stderr)
    print(f"{len(work) - len(failed)} of {len(work)} files compile alone.")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
