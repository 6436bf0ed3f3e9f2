#!/usr/bin/env python3
"""Writes the package's copyright file: packaging/copyright.in, then the notices and
licence texts of the code compiled into the program, copied from the Debian packages that
supplied it on the build machine (so the texts are theirs, word for word).

usage: copyright.py copyright.in OUTPUT
"""
import subprocess
import sys

# What the binary carries of others', by a file that brings it in, and what of the
# package's copyright file applies: all of it, the DEP-5 paragraphs whose Files name a
# pattern (with the licences they cite), or the text from a line on to the next heading.
EMBEDDED = [
    ("JSON for Modern C++ (content reading)", "/usr/include/nlohmann/json.hpp", None),
    ("CLI11 (the command line)", "/usr/include/CLI/CLI.hpp", None),
    ("GLM (vector maths)", "/usr/include/glm/glm.hpp", None),
    ("Boost.Stacktrace (crash reports)", "/usr/include/boost/stacktrace.hpp",
     ("dep5", "stacktrace")),
    ("libbacktrace (crash reports)", "/usr/lib/gcc/x86_64-linux-gnu/12/libbacktrace.a",
     ("from", "The libbacktrace library is licensed")),
]


def owner(path):
    try:
        out = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True,
                             check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    return out.split(":")[0].strip()


def dep5_part(text, pattern):
    paragraphs = [p for p in text.split("\n\n") if p.strip()]
    kept, licences = [], set()
    for p in paragraphs:
        if p.startswith("Files:") and pattern in p.split("\nCopyright:")[0]:
            kept.append(p)
            for line in p.splitlines():
                if line.startswith("License:"):
                    licences.add(line.split(":", 1)[1].strip())
    for p in paragraphs:
        first = p.splitlines()[0]
        if first.startswith("License:") and first.split(":", 1)[1].strip() in licences:
            kept.append(p)
            licences.discard(first.split(":", 1)[1].strip())
    return "\n\n".join(kept)


def from_heading(text, heading):
    start = text.find(heading)
    if start < 0:
        return text
    end = text.find("\n\n\n", start)
    return text[start:end if end > 0 else len(text)]


def main():
    head, output = sys.argv[1], sys.argv[2]
    parts = [open(head, encoding="utf-8").read().rstrip("\n")]
    for name, path, pick in EMBEDDED:
        pkg = owner(path)
        if not pkg:
            parts.append(f"{name}: not found on the build machine ({path}).")
            continue
        text = open(f"/usr/share/doc/{pkg}/copyright", encoding="utf-8",
                    errors="replace").read()
        if pick and pick[0] == "dep5":
            text = dep5_part(text, pick[1])
        elif pick and pick[0] == "from":
            text = from_heading(text, pick[1])
        rule = "-" * 76
        parts.append(f"{rule}\n{name}, from the Debian package {pkg}:\n{rule}\n\n"
                     + text.strip("\n"))
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n\n".join(parts) + "\n")


if __name__ == "__main__":
    main()
