"""Reading the project's documents: their code blocks and their prose.

The README's Markdown keeps code in blocks indented by four spaces; the
manual page keeps it between .nf and .fi; the Windows zip's README.txt
indents its commands.  The tests take the commands they run from here, so a
document and its test cannot drift apart.
"""

import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def read(name):
    with open(os.path.join(ROOT, name), encoding="utf-8") as f:
        return f.read()


def markdown_blocks(text):
    """The indented code blocks of a Markdown text, each a list of lines
    without their indentation; an empty line inside a block stays in it."""
    blocks, block, previous_blank = [], None, True
    for line in text.split("\n"):
        if block is not None and (line.startswith("    ") or line == ""):
            block.append(line[4:])
            continue
        if block is not None:
            while block and block[-1] == "":
                block.pop()
            blocks.append(block)
            block = None
        if line.startswith("    ") and previous_blank:
            block = [line[4:]]
        previous_blank = line == ""
    if block is not None:
        while block and block[-1] == "":
            block.pop()
        blocks.append(block)
    return blocks


def markdown_section(text, heading):
    """The text under `heading` (a whole line such as "## Installing") up to
    the next heading of the same or a higher level."""
    level = heading.split(" ")[0]
    lines = text.split("\n")
    start = lines.index(heading) + 1
    end = start
    while end < len(lines):
        mark = lines[end].split(" ")[0]
        if mark and set(mark) == {"#"} and len(mark) <= len(level):
            break
        end += 1
    return "\n".join(lines[start:end])


def roff_unescape(text):
    text = re.sub(r"\\f[BIRP]", "", text)
    text = text.replace("\\(bu", "").replace("\\-", "-").replace("\\e", "\\").replace("\\c", "")
    return text


def roff_blocks(text):
    """The .nf ... .fi blocks of a manual page, unescaped."""
    blocks, block = [], None
    for line in text.split("\n"):
        if line == ".nf":
            block = []
        elif line == ".fi":
            blocks.append(block)
            block = None
        elif block is not None:
            block.append(roff_unescape(line))
    return blocks


def roff_prose(text):
    """A manual page's text without its requests, unescaped, one line."""
    lines = []
    for line in text.split("\n"):
        if line.startswith("."):
            request, _, rest = line.partition(" ")
            if request in (".B", ".I", ".BR", ".IR", ".BI", ".IB") and rest:
                lines.append(rest.replace('"', ""))
            continue
        lines.append(line)
    return words(roff_unescape("\n".join(lines)))


def indented_lines(text):
    """The lines of a plain text indented by four spaces or more, stripped."""
    return [line.strip() for line in text.split("\n") if line.startswith("    ")]


def words(text):
    """The text as one line, white space runs made one blank, Markdown's
    code marks dropped: for comparing prose across formats."""
    return " ".join(text.replace("`", "").split())
