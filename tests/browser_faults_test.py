#!/usr/bin/python3
"""The page when things break: every file ends, done or failed, whatever
fails, and the files after a failure convert byte for byte as the command
line does.

Each fault is made on purpose in a real browser, over a loopback http://
server (127.0.0.1 only; the origin-private file system needs a real
origin): a throw in the module as a file starts, a trap in the middle of a
file, the worker ended midway (it never answers again), a file deleted and
a file cut short while it is read, a file moved away and then back before
"Try again", a folder whose file writes fail ("Save all into a folder…"
must leave nothing behind, and a second try writes the same names), and
"Download all"'s ZIP, whose address must be let go once its download has
started; then the worker's death, a file removed and a part that cannot be
made in the middle of a card of a dozen files converting side by side. The
faults reach into the page only through its test hooks,
window.tovrikWorkerHook (web/conversion.js) and window.tovrikPickFolder
(web/save_folder.js).

Each fault is a list of steps (open, run a script, choose files, wait, act
on a file, click, collect what the page shows) that Selenium plays in
Chromium and in WebKit (under Xvfb), and tests/browser_faults_firefox.mjs
in Firefox; the checks are the same. The folder and the ZIP are checked in
Chromium, the one engine here that writes into a picked folder.

    /usr/bin/python3 tests/browser_faults_test.py PAGE TOVRIK NODE_MODULES [ENGINES]
"""
import hashlib
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from browser_test import FIREFOX, MINIBROWSER, check, recorder, start_browser, stem, wait_until_downloaded, webkit_session

SLICE = 4 * 1024 * 1024  # the page reads a recording in slices of this size
# Read in four slices: long enough to be broken midway.
BIG = recorder(4, 4 * SLICE - 512, 21)
AROUND = {
    "before.rk": recorder(4, 40000, 22),
    "after.rk": recorder(3, 3 * 9000 + 1, 23),
    "last.vrx": recorder(5, 5 * 7000 + 2, 24),
}
STOPPED = "The converter stopped unexpectedly."
NO_ANSWER = "The converter stopped answering."
UNREADABLE = "The browser could not read this file."
UNKEPT = "The browser ran out of room for the WAV file"
SAVE_FAILED = "This WAV file could not be saved in the folder."
NO_START = "The browser could not start the converter: this device may be short of memory"
TOO_OLD = "This browser cannot run the converter."


# name, the faulty file, how it breaks, what the test does to the file while
# its first slices are held back ("remove" or "truncate"), what its card
# must say.
FAULTS = [
    ("a throw as the module starts a file", "crash.rk", {"crashAt": "crash.rk"}, None, STOPPED),
    ("a trap in the module midway", "trap.rk", {"trapIn": "trap.rk"}, None, STOPPED),
    ("the worker ended midway", "killed.rk", {"killIn": "killed.rk"}, None, NO_ANSWER),
    ("the file deleted while it is read", "deleted.rk", {"holdIn": "deleted.rk"}, "remove", UNREADABLE),
    ("the file cut short while it is read", "cut.rk", {"holdIn": "cut.rk"}, "truncate", UNREADABLE),
    ("a part that cannot even be made", "detached.rk", {"detachIn": "detached.rk"}, None, UNKEPT),
]

# The page's own waits: the browser never says it holds the WAV's parts
# (Chromium, WebKit) or never makes the WAV once the worker is done
# (Firefox), with the page's patience cut to 3 s; and User Timing throwing
# as the first WAV is offered (performance.measure with options, in older
# browsers). name, what breaks, [(file, its card's end: None for done)].
PAGE_FAULTS = [
    ("the browser never holds the WAV", {"neverHeld": True},
     [("unheld.rk", UNKEPT)]),
    ("User Timing throws", {"measureThrows": True},
     [("before.rk", None), ("after.rk", None), ("last.vrx", None)]),
]
BREAK_PAGE = """
const fault = arguments[0];
if (fault.neverHeld) {
  window.tovrikWorkerHook = { patienceMs: 3000 };
  const [arrayBuffer, blob] = [Blob.prototype.arrayBuffer, Response.prototype.blob];
  const never = () => new Promise(() => {});
  // Only a part's last byte is read to learn the part is held.
  Blob.prototype.arrayBuffer = function () { return this.size === 1 ? never() : arrayBuffer.call(this); };
  Response.prototype.blob = function () { blob.call(this).catch(() => {}); return never(); };
}
if (fault.measureThrows) {
  performance.measure = () => { throw new TypeError('a test: performance.measure takes no options here'); };
}
"""
SETTLE_SECONDS = 40  # the watchdog's 10 s and more

