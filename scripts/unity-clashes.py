#!/usr/bin/env python3
"""Lists the App sources the unity build (QUELVARA_UNITY_BUILD) must compile alone: files whose
file-local names (anonymous namespace, static) are also defined by another file of the same object
library, so the two cannot share a batch. Prints the fewest files that leave no clash, as
app/CMakeLists.txt's UNITY_ALONE wants them; -v also prints each clashing name and its files.
A heuristic reading of the sources, not a compiler: when CI's unity build fails with a
"redefinition", add the file it names to UNITY_ALONE by hand.
Usage: scripts/unity-clashes.py [-v]"""
import collections
import os
import re
import sys

APP = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'app')
KEYWORDS = {'if', 'for', 'while', 'switch', 'return', 'sizeof', 'decltype', 'operator', 'const',
            'constexpr', 'static', 'inline', 'auto', 'default', 'delete', 'override', 'Q_OBJECT'}


def strip(s):
    s = re.sub(r'//[^\n]*', '', s)
    s = re.sub(r'/\*.*?\*/', '', s, flags=re.S)
    s = re.sub(r'R"(\w*)\((.*?)\)\1"', '""', s, flags=re.S)
    s = re.sub(r'"(\\.|[^"\\\n])*"', '""', s)
    s = re.sub(r"'(\\.|[^'\\\n])'", "''", s)
    return re.sub(r'^\s*#[^\n]*', '', s, flags=re.M)


def local_names(text):
    """The names a file declares in anonymous namespaces, and its static or constexpr top-level ones."""
    names = set()
    segments, kinds, last = [], [], 0
    for m in re.finditer(r'namespace\s*\{|[{}]', text):
        seg = text[last:m.start()]
        if kinds and kinds[-1] == 'anon':
            segments.append((False, seg))
        elif all(k == 'ns' for k in kinds):
            segments.append((True, seg))
        t = m.group()
        if t.startswith('namespace'):
            kinds.append('anon')
        elif t == '{':
            before = text[max(0, m.start() - 200):m.start()]
            kinds.append('ns' if re.search(r'namespace\s+[\w:]+\s*$', before) else 'block')
        elif kinds:
            kinds.pop()
        last = m.end()
    for top, seg in segments:
        for st in (x.strip() for x in seg.split(';')):
            if not st or (top and not re.match(r'(static|constexpr)\b', st)) or st.startswith('using namespace'):
                continue
            m = (re.match(r'(?:template\s*<[^>]*>\s*)?(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)', st)
                 or re.match(r'using\s+(\w+)\s*=', st))
            if not m and '(' not in st.split('=')[0]:
                m = re.search(r'(\w+)\s*(\[[^\]]*\])?\s*(=|\{|$)', st)
            if not m:
                m = re.search(r'(\w+)\s*\(', st)
            if m and m.group(1) not in KEYWORDS:
                names.add(m.group(1))
    return names


def library(path):
    """The object library a source is compiled in (app/CMakeLists.txt)."""
    if re.match(r'core/(widgets|theme|navigation)/', path):
        return 'kit_ui'
    if path.startswith('core/'):
        return 'kit'
    if re.match(r'(screens/|main\.cpp)', path):
        return 'screens'
    return 'domain'


def main():
    where = collections.defaultdict(set)
    for d, _, files in os.walk(APP):
        for f in files:
            if f.endswith('.cpp'):
                path = os.path.relpath(os.path.join(d, f), APP)
                with open(os.path.join(d, f), encoding='utf-8') as fh:
                    for n in local_names(strip(fh.read())):
                        where[(library(path), n)].add(path)
    groups = {k: v for k, v in where.items() if len(v) > 1}
    if '-v' in sys.argv:
        for (lib, n), files in sorted(groups.items()):
            print(f'# {lib} {n}: {" ".join(sorted(files))}')
    alone = set()
    while True:
        left = [files - alone for files in groups.values() if len(files - alone) > 1]
        if not left:
            break
        counts = collections.Counter(f for files in left for f in files)
        alone.add(max(sorted(counts), key=lambda f: counts[f]))
    for f in sorted(alone):
        print(f'    {f}')


if __name__ == '__main__':
    main()
