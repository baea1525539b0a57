#!/usr/bin/env python3
"""Keeps the arrows between the folders of src/ pointing down.

The folders are layers in the order src/CMakeLists.txt adds them (its `foreach(dir ...)` list):
a file below src/X may include headers of X and of folders listed before X, never of one listed
after it. So nothing includes app/, tasks/ does not include convert/, and so on.

Usage: check_layers.py SRC_DIR      checks the tree; prints each wrong arrow and fails
       check_layers.py --self-test  checks the checker on small trees of its own
"""
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.MULTILINE)
LAYERS = re.compile(r'^\s*foreach\s*\(\s*dir\s+([^)]*)\)', re.MULTILINE)
SOURCES = ('.h', '.hpp', '.cpp', '.c')


def layer_order(src):
    with open(os.path.join(src, 'CMakeLists.txt'), encoding='utf-8') as f:
        found = LAYERS.search(f.read())
    if not found:
        raise SystemExit(f'{src}/CMakeLists.txt: no "foreach(dir ...)" list of the folders')
    return found.group(1).split()


def included_folder(src, including, name, quoted):
    """The top folder of src/ that `name` (as written in `including`) resolves to, as the
    compiler finds it: in quotes beside the including file first, then from src/. None when
    neither (a system header)."""
    for base in ((os.path.dirname(including), src) if quoted else (src,)):
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(path):
            rel = os.path.relpath(path, src)
            return None if rel.startswith('..') else rel.split(os.sep)[0]
    return None


def wrong_arrows(src):
    order = layer_order(src)
    rank = {d: i for i, d in enumerate(order)}
    # A folder outside the order would escape the check, and so would the arrows into it.
    wrong = [f'{d}/: not in the layer order of CMakeLists.txt ({" ".join(order)})'
             for d in sorted(os.listdir(src)) if os.path.isdir(os.path.join(src, d)) and d not in rank]
    for folder in order:
        for root, _, files in os.walk(os.path.join(src, folder)):
            for file in sorted(files):
                if not file.endswith(SOURCES):
                    continue
                path = os.path.join(root, file)
                with open(path, encoding='utf-8', errors='replace') as f:
                    text = f.read()
                for quoted, angled in INCLUDE.findall(text):
                    name = quoted or angled
                    target = included_folder(src, path, name, bool(quoted))
                    if target in rank and rank[target] > rank[folder]:
                        wrong.append(f'{os.path.relpath(path, src)}: includes "{name}", but {target}/ '
                                     f'lies above {folder}/ in the layer order ({" ".join(order)})')
    return wrong


def self_test():
    # (including file, included text, file it resolves to, wrong?)
    cases = [
        ('convert/a.cpp', '"tasks/b.h"', 'tasks/b.h', False),     # down
        ('tasks/a.cpp', '"convert/b.h"', 'convert/b.h', True),    # up
        ('tasks/a.cpp', '<convert/b.h>', 'convert/b.h', True),    # up, in angle brackets
        ('tasks/a.cpp', '<vector>', None, False),                 # a system header
        ('media/a.cpp', '"app/b.h"', 'app/b.h', True),            # up to the top
        ('app/ui/a.cpp', '"app/b.h"', 'app/b.h', False),          # within the folder
        ('tasks/ui/a.cpp', '"../../convert/b.h"', 'convert/b.h', True),  # up, written relative
        ('tasks/ui/a.cpp', '"../b.h"', 'tasks/b.h', False),       # relative, within the folder
        ('tasks/a.cpp', '"ui/b.h"', 'tasks/ui/b.h', False),       # beside the file
        ('tasks/a.cpp', '"app/missing.h"', None, False),          # resolves to nothing of src/
        ('extra/a.cpp', '"media/b.h"', 'media/b.h', True),        # a folder the order leaves out
    ]
    failures = 0
    for including, name, target, expect_wrong in cases:
        with tempfile.TemporaryDirectory() as src:
            with open(os.path.join(src, 'CMakeLists.txt'), 'w') as f:
                f.write('foreach(dir media tasks convert app)\n  add_subdirectory(${dir})\nendforeach()\n')
            for rel, text in ((including, f'#include {name}\n'), (target, '')):
                if rel:
                    os.makedirs(os.path.dirname(os.path.join(src, rel)), exist_ok=True)
                    with open(os.path.join(src, rel), 'w') as f:
                        f.write(text)
            got = bool(wrong_arrows(src))
            if got != expect_wrong:
                failures += 1
                print(f'self-test: {including} including {name} was '
                      f'{"refused" if got else "let through"}', file=sys.stderr)
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    wrong = wrong_arrows(argv[1])
    for line in wrong:
        print(line, file=sys.stderr)
    return 1 if wrong else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