# name, what keeps the converter from starting, what both cards must say:
# "too old" only for a browser that lacks what the converter needs.
START_FAULTS = [
    ("the module cannot start: out of memory", {"module": True}, NO_START),
    ("the module cannot start: no WebAssembly vectors", {"module": True, "noVectors": True}, TOO_OLD),
    ("no worker may start: a policy refuses it", {"worker": "refused"}, NO_START),
    ("no worker at all", {"worker": "none"}, TOO_OLD),
]

# Keeps the converter from starting, in every worker from now on (module:
# the compiled module is refused, as when memory runs out; noVectors: the
# worker then finds no WebAssembly vectors either), or keeps any worker
# from starting (worker: "refused" throws as a policy would, "none" takes
# workers away). window.mend() puts everything back.
BREAK_START = """
const fault = arguments[0];
const realWorker = window.Worker;
window.tovrikWorkerHook = {
  source: (text) => text + (fault.module ? `
;self.tovrikModuleHook = () => { throw new RangeError('WebAssembly.Memory(): could not allocate memory (a test)'); };` : '')
    + (fault.noVectors ? '\\n;WebAssembly.validate = () => false;' : ''),
};
if (fault.worker === 'refused') {
  window.Worker = function () { throw new DOMException('a test: refused by the policy', 'SecurityError'); };
} else if (fault.worker === 'none') {
  window.Worker = undefined;
}
window.mend = () => {
  window.Worker = realWorker;
  delete window.tovrikWorkerHook;
};
"""

# Breaks what the arguments ask for, in every worker the page starts from
# now on: crashAt (a throw as the module starts that file), trapIn (the
# module traps in that file's 20th step), killIn (the worker is ended at
# that file's first progress), atOnce (how many files convert at once;
# the page's own choice if not given), holdIn (that file's slices are held back
# from the worker until window.release()), detachIn (the bytes of that
# file's first part are gone before the page keeps them: the part cannot
# even be made).
BREAK = """
const fault = arguments[0];
window.heldSlices = [];
window.released = false;
window.tovrikWorkerHook = {
  atOnce: fault.atOnce,
  source: (text) => text + `
;self.tovrikModuleHook = ((module) => {
  const start = module.ccall;
  const step = module._tovrikStep;
  let name = '';
  let steps = 0;
  module.ccall = function (what, ...rest) {
    if (what === 'tovrikStart') {
      [name, steps] = [rest[2][0], 0];
      if (name === ${JSON.stringify(fault.crashAt || '')}) throw new Error('a test: the module fails to start');
    }
    return start.call(this, what, ...rest);
  };
  // emscripten's export replaces itself on its first call: the stand-in
  // stays put.
  const trapping = (...args) => {
    if (name === ${JSON.stringify(fault.trapIn || '')} && ++steps === 20) throw new WebAssembly.RuntimeError('unreachable');
    return step(...args);
  };
  Object.defineProperty(module, '_tovrikStep', { get: () => trapping, set: () => {} });
  return module;
});`,
  started(worker) {
    const post = worker.postMessage.bind(worker);
    const names = new Map();
    worker.postMessage = (message, transfer) => {
      if (message.type === 'start') names.set(message.id, message.name);
      if (message.type === 'slice' && names.get(message.id) === fault.holdIn && !window.released) {
        window.heldSlices.push([post, message, transfer]);
        return;
      }
      post(message, transfer);
    };
    // Each held slice goes to the worker it was meant for: files convert
    // side by side, each in a worker of its own.
    window.release = () => {
      window.released = true;
      window.heldSlices.splice(0).forEach(([toItsWorker, message, transfer]) => toItsWorker(message, transfer));
    };
    worker.addEventListener('message', (event) => {
      if (event.data.type === 'progress' && names.get(event.data.id) === fault.killIn) worker.terminate();
    });
    const deliver = worker.onmessage;
    worker.onmessage = (event) => {
      if (event.data.type === 'part' && names.get(event.data.id) === fault.detachIn) {
        structuredClone(event.data.buffer, { transfer: [event.data.buffer] });
      }
      deliver(event);
    };
  },
};
"""

