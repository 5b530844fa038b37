#!/usr/bin/env python3
"""Every relative link of the documentation leads somewhere: the file exists and, when the link
names a heading (#anchor), the file has that heading, by the anchors a Markdown viewer makes.

    links_check.py SOURCE_DIR
"""
import pathlib
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")


def anchors(path):
    """The anchors of a file's headings: lower case, punctuation dropped, blanks as dashes,
    a repeat numbered."""
    seen = {}
    result = set()
    in_code = False
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("```"):
            in_code = not in_code
        if in_code:
            continue
        match = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not match:
            continue
        slug = re.sub(r"[^\w\- ]", "", match.group(1).lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        result.add(slug if count == 0 else f"{slug}-{count}")
    return result


def links(path):
    in_code = False
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("```"):
            in_code = not in_code
        if in_code:
            continue
        for target in LINK.findall(re.sub(r"`[^`]*`", "", line)):
            yield number, target


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    files = [root / "README.md", root / "CONTRIBUTING.md", *sorted((root / "docs").glob("*.md"))]
    faults = []
    checked = 0
    for path in files:
        if not path.is_file():
            faults.append(f"{path.relative_to(root)}: missing")
            continue
        for number, target in links(path):
            if re.match(r"^[a-z]+:", target):
                continue  # a web address or mail: not followed here
            checked += 1
            where = f"{path.relative_to(root)}:{number}: {target}"
            name, _, anchor = target.partition("#")
            goal = (path.parent / name).resolve() if name else path
            if not goal.exists():
                faults.append(f"{where}: no such file")
            elif anchor and (not goal.is_file() or anchor not in anchors(goal)):
                faults.append(f"{where}: no heading with that anchor")
    for fault in faults:
        print(fault)
    print(f"{checked} links checked, {len(faults)} broken")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
