#!/usr/bin/env python3
"""Builds the single-file page: inlines the styles, the page's scripts and the
worker's script into the template, and lists the hash of every inline script
and style in the page's Content-Security-Policy, so nothing else can run."""
import argparse
import base64
import hashlib
import os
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


# The page's scripts are ES modules, each with its own scope: a name belongs
# to the one file that declares it, and a file reaches another's only by
# importing it. Browsers run modules only from a URL, never inline from a
# file:// page under this policy, so the build links them itself: each
# module becomes a function whose closing return hands out its exports, run
# once, in the order the imports require. Only the forms the page uses are
# understood; anything else stops the build rather than being misread.
IMPORT = re.compile(r"^import\s*\{([^}]*)\}\s*from\s*'([^']+)';[ \t]*$", re.M)
EXPORT_DECLARATION = re.compile(r"^export\s+(?=(?:async\s+)?function\*?\s+(\w+)|const\s+(\w+)|class\s+(\w+))", re.M)
# A minified library closes with its list on the last line: "...}export{a as b};".
EXPORT_LIST = re.compile(r"(?:^|(?<=[;}]))export\s*\{([^}]*)\};?[ \t]*$", re.M)
STRICT = re.compile(r"^'use strict';[ \t]*\n", re.M)


def pairs(names, what):
    """"a, b as c" -> [(a, a), (b, c)]: each name and what it is called on the far side."""
    found = []
    for pair in names.split(","):
        if not pair.strip():
            continue
        local, _, other = (word.strip() for word in pair.partition(" as "))
        if not re.fullmatch(r"[\w$]+", local) or (other and not re.fullmatch(r"[\w$]+", other)):
            sys.exit(f"build_page: {what}: cannot read {pair.strip()!r}")
        found.append((local, other or local))
    return found


class Module:
    def __init__(self, key, path, text, classic_global=None):
        self.key, self.path = key, path
        if classic_global:
            # A classic script (emscripten's loader) that defines one global:
            # kept inside its own function, only that name comes out.
            self.imports, self.exports, self.body = [], [(classic_global, classic_global)], text
            return
        self.imports = [(source, pairs(names, path)) for names, source in IMPORT.findall(text)]
        body = IMPORT.sub("", text)
        self.exports = []
        for match in EXPORT_DECLARATION.finditer(body):
            name = next(n for n in match.groups() if n)
            self.exports.append((name, name))
        body = EXPORT_DECLARATION.sub("", body)
        for names in EXPORT_LIST.findall(body):
            self.exports += pairs(names, path)
        body = STRICT.sub("", EXPORT_LIST.sub("", body))
        # Every other import or export (default, let, re-exports, a dynamic
        # import) has no meaning here.
        leftover = re.search(r"^\s*(import|export)\b.*$", body, re.M)
        if leftover:
            sys.exit(f"build_page: {path}: cannot link {leftover.group(0).strip()!r}")
        self.body = body

    def linked(self, variables):
        lines = [f"// {os.path.basename(self.path) if self.key == self.path else self.key}", f"const {variables[self.key]} = (() => {{"]
        for source, names in self.imports:
            taken = ", ".join(f"{far}: {local}" if far != local else local for far, local in names)
            lines.append(f"const {{ {taken} }} = {variables[source]};")
        lines.append(self.body)
        members = ", ".join(f"{far}: {local}" if far != local else local for local, far in self.exports)
        lines.append(f"return Object.freeze({{ {members} }});")
        lines.append("})();")
        return "\n".join(lines)


def linked_modules(entry, libraries):
    """entry: the path of the module that starts the rest; libraries: name ->
    (path, classic global or None), what an import names instead of a
    relative path. One script: the modules in an order where each comes
    after every module it imports, each in its own scope."""
    modules, order, visiting = {}, [], set()

    def load(key, path, classic_global=None, importer=None):
        if key in modules:
            return
        if key in visiting:
            sys.exit(f"build_page: {importer} and {path} import each other; the page's modules form no cycle")
        visiting.add(key)
        module = Module(key, path, inline_safe(read(path), path), classic_global)
        for source, names in module.imports:
            load(*resolve(source, path), importer=path)
        visiting.discard(key)
        modules[key] = module
        order.append(module)

    def resolve(source, importer):
        if source.startswith("./") or source.startswith("../"):
            path = os.path.normpath(os.path.join(os.path.dirname(importer), source))
            return path, path
        if source not in libraries:
            sys.exit(f"build_page: {importer} imports {source!r}, which the build was not given")
        path, classic_global = libraries[source]
        return source, path, classic_global

    load(os.path.normpath(entry), os.path.normpath(entry))
    # Imports name their modules by path relative to the importer: the keys
    # must agree whichever file asks.
    for module in order:
        module.imports = [(resolve(source, module.path)[0], names) for source, names in module.imports]
    for module in order:
        for source, names in module.imports:
            missing = [far for far, _ in names if far not in {f for _, f in modules[source].exports}]
            if missing:
                sys.exit(f"build_page: {module.path} imports {missing} from {source}, which does not export them")
    variables = {m.key: f"module{i}" for i, m in enumerate(order)}
    return "'use strict';\n" + "\n".join(m.linked(variables) for m in order) + "\n"


def csp_hash(text):
    digest = hashlib.sha256(text.encode("utf-8")).digest()
    return "'sha256-" + base64.b64encode(digest).decode("ascii") + "'"


def libraries_of(given):
    """["client-zip=PATH", "tovrik-core=PATH:createTovrik"] -> name -> (path, classic global or None)."""
    libraries = {}
    for library in given:
        name, _, rest = library.partition("=")
        path, _, classic_global = rest.partition(":")
        libraries[name] = (path, classic_global or None)
    return libraries


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--template", required=True)
    parser.add_argument("--style", required=True)
    parser.add_argument("--library", action="append", default=[],
                        help="NAME=PATH: an ES module the page's modules import as NAME; "
                             "NAME=PATH:GLOBAL a classic script offered as a module exporting its GLOBAL")
    parser.add_argument("--page-module", required=True, help="the module that starts the page")
    parser.add_argument("--worker-module", required=True, help="the module that starts the worker")
    parser.add_argument("--version", required=True, help="Tovrik's version, from CMake's project(VERSION)")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    libraries = libraries_of(args.library)
    page = read(args.template)
    style = "\n" + inline_safe(read(args.style), args.style)
    scripts = ["\n" + linked_modules(args.page_module, libraries)]
    # The worker's source rides along as inert text; the page turns it into a
    # blob: URL and starts the worker from that.
    worker = "\n" + linked_modules(args.worker_module, libraries)

    # The policy's markers first: the inlined text cannot then be mistaken
    # for one.
    pieces = [
        ("@script-hashes", " ".join(csp_hash(s) for s in scripts)),
        ("@style-hashes", csp_hash(style)),
        ("@version", args.version),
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