# Each entry's state and plain words, and the SHA-256 of each done one's
# WAV (an expression: a promise of them). The WAV itself, some tens of MiB,
# would take WebDriver seconds to carry.
COLLECT = """(async () => {
  const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
  return Promise.all(Array.from(document.querySelectorAll('#results li'), async (item) => {
    const recording = window.tovrikPage.recordings.find((r) => r.item === item);
    return {
      name: item.dataset.recording,
      state: item.dataset.state,
      problem: item.querySelector('.problem')?.textContent || null,
      detail: item.querySelector('.tool-message samp')?.textContent || null,
      tryAgain: item.querySelectorAll('button.try-again').length,
      links: item.querySelectorAll('a[download]').length,
      wav: recording && window.tovrikPage.wavHeld(recording)
        ? hex(await crypto.subtle.digest('SHA-256', await (await window.tovrikPage.wavOf(recording)).arrayBuffer())) : null,
    };
  }));
})()"""

# True once count entries have all ended.
SETTLED = """(() => document.querySelectorAll('#results li').length === %d
  && !document.querySelector('#results li[data-state="converting"]'))()"""
HELD = "window.heldSlices.length >= 2"

# The origin-private folder "saved", behind a picker whose file writes fail
# while window.failWrites holds: the disk full, as a folder on it would say.
FAILING_FOLDER = """
const done = arguments[arguments.length - 1];
window.failWrites = true;
const failing = (folder) => ({
  kind: 'directory',
  name: folder.name,
  getDirectoryHandle: async (name, options) => failing(await folder.getDirectoryHandle(name, options)),
  removeEntry: (name, options) => folder.removeEntry(name, options),
  getFileHandle: async (name, options) => {
    const file = await folder.getFileHandle(name, options);
    return {
      kind: 'file',
      name: file.name,
      createWritable: async () => {
        const real = await file.createWritable();
        if (!window.failWrites) return real;
        return new WritableStream({
          async write() {
            await real.abort();
            throw new DOMException('There is not enough space on the disk.', 'QuotaExceededError');
          },
          close: () => real.close(),
          abort: (reason) => real.abort(reason),
        });
      },
    };
  },
});
navigator.storage.getDirectory().then(async (root) => {
  await root.removeEntry('saved', { recursive: true }).catch(() => {});
  const saved = await root.getDirectoryHandle('saved', { create: true });
  window.tovrikPickFolder = async () => failing(saved);
}).then(() => done('ready'), (error) => done(String(error)));
"""

SAVED_FILES = """
const done = arguments[arguments.length - 1];
navigator.storage.getDirectory().then((root) => root.getDirectoryHandle('saved')).then(async (saved) => {
  const files = {};
  for await (const [name, handle] of saved.entries()) {
    files[name] = handle.kind === 'file' ? (await handle.getFile()).size : 'folder';
  }
  return files;
}).then(done, (error) => done(String(error)));
"""

# Every object URL the page makes and lets go of, from now on.
WATCH_URLS = """
window.madeUrls = [];
window.revokedUrls = [];
const [create, revoke] = [URL.createObjectURL, URL.revokeObjectURL];
URL.createObjectURL = (blob) => {
  const url = create.call(URL, blob);
  window.madeUrls.push([url, blob.type]);
  return url;
};
URL.revokeObjectURL = (url) => {
  window.revokedUrls.push(url);
  revoke.call(URL, url);
};
"""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def command_line_wavs(tovrik, folder, names):
    wavs = {}
    for name in names:
        subprocess.run([tovrik, name, "expected.wav"], cwd=folder, check=True, capture_output=True)
        with open(os.path.join(folder, "expected.wav"), "rb") as f:
            wavs[name] = f.read()
        os.remove(os.path.join(folder, "expected.wav"))
    return wavs


