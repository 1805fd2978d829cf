#!/usr/bin/env python3
"""Builds the single-file page: inlines the styles, the page's scripts and the
worker's script into the template, and lists the hash of every inline script
and style in the page's Content-Security-Policy, so nothing else can run."""
import argparse
import base64
import hashlib
import re
import sys


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def inline_safe(text, what):
    # Inside <script> and <style> only these sequences could end the element
    # early or change how the HTML parser reads the rest.
    for bad in ("</script", "<!--", "</style"):
        if bad in text.lower():
            sys.exit(f"build_page: {what} contains {bad!r}; it cannot be inlined as it stands")
    return text


def as_classic_script(global_name, module_text, what):
    """An ES module whose only export is its last statement, export{a as b,...},
    becomes a classic script defining one global object of those names: the
    page's scripts stay classic and share nothing else with the library."""
    ending = re.search(r"export\s*\{([^}]*)\};?\s*$", module_text)
    if not ending or module_text.count("export") != 1 or "import" in module_text:
        sys.exit(f"build_page: {what} is not a self-contained module with one closing export")
    members = []
    for pair in ending.group(1).split(","):
        local, _, exported = (word.strip() for word in pair.partition(" as "))
        members.append(f"{exported or local}: {local}")
    body = module_text[:ending.start()]
    return f"const {global_name} = (() => {{\n{body}\nreturn {{ {', '.join(members)} }};\n}})();\n"


def csp_hash(text):
    digest = hashlib.sha256(text.encode("utf-8")).digest()
    return "'sha256-" + base64.b64encode(digest).decode("ascii") + "'"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--template", required=True)
    parser.add_argument("--style", required=True)
    parser.add_argument("--page-library", action="append", default=[],
                        help="NAME=PATH: an ES module offered to the page's scripts as the global NAME")
    parser.add_argument("--page-script", action="append", default=[])
    parser.add_argument("--worker-script", action="append", default=[])
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    page = read(args.template)
    style = "\n" + inline_safe(read(args.style), args.style)
    scripts = []
    for library in args.page_library:
        name, _, path = library.partition("=")
        scripts.append("\n" + inline_safe(as_classic_script(name, read(path), path), path))
    scripts += ["\n" + inline_safe(read(path), path) for path in args.page_script]
    # The worker's source rides along as inert text; the page turns it into a
    # blob: URL and starts the worker from that.
    worker = "\n;\n".join(inline_safe(read(path), path) for path in args.worker_script)

    # The policy's markers first: the inlined text cannot then be mistaken
    # for one.
    pieces = [
        ("@script-hashes", " ".join(csp_hash(s) for s in scripts)),
        ("@style-hashes", csp_hash(style)),
        ("<!-- @style -->", f"<style>{style}</style>"),
        ("<!-- @page-scripts -->", "\n".join(f"<script>{s}</script>" for s in scripts)),
        ("<!-- @worker-script -->", f'<script type="text/plain" id="worker-source">{worker}</script>'),
    ]
    for marker, text in pieces:
        if page.count(marker) != 1:
            sys.exit(f"build_page: the template must hold {marker!r} exactly once")
        page = page.replace(marker, text)
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
