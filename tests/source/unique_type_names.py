#!/usr/bin/env python3
"""Fails when two source files define a class, struct, union or enum of the same name in the
same named namespace.

Such a pair breaks the one-definition rule: the linker keeps one copy of each inline member
(constructors, destructors, std::vector's code for the type), so one file silently runs code
made for the other type's layout. Nothing in a normal build warns about it.

Types inside an anonymous namespace, nested in a class or local to a function are not counted.
Usage: unique_type_names.py DIR [DIR ...]
"""
import os
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc')
NAMESPACE = re.compile(r'\bnamespace\s*([A-Za-z_][\w:]*)?\s*\{')
TYPE_HEAD = re.compile(r'\b(struct|class|union|enum\s+class|enum\s+struct|enum)\s+'
                       r'(?:\[\[[^\]]*\]\]\s*)?(?:alignas\([^)]*\)\s*)?([A-Za-z_]\w*(?:::[A-Za-z_]\w*)*)')


def strip_comments_and_literals(text):
    """Blanks comments, string and character literals, keeping line breaks."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(')' + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + '\n' * text.count('\n', i, j))
            i = j
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def namespace_scope_types(text):
    """Yields (qualified name, line) for each type defined directly in a named namespace."""
    code = strip_comments_and_literals(text)
    # Each open brace: ('ns', name) for a namespace, ('other', None) for anything else.
    stack = []
    pending_namespace = None
    pos = 0
    for m in re.finditer(r'[{}]|\bnamespace\b|\b(?:struct|class|union|enum)\b', code):
        tok = m.group(0)
        if tok == '{':
            if pending_namespace is not None and pending_namespace[1] == m.start():
                stack.append(('ns', pending_namespace[0]))
            else:
                stack.append(('other', None))
            pending_namespace = None
        elif tok == '}':
            if stack:
                stack.pop()
        elif tok == 'namespace':
            nm = NAMESPACE.match(code, m.start())
            if nm:
                pending_namespace = (nm.group(1) or '', nm.end() - 1)
        else:
            if any(kind != 'ns' for kind, _ in stack):
                continue
            if any(name == '' for _, name in stack):
                continue
            head = TYPE_HEAD.match(code, m.start())
            if not head:
                continue
            rest = code[head.end():]
            stop = re.search(r'[;{(<=]', rest)
            if not stop or stop.group(0) != '{':
                continue  # declaration, specialisation, elaborated type or a variable
            between = rest[:stop.start()]
            if re.search(r'[)>]', between):
                continue
            names = [name for _, name in stack]
            qualified = '::'.join(n for n in names if n) + '::' + head.group(2)
            yield qualified, code.count('\n', 0, m.start()) + 1


def main(dirs):
    seen = {}
    for top in dirs:
        for root, _, files in os.walk(top):
            for f in sorted(files):
                if not f.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(root, f)
                with open(path, encoding='utf-8', errors='replace') as fh:
                    text = fh.read()
                for name, line in namespace_scope_types(text):
                    seen.setdefault(name, []).append((path, line))
    clashes = {name: places for name, places in seen.items()
               if len({p for p, _ in places}) > 1}
    for name, places in sorted(clashes.items()):
        print(f'{name} is defined in more than one file:')
        for path, line in places:
            print(f'  {path}:{line}')
    print(f'{len(seen)} namespace-scope types checked, {len(clashes)} defined twice')
    return 1 if clashes else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:] or ['.']))
