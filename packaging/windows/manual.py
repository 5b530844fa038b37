#!/usr/bin/env python3
"""The operator's manual for Windows users: chapters of the documentation as one HTML page.

    manual.py CMARK OUT.html TITLE SOURCE...

SOURCE is a Markdown file taken whole (`docs/panel.md`) or one section of it (`README.md#The
control panel`: from that heading to the next of the same or a higher level). Each chapter's top
heading becomes a second-level heading under the manual's title. The images the chapters show are
copied into a folder named after the page (`manual/` beside `manual.html`), which is emptied first
so that an image no chapter shows any more does not stay. Links to another included chapter become
links within the page; links to anything the installed program folder does not hold (other
chapters, the repository's files) keep their text and lose the link. CMARK is the GitHub-flavoured
CommonMark converter (cmark-gfm) that turns the Markdown into HTML.
"""

import html
import os
import re
import shutil
import subprocess
import sys

FENCE = re.compile(r"^\s*(```|~~~)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
# ![alt](target "title") and [text](target "title"); nested brackets are not used in the docs.
LINK = re.compile(r'(!?)\[([^\]]*)\]\(\s*([^)\s]+)(\s+"[^"]*")?\s*\)')


class ManualError(Exception):
    pass


def slug(text):
    """The anchor a heading gets, as the repository's web view makes it."""
    text = re.sub(r"<[^>]+>", "", html.unescape(text)).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def outside_fences(lines):
    """Yields (index, line, in_fence) so that code blocks are left alone."""
    in_fence = False
    for index, line in enumerate(lines):
        if FENCE.match(line):
            yield index, line, True
            in_fence = not in_fence
            continue
        yield index, line, in_fence


def read_source(source):
    """The chapter's file, its lines and its title."""
    path, _, section = source.partition("#")
    try:
        with open(path, encoding="utf-8") as handle:
            lines = handle.read().splitlines()
    except OSError as error:
        raise ManualError(f"cannot read {path}: {error.strerror}") from error
    headings = [(i, HEADING.match(line)) for i, line, fenced in outside_fences(lines)
                if not fenced and HEADING.match(line)]
    if not section:
        if not headings:
            raise ManualError(f"{path} has no heading to title its chapter")
        return path, lines, headings[0][1].group(2)
    for position, (start, match) in enumerate(headings):
        if match.group(2) == section:
            level = len(match.group(1))
            end = len(lines)
            for later, later_match in headings[position + 1:]:
                if len(later_match.group(1)) <= level:
                    end = later
                    break
            return path, lines[start:end], section
    raise ManualError(f"{path} has no section headed \"{section}\"")


def chapter_markdown(path, lines, included, images, image_dir_name):
    """The chapter's Markdown with its headings moved under the manual's title, its images
    pointing at the copies and its links kept only where they lead within the page."""
    top = min((len(HEADING.match(line).group(1)) for _, line, fenced in outside_fences(lines)
               if not fenced and HEADING.match(line)), default=2)
    shift = 2 - top
    base = os.path.dirname(os.path.abspath(path))

    def relink(match):
        bang, text, target, title = match.group(1), match.group(2), match.group(3), match.group(4)
        if bang:
            if re.match(r"^[a-z]+:", target):
                raise ManualError(f"{path}: the image {target} is not part of the repository")
            source = os.path.normpath(os.path.join(base, target))
            if not os.path.isfile(source):
                raise ManualError(f"{path}: the image {target} does not exist")
            name = os.path.basename(source)
            if images.setdefault(name, source) != source:
                raise ManualError(f"{path}: two images are named {name}")
            return f"![{text}]({image_dir_name}/{name}{title or ''})"
        if re.match(r"^[a-z]+:", target) or target.startswith("#"):
            return match.group(0)
        file_part, _, fragment = target.partition("#")
        chapter = included.get(os.path.normpath(os.path.join(base, file_part)))
        if chapter is not None:
            return f"[{text}](#{fragment or slug(chapter)})"
        return text

    # Runs of lines outside code blocks, so that a link's text may wrap onto the next line.
    runs = []
    for _, line, fenced in outside_fences(lines):
        if not fenced:
            heading = HEADING.match(line)
            if heading:
                level = min(6, max(2, len(heading.group(1)) + shift))
                line = "#" * level + " " + heading.group(2)
        if runs and runs[-1][0] == fenced:
            runs[-1][1].append(line)
        else:
            runs.append((fenced, [line]))
    text = "\n".join("\n".join(run) if fenced else LINK.sub(relink, "\n".join(run))
                     for fenced, run in runs)
    return text + "\n"


def with_anchors(body):
    """Gives every heading an id, numbered like the web view when two headings share a text."""
    seen = {}

    def anchor(match):
        level, inner = match.group(1), match.group(2)
        base = slug(inner)
        count = seen.get(base, 0)
        seen[base] = count + 1
        name = base if count == 0 else f"{base}-{count}"
        return f'<h{level} id="{name}">{inner}</h{level}>'

    return re.sub(r"<h([1-6])>(.*?)</h\1>", anchor, body, flags=re.S)


STYLE = """
body { font-family: "Segoe UI", Tahoma, sans-serif; max-width: 56em; margin: 1em auto;
       padding: 0 1em; line-height: 1.45; color: #1b1b1b; }
code, pre { font-family: Consolas, "Courier New", monospace; background: #f3f3f3; }
pre { padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.5em; vertical-align: top; }
img { max-width: 100%; }
nav li { margin: 0.2em 0; }
"""


def build(cmark, out_path, title, sources):
    chapters = [read_source(source) for source in sources]
    included = {os.path.normpath(os.path.abspath(path)): chapter_title
                for (path, _, chapter_title), source in zip(chapters, sources)
                if "#" not in source}
    out_dir = os.path.dirname(os.path.abspath(out_path))
    image_dir_name = os.path.splitext(os.path.basename(out_path))[0]
    images = {}
    markdown = "".join(chapter_markdown(path, lines, included, images, image_dir_name)
                       for path, lines, _ in chapters)
    try:
        converted = subprocess.run([cmark, "--extension", "table", "--extension", "autolink",
                                    "--to", "html"], input=markdown, capture_output=True,
                                   text=True, encoding="utf-8", check=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        raise ManualError(f"{cmark} did not convert the chapters: {error}") from error
    body = with_anchors(converted)
    contents = "\n".join(f'<li><a href="#{slug(chapter_title)}">{html.escape(chapter_title)}</a></li>'
                         for _, _, chapter_title in chapters)
    page = (f'<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
            f"<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n"
            f"<h1>{html.escape(title)}</h1>\n<nav>\n<ul>\n{contents}\n</ul>\n</nav>\n"
            f"{body}</body>\n</html>\n")

    image_dir = os.path.join(out_dir, image_dir_name)
    shutil.rmtree(image_dir, ignore_errors=True)
    os.makedirs(image_dir)
    for name, source in sorted(images.items()):
        shutil.copyfile(source, os.path.join(image_dir, name))
    # Written last and whole, so that a failed run leaves no page that looks complete.
    temporary = out_path + ".part"
    with open(temporary, "w", encoding="utf-8", newline="\n") as handle:
        handle.write(page)
    os.replace(temporary, out_path)


def main(argv):
    if len(argv) < 5:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    try:
        build(argv[1], argv[2], argv[3], argv[4:])
    except ManualError as error:
        print(f"manual.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