def write(folder, files):
    for name, contents in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(contents)


# The steps, as both runners play them.
def opened(url):
    return {"do": "open", "url": url}


def script(source, *args):
    return {"do": "script", "source": source, "args": list(args)}


def chosen(folder, names):
    return {"do": "choose", "files": [os.path.join(folder, n) for n in names]}


def waited(expression, timeout, give_up=False):
    """give_up: on timeout go on (what is collected next shows what hung)."""
    return {"do": "wait", "until": expression, "timeout": timeout, "giveUp": give_up}


def on_file(op, path, to=None):
    return {"do": "file", "op": op, "path": path, "to": to}


def clicked(selector):
    return {"do": "click", "selector": selector}


def collected(name):
    return {"do": "collect", "as": name, "expression": COLLECT}


def settle(count):
    return waited(SETTLED % count, SETTLE_SECONDS, give_up=True)


# A card: the faulty file in the middle of a dozen, the others converting
# side by side with it.
CARD = {f"card{i:02}.rk": name for i, name in enumerate(list(AROUND) * 4)}
MID_CARD = [
    ("the worker ended mid-card", "killed-mid.rk", {"killIn": "killed-mid.rk"}, None, NO_ANSWER),
    ("the file deleted mid-card", "deleted-mid.rk", {"holdIn": "deleted-mid.rk"}, "remove", UNREADABLE),
    ("a part that cannot be made mid-card", "detached-mid.rk", {"detachIn": "detached-mid.rk"}, None, UNKEPT),
]


