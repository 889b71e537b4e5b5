"""Holds every object of a build to the headers it may read, and the sources of src/ to
includes that stay in their library's folder.

An object may read its library's own folder, the stages of the libraries it links, the
headers of the packages it links and the toolchain's own: the compiler's, the C++ library's
and the C library's (emscripten's sysroot in the web build). The build writes what each
object may read into header-walls.txt; Ninja keeps what each one did read (`ninja -t deps`).

usage: check_headers.py --build-dir DIR [--only TARGET [--build]] [--sources SRC_DIR]
  --only TARGET   check that target's objects alone (a probe: --build builds it first, and a
                  build that fails is reported as it is)
  --sources DIR   also refuse relative includes that leave a folder of DIR
"""
import argparse
import os
import re
import subprocess
import sys

RULE = "see docs/design.md, section Layers"


class Walls:
    """What header-walls.txt says: the toolchain's folders and each target's allowances."""

    def __init__(self, path):
        self.toolchain, self.shared, self.targets = [], [], []
        with open(path) as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                kind = fields[0]
                if kind == "toolchain":
                    self.toolchain.append(fields[1])
                elif kind == "shared":
                    self.shared.append(fields[1])
                elif kind in ("target", "probe"):
                    self.targets.append({"name": fields[1], "objects": fields[2], "allow": [],
                                         "probe": kind == "probe"})
                elif kind == "allow":
                    self.targets[-1]["allow"].append(fields[1])

    def target_of(self, obj):
        for target in self.targets:
            if obj.startswith(target["objects"]):
                return target
        return None


def allowed_by(entry, header):
    if entry.endswith("/*"):
        return os.path.dirname(header) == entry[:-2]
    if entry.endswith("/"):
        return header.startswith(entry)
    return header == entry


def read_deps(build_dir):
    """{object: [source, header, ...]} as the compiler reported them, paths made absolute:
    Ninja's record for what CMake's targets compile, the depfiles of custom commands (the
    fuzzers') for the rest. A sanitizer's ignore list is no header."""
    text = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"], check=True,
                          capture_output=True, text=True).stdout
    listed, current = {}, None
    for line in text.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            current = line.split(": #deps", 1)[0]
            listed[current] = []
        elif current is not None:
            listed[current].append(line.strip())
    for output, depfile in custom_depfiles(build_dir):
        if os.path.exists(depfile):
            with open(depfile) as f:
                words = f.read().replace("\\\n", " ").split()
            listed[output] = [w for w in words[1:] if w != "\\"]
    deps = {}
    for obj, files in listed.items():
        files = [os.path.normpath(os.path.join(build_dir, f)) for f in files
                 if not f.endswith("_ignorelist.txt")]
        deps[obj] = files
    return deps


def custom_depfiles(build_dir):
    """(output, depfile) of each custom command in build.ninja that has a depfile."""
    pairs, output = [], None
    with open(os.path.join(build_dir, "build.ninja")) as f:
        for line in f:
            if line.startswith("build "):
                output = line[len("build "):].split(" ", 1)[0].rstrip(":")
            elif line.startswith("  depfile = ") and output:
                pairs.append((output, line.split("=", 1)[1].strip()))
    return pairs


def c_library_files(walls, deps, probe):
    """The C library's headers: every file of the packages that own what the standard
    headers read in the folders shared with other packages (/usr/include)."""
    read = [h for obj, headers in deps.items() if obj.startswith(probe) for h in headers]
    if not read:
        sys.exit(f"no record of the toolchain probe {probe}: build the project first")
    shared = [h for h in read if any(h.startswith(s) for s in walls.shared)
              and not any(h.startswith(t) for t in walls.toolchain)]
    if not shared:
        return set()
    owners = subprocess.run(["dpkg-query", "-S"] + shared, capture_output=True, text=True)
    packages = sorted({line.split(":")[0] for line in owners.stdout.splitlines() if ": " in line})
    if not packages:
        sys.exit("dpkg-query knows no package of the C library's headers: " + ", ".join(shared[:3]))
    files = subprocess.run(["dpkg-query", "-L"] + packages, check=True, capture_output=True,
                           text=True).stdout.split()
    return {os.path.normpath(f) for f in files}


def header_slips(walls, deps, only):
    slips = []
    libc = None
    probe = next((t["objects"] for t in walls.targets if t["name"] == "toolchain_probe"), None)
    for obj, headers in sorted(deps.items()):
        target = walls.target_of(obj)
        if target is None:
            slips.append(f"{obj}: an object the walls do not know (header-walls.txt names every "
                         f"target's objects; {RULE})")
            continue
        if (only and target["name"] != only) or (not only and target["probe"]):
            continue
        for header in headers[1:]:
            if any(header.startswith(t) for t in walls.toolchain):
                continue
            if any(allowed_by(entry, header) for entry in target["allow"]):
                continue
            if any(header.startswith(s) for s in walls.shared):
                if libc is None:
                    libc = c_library_files(walls, deps, probe) if probe else set()
                if header in libc:
                    continue
            slips.append(f"{headers[0]} (of {target['name']}) reads {header}: that is neither "
                         f"its own folder, a library it links, a package it links nor the "
                         f"toolchain's own ({RULE})")
    return slips


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def source_slips(src_dir):
    """Quoted includes that leave the including file's folder by a relative path."""
    slips = []
    for root, _, files in os.walk(src_dir):
        for name in sorted(files):
            if not name.endswith((".c", ".cpp", ".h", ".hpp")):
                continue
            path = os.path.join(root, name)
            with open(path, errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    beside = os.path.normpath(os.path.join(root, included))
                    leaves = ".." in included.split("/") or (
                        "/" in included and os.path.exists(beside))
                    if leaves:
                        folder = os.path.relpath(root, os.path.dirname(src_dir))
                        slips.append(f"{os.path.relpath(path, os.path.dirname(src_dir))}:{number}: "
                                     f"#include \"{included}\" leaves {folder} by a relative path: "
                                     f"name another library's header from src/ (\"board/Tile.h\"), "
                                     f"through a library this one links ({RULE})")
    return slips


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--only")
    parser.add_argument("--build", action="store_true")
    parser.add_argument("--sources")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build_dir)
    if args.build:
        built = subprocess.run(["cmake", "--build", build_dir, "--target", args.only],
                               capture_output=True, text=True)
        if built.returncode != 0:
            print(built.stdout + built.stderr)
            print(f"{args.only} does not build")
            return 1
    slips = []
    if args.sources:
        slips += source_slips(os.path.abspath(args.sources))
    if os.path.exists(os.path.join(build_dir, "header-walls.txt")):
        walls = Walls(os.path.join(build_dir, "header-walls.txt"))
        slips += header_slips(walls, read_deps(build_dir), args.only)
    elif not args.sources:
        sys.exit(f"no header-walls.txt in {build_dir}: configure it first")
    for slip in slips:
        print(slip)
    if slips:
        print(f"{len(slips)} includes outside the walls")
        return 1
    print("every include within the walls")
    return 0


if __name__ == "__main__":
    sys.exit(main())
