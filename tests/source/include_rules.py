#!/usr/bin/env python3
"""Checks that each folder of src/ includes only the rooms below it.

model knows nothing above it; engine knows model; store knows model and engine; none of the
three includes a Qt header. The desktop shell knows the core. Shared widgets know neither the
screens nor the root. Screens include from the interface only the shared widgets, the
formatting helpers and the types the root hands them (app/screen_api), never the root's own files.
Usage: include_rules.py SRC_DIR
"""
import os
import re
import sys

ROOT_FILES = ('app/app_root.h', 'app/app_frame.h', 'app/application.h', 'app/main_window.h')

# (folder, rooms it may include from; None = any room), and files it may never include.
RULES = [
    ('model', ('model',), ()),
    ('engine', ('model', 'engine'), ()),
    ('store', ('model', 'engine', 'store'), ()),
    ('shell', ('model', 'engine', 'store', 'shell'), ()),
    ('cli', ('model', 'engine', 'store', 'cli'), ()),
    ('app/ui', ('model', 'engine', 'app/ui'), ROOT_FILES),
    ('app/screen_api', ('model', 'engine', 'store', 'app/screen_api'), ROOT_FILES),
    ('screens', ('model', 'engine', 'store', 'shell', 'screens', 'app/ui', 'app/screen_api',
                 'app/formatting.h'), ROOT_FILES),
]
CORE = ('model', 'engine', 'store')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def rule_for(relative):
    best = None
    for folder, rooms, banned in RULES:
        if relative == folder or relative.startswith(folder + '/'):
            if best is None or len(folder) > len(best[0]):
                best = (folder, rooms, banned)
    return best


def faults(src):
    for root, _, files in os.walk(src):
        for f in sorted(files):
            if not f.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(root, f)
            relative = os.path.relpath(path, src).replace(os.sep, '/')
            rule = rule_for(os.path.dirname(relative))
            if rule is None:
                continue
            folder, rooms, banned = rule
            with open(path, encoding='utf-8', errors='replace') as fh:
                text = fh.read()
            for m in INCLUDE.finditer(text):
                kind, name = m.group(1), m.group(2)
                line = text.count('\n', 0, m.start()) + 1
                where = f'{relative}:{line}'
                if kind == '<':
                    if folder.split('/')[0] in CORE and re.match(r'Q[A-Za-z]*(/|$)', name):
                        yield f'{where}: the core includes the Qt header <{name}>'
                    continue
                if name in banned:
                    yield f'{where}: includes the root\'s own file "{name}"'
                elif rooms is not None and '/' in name and \
                        not any(name == room or name.startswith(room + '/') for room in rooms):
                    yield f'{where}: {folder} may not include "{name}"'


def main(argv):
    src = argv[1] if len(argv) > 1 else 'src'
    found = list(faults(src))
    for line in found:
        print(line)
    print(f'{len(found)} include rule faults')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