def fault_steps(url, folder, fault, around=tuple(AROUND)):
    _, faulty, breaking, during, _ = fault
    names = [around[0], faulty, *around[1:]] if len(around) < 4 else \
        [*around[:len(around) // 2], faulty, *around[len(around) // 2:]]
    steps = [opened(url), script(BREAK, breaking), chosen(folder, names)]
    if during:
        steps += [waited(HELD, 30), on_file(during, os.path.join(folder, faulty)), script("window.release()")]
    return steps + [settle(len(names)), collected("settled")]


def page_fault_steps(url, folder, fault):
    names = [name for name, _ in fault[2]]
    return [opened(url), script(BREAK_PAGE, fault[1]), chosen(folder, names), settle(len(names)),
            collected("settled")]


def check_page_fault(results, expected, fault):
    where, _, ends = fault
    entries = entries_of(results["settled"], where)
    for name, words in ends:
        if words:
            check_failed(entries, name, words, where)
        else:
            check_done(entries, {name: expected[name]}, where)


def check_fault(results, expected, fault, around=tuple(AROUND)):
    where, faulty, _, _, words = fault
    entries = entries_of(results["settled"], where)
    check_failed(entries, faulty, words, where)
    check_done(entries, {name: expected[name] for name in around}, where)


def start_fault_steps(url, folder, fault):
    """Both files fail; mended, the first converts on "Try again"."""
    names = ["before.rk", "after.rk"]
    return [opened(url), script(BREAK_START, fault[1]), chosen(folder, names), settle(len(names)),
            collected("failed"), script("window.mend()"),
            clicked('#results li[data-recording="before.rk"] button.try-again'), settle(len(names)), collected("again")]


def check_start_fault(results, expected, fault):
    where, _, words = fault
    for name in ("before.rk", "after.rk"):
        check_failed(entries_of(results["failed"], where), name, words, where)
    check_done(entries_of(results["again"], where), {"before.rk": expected["before.rk"]}, where)


def try_again_steps(url, folder):
    """gone.rk is moved away while the file before it is read, fails, comes
    back, and converts on "Try again"."""
    gone, away = os.path.join(folder, "gone.rk"), os.path.join(folder, "away.rk")
    names = ["slow.rk", "gone.rk", "after.rk"]
    # One at a time: gone.rk must still wait its turn when it is moved away.
    return [opened(url), script(BREAK, {"holdIn": "slow.rk", "atOnce": 1}), chosen(folder, names), waited(HELD, 30),
            on_file("rename", gone, away), script("window.release()"), settle(len(names)), collected("failed"),
            on_file("rename", away, gone), clicked('#results li[data-recording="gone.rk"] button.try-again'),
            settle(len(names)), collected("again")]


def check_try_again(results, expected):
    where = "Try again"
    check_failed(entries_of(results["failed"], where), "gone.rk", UNREADABLE, where)
    check_done(entries_of(results["again"], where), {n: expected[n] for n in ("gone.rk", "after.rk")}, where)


def entries_of(collected_entries, where):
    check(isinstance(collected_entries, list), f"{where}: collecting the entries: {collected_entries}")
    return {entry["name"]: entry for entry in collected_entries}


def check_done(entries, expected, where):
    for name, wav in expected.items():
        entry = entries[name]
        check(entry["state"] == "done" and entry["links"] == 1 and not entry["tryAgain"],
              f"{where}: {name} ended {entry['state']}: {entry['problem']} ({entry['detail']})")
        check(entry["wav"] == hashlib.sha256(wav).hexdigest(), f"{where}: {name}'s WAV differs from the command line's")


def check_failed(entries, name, words, where):
    entry = entries[name]
    check(entry["state"] == "failed" and entry["problem"] and entry["problem"].startswith(words),
          f"{where}: {name} ended {entry['state']} saying {entry['problem']!r}, not {words!r}")
    check(not entry["links"] and entry["wav"] is None, f"{where}: {name}: nothing to download after a failure")
    check(entry["tryAgain"] == 1, f"{where}: {name}: a failed entry offers \"Try again\"")


def act_on_file(step):
    if step["op"] == "remove":
        os.remove(step["path"])
    elif step["op"] == "truncate":
        os.truncate(step["path"], os.path.getsize(step["path"]) // 2)
    else:
        os.rename(step["path"], step["to"])


def play_in_selenium(driver, steps):
    """Plays the steps in Chromium or WebKit; returns what was collected."""
    results = {}
    for step in steps:
        if step["do"] == "open":
            driver.get(step["url"])
            WebDriverWait(driver, 10).until(lambda d: d.execute_script("return document.readyState") == "complete")
        elif step["do"] == "script":
            driver.execute_script(step["source"], *step["args"])
        elif step["do"] == "choose":
            driver.find_element(By.ID, "recordings").send_keys("\n".join(step["files"]))
        elif step["do"] == "wait":
            try:
                WebDriverWait(driver, step["timeout"], 0.05).until(lambda d: d.execute_script("return " + step["until"]))
            except Exception:  # noqa: BLE001 - a timeout is reported below, or by what is collected next
                check(step["giveUp"], f"waited {step['timeout']} s for {step['until']}")
        elif step["do"] == "file":
            act_on_file(step)
        elif step["do"] == "click":
            # The element itself, not the point where it stood: the list may
            # still be scrolling it into view, and a click that lands beside
            # it would leave the stale failure for the next wait to find.
            driver.execute_script("arguments[0].click()", driver.find_element(By.CSS_SELECTOR, step["selector"]))
        elif step["do"] == "collect":
            results[step["as"]] = driver.execute_async_script(
                f"const done = arguments[arguments.length - 1]; {step['expression']}.then(done, (e) => done(String(e)))")
    return results


def play_in_firefox(plans, modules, work):
    """Plays each plan's steps in Firefox (tests/browser_faults_firefox.mjs)."""
    plan_path = os.path.join(work, "firefox-faults.json")
    with open(plan_path, "w") as f:
        json.dump({"firefox": FIREFOX, "modules": modules, "plans": plans}, f)
    script_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "browser_faults_firefox.mjs")
    run = subprocess.run(["node", script_path, plan_path], capture_output=True, text=True, timeout=900,
                         env=dict(os.environ, HOME=tempfile.mkdtemp(dir=work)))
    check(run.returncode == 0, f"Firefox: {run.stderr[-3000:]}")
    return json.loads(run.stdout.strip().splitlines()[-1])


def failed_save_and_zip(driver, url, folder, expected, downloads):
    """A save that fails leaves no file; the next one writes the same names.
    Then "Download all": the ZIP arrives whole, and its address is let go."""
    where = "a failed save"
    play_in_selenium(driver, [opened(url)])
    check(driver.execute_async_script(FAILING_FOLDER) == "ready", f"{where}: the origin-private folder")
    names = ["before.rk", "after.rk"]
    play_in_selenium(driver, [chosen(folder, names), waited(SETTLED % len(names), SETTLE_SECONDS)])
    driver.find_element(By.ID, "save-all").click()
    WebDriverWait(driver, 30, 0.05).until(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#results li[data-saved]")) == 2)
    notes = driver.execute_script("return Array.from(document.querySelectorAll('#results .save-note'), (n) => n.textContent)")
    check(notes == [SAVE_FAILED] * 2, f"{where}: the entries say {notes}")
    left = driver.execute_async_script(SAVED_FILES)
    check(left == {}, f"{where}: the failed saves left {left} in the folder")
    driver.execute_script("window.failWrites = false; "
                          "document.querySelectorAll('#results li').forEach((i) => delete i.dataset.saved)")
    driver.find_element(By.ID, "save-all").click()
    WebDriverWait(driver, 30, 0.05).until(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#results li[data-saved]")) == 2)
    saved = driver.execute_async_script(SAVED_FILES)
    wanted = {stem(n) + ".wav": len(expected[n]) for n in names}
    check(saved == wanted, f"{where}: saved again, the folder holds {saved}, not {wanted}")

    where = "the ZIP's address"
    driver.execute_script(WATCH_URLS)
    driver.find_element(By.ID, "download-all").click()
    path = os.path.join(downloads, "recordings.zip")
    wait_until_downloaded(path, timeout=60)
    made = [u for u, kind in driver.execute_script("return window.madeUrls") if kind == "application/zip"]
    check(len(made) == 1, f"{where}: the ZIP's object URLs {made}")
    WebDriverWait(driver, 30, 0.2).until(lambda d: made[0] in d.execute_script("return window.revokedUrls"),
                                          f"{where}: {made[0]} is still held after its download")
    with zipfile.ZipFile(path) as archive:
        check(archive.testzip() is None and sorted(archive.namelist()) == sorted(stem(n) + ".wav" for n in names),
              f"{where}: the downloaded ZIP holds {archive.namelist()}")
        for name in names:
            check(archive.read(stem(name) + ".wav") == expected[name], f"{where}: {name} in the ZIP")


def cases(url, folder, expected, waits_for_storage=True):
    """[(name, steps, check(results))] for an engine; waits_for_storage:
    the page waits for the engine to hold each WAV (not in WebKit, whose
    Blobs hold their bytes once made, so a WAV never held cannot happen)."""
    page_faults = [f for f in PAGE_FAULTS if waits_for_storage or not f[1].get("neverHeld")]
    made = [(f[0], fault_steps(url, folder, f), functools.partial(check_fault, expected=expected, fault=f))
            for f in FAULTS]
    made += [(f[0], start_fault_steps(url, folder, f), functools.partial(check_start_fault, expected=expected, fault=f))
             for f in START_FAULTS]
    made += [(f[0], page_fault_steps(url, folder, f), functools.partial(check_page_fault, expected=expected, fault=f))
             for f in page_faults]
    made += [(f[0], fault_steps(url, folder, f, tuple(CARD)),
              functools.partial(check_fault, expected=expected, fault=f, around=tuple(CARD))) for f in MID_CARD]
    made.append(("Try again", try_again_steps(url, folder), functools.partial(check_try_again, expected=expected)))
    return made


def run_case(engine, where, play, checking, failures):
    try:
        checking(play())
        print(f"{engine}: {where}: ok")
    except Exception as error:  # noqa: BLE001 - a broken case is reported, the rest still run
        said = str(error).splitlines()[0] if str(error) else type(error).__name__
        failures.append(f"{engine}: {where}: {said}")
        print(f"{engine}: FAILED {where}: {said}")


def prepare(folder, tovrik):
    """Every case's files, and the command line's WAVs of those that convert."""
    write(folder, AROUND)
    write(folder, {"gone.rk": recorder(4, 30000, 25)})
    expected = command_line_wavs(tovrik, folder, [*AROUND, "gone.rk"])
    write(folder, {name: AROUND[like] for name, like in CARD.items()})
    expected.update({name: expected[like] for name, like in CARD.items()})
    write(folder, {name: BIG for name in [f[1] for f in FAULTS + MID_CARD] + ["slow.rk", "unheld.rk"]})
    return expected


def in_chromium(url, work, tovrik, failures):
    folder, downloads = os.path.join(work, "chromium"), os.path.join(work, "downloads")
    os.makedirs(folder)
    os.makedirs(downloads)
    expected = prepare(folder, tovrik)
    driver = start_browser(os.path.join(work, "profile"))
    try:
        driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        driver.set_script_timeout(60)
        for where, steps, checking in cases(url, folder, expected):
            run_case("Chromium", where, functools.partial(play_in_selenium, driver, steps), checking, failures)
        run_case("Chromium", "a failed save and the ZIP",
                 functools.partial(failed_save_and_zip, driver, url, folder, expected, downloads), lambda _: None,
                 failures)
    finally:
        driver.quit()


def in_webkit(url, work, tovrik, failures):
    folder = os.path.join(work, "webkit")
    os.makedirs(folder)
    expected = prepare(folder, tovrik)
    with open(os.path.join(work, "webkit.log"), "ab") as log, \
            webkit_session(tempfile.mkdtemp(dir=work), log=log) as (driver, _):
        driver.set_script_timeout(60)
        for where, steps, checking in cases(url, folder, expected, waits_for_storage=False):
            run_case("WebKit", where, functools.partial(play_in_selenium, driver, steps), checking, failures)


def in_firefox(url, work, tovrik, modules, failures):
    folder = os.path.join(work, "firefox")
    os.makedirs(folder)
    expected = prepare(folder, tovrik)
    made = cases(url, folder, expected)
    try:
        results = play_in_firefox([{"name": where, "steps": steps} for where, steps, _ in made], modules, work)
    except AssertionError as error:
        failures.append(str(error))
        return
    def played(where):
        check("error" not in results[where], f"Firefox: {results[where].get('error')}")
        return results[where]
    for where, _, checking in made:
        run_case("Firefox", where, functools.partial(played, where), checking, failures)


def main():
    page, tovrik = (os.path.abspath(p) for p in sys.argv[1:3])
    modules = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    started, seconds = time.monotonic(), {}
    handler = functools.partial(QuietHandler, directory=os.path.dirname(page))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_port}/{os.path.basename(page)}"
    failures, missing = [], []
    engines = [("Chromium", lambda work: in_chromium(url, work, tovrik, failures))]
    if shutil.which("WebKitWebDriver") and shutil.which("Xvfb") and os.path.exists(MINIBROWSER):
        engines.append(("WebKit", lambda work: in_webkit(url, work, tovrik, failures)))
    else:
        missing.append("WebKit (needs webkit2gtk-driver and xvfb)")
    if modules and os.path.exists(FIREFOX) and shutil.which("node"):
        engines.append(("Firefox", lambda work: in_firefox(url, work, tovrik, modules, failures)))
    else:
        missing.append("Firefox (needs firefox-esr, node and the page's node_modules)")
    if len(sys.argv) > 4:  # a chosen few, for working on one engine
        engines = [(name, run) for name, run in engines if name.lower() in sys.argv[4].lower().split(",")]
    try:
        for engine, run in engines:
            engine_started = time.monotonic()
            with tempfile.TemporaryDirectory() as work:
                run(work)
            seconds[engine] = time.monotonic() - engine_started
    finally:
        server.shutdown()
    check(not failures, "\n".join(failures))
    print(f"faults browser test: {len(FAULTS) + len(START_FAULTS) + len(PAGE_FAULTS) + len(MID_CARD) + 1} faults in {', '.join(seconds)} (and a failed save and the ZIP's "
          f"address in Chromium; WebKit, where no WAV waits to be held, without the WAV never held): every entry ended, the failed one with its own words and \"Try again\", the files "
          f"after it equal the command line's; "
          + ", ".join(f"{engine} {s:.0f} s" for engine, s in seconds.items())
          + f"; {time.monotonic() - started:.0f} s in all" + "".join(f"; skipped {m}" for m in missing))


if __name__ == "__main__":
    main()
