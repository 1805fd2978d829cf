#!/usr/bin/python3
"""The page, tovrik.html, in Chromium, Firefox and WebKit.

Each engine opens the page from file:// and from a loopback http:// server
(127.0.0.1 only), chooses one table of recordings at once, follows every
entry through its states, downloads each WAV through its link and the ZIP
through "Download all" (by keyboard), and compares them byte for byte with
the command line's output. No engine may make a network request: the
Content-Security-Policy would report one, the http:// server would log it,
and Chromium's own log lists every load. Chromium also walks the page with
the Tab key, runs axe-core in both colour schemes, checks the 360 px layout
(the list scrolled into view once files are chosen), clears the list while
a conversion runs, and proves that its policy refuses a connection; Firefox
and WebKit run axe-core and save screenshots (WebKit's windows stop at
447 px, so its narrow layout is left to the other two). Every engine checks
the drop box's words and buttons, how each done file was read, what each
refused file plainly is (a WAV, MP3, MP4, ZIP... by its first bytes), the
command line's own words as a detail under that, and "Clear the list".

Chromium and WebKit are driven by Selenium (chromium-driver, and
webkit2gtk-driver's WebKitWebDriver under Xvfb); Firefox by
tests/browser_firefox.mjs with puppeteer-core over WebDriver BiDi. An engine
whose tools are missing is skipped with a note; Chromium is required.

    /usr/bin/python3 tests/browser_test.py PAGE TOVRIK NODE_MODULES OUT_DIR
"""
import contextlib
import http.server
import io
import json
import os
import random
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

from selenium import webdriver
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.remote.file_detector import UselessFileDetector
from selenium.webdriver.support.ui import WebDriverWait

RECORDER_HEADER = 512
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
FIREFOX = "/usr/bin/firefox-esr"


def recorder(width_byte, frame_bytes, seed, header=b""):
    data = random.Random(seed).randbytes(frame_bytes)
    return bytes([width_byte]) + header + bytes(RECORDER_HEADER - 1 - len(header)) + data


def zip_holding(name, contents):
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, "w") as z:
        z.writestr(name, contents)
    return archive.getvalue()


# name -> (contents, what the page must show), in the order chosen. "ab"
# and "abcd" hold the same bytes: only the name decides whether FF/REV blocks
# are stepped over.
SHARED = recorder(4, 30000, 7)
RECORDINGS = {
    "three.rk": (recorder(3, 3 * 5000 + 2, 1), "done"),  # a short last frame
    # Failures early in the list: the files after them still convert.
    "empty.rk": (b"", "failed"),
    "badwidth.rk": (recorder(7, 4000, 9), "failed"),
    "four.rk": (recorder(4, 4 * 7000, 2), "done"),
    "five.RK": (recorder(5, 5 * 6001 + 3, 3), "done"),
    "blocks.vrx": (recorder(4, 3 * (12288 + 512) + 1000, 4), "done"),
    "tri.vrx": (recorder(3, 2 * (12288 + 512) + 300, 5), "done"),
    "ab": (SHARED, "done"),
    "abcd": (SHARED, "done"),
    "header.rk": (recorder(4, 0, 6), "done"),
    "long.rk": (recorder(4, 42_400_000, 8), "done"),
    # A recording whose header happens to hold an MP4's "ftyp": it converts.
    "ftyp.rk": (recorder(5, 5 * 800, 11, header=b"\0\0\0ftypM4A "), "done"),
    # Plainly something else: each is named for what it is, by its first
    # bytes. song.wav (the command line's own WAV) is added by main().
    "frame.mp3": (bytes([0xFF, 0xFB, 0x90, 0x64]) + bytes(413), "failed"),
    "tagged.mp3": (b"ID3\x04\0\0\0\0\0\x0a" + bytes(10) + bytes([0xFF, 0xF3, 0x64, 0xC4]) + bytes(200), "failed"),
    "voice.m4a": (b"\0\0\0\x20ftypM4A \0\0\0\0M4A isommp42" + bytes(64), "failed"),
    "clip.mp4": (b"\0\0\0\x18ftypisom\0\0\x02\0isomiso2" + bytes(64), "failed"),
    "voice.ogg": (b"OggS\0\x02" + bytes(100), "failed"),
    "voice.flac": (b"fLaC\0\0\0\x22" + bytes(100), "failed"),
    "card.zip": (zip_holding("VOICE/R001.rk", recorder(4, 400, 12)), "failed"),
}
# What each refused file's entry says, above the command line's own words.
FAILURES = {
    "empty.rk": "The file is empty.",
    "badwidth.rk": "This is not a recorder file: its first byte says 7-bit codes.",
    "gone.rk": "The browser could not read this file.",
    "song.wav": "This file is already in the WAV format, not a recorder file: it can be played as it is.",
    "wav-named.rk": "This file is already in the WAV format",  # by its bytes, whatever its name
    "frame.mp3": "This file is already in the MP3 format",
    "tagged.mp3": "This file is already in the MP3 format",
    "voice.m4a": "This file is already in the M4A format",
    "clip.mp4": "This file is already in the MP4 format",
    "voice.ogg": "This file is already in the Ogg format",
    "voice.flac": "This file is already in the FLAC format",
    "card.zip": "This is a ZIP archive, not a recorder file: unpack it first, then choose the recordings inside.",
}
# How each done file was read, by its name alone: ab and abcd, the same
# bytes, are read two ways.
PLAIN = "Read as a plain recording, without fast-forward blocks, because its name "
BLOCKS = "Read with fast-forward blocks skipped, because its name does not end in rk or RK."
READ_AS = {
    "three.rk": PLAIN + "ends in rk.", "four.rk": PLAIN + "ends in rk.", "five.RK": PLAIN + "ends in RK.",
    "blocks.vrx": BLOCKS, "tri.vrx": BLOCKS, "abcd": BLOCKS,
    "ab": PLAIN + "has three characters or fewer.",
    "header.rk": PLAIN + "ends in rk.", "long.rk": PLAIN + "ends in rk.", "ftyp.rk": PLAIN + "ends in rk.",
}
DROP_WORDS = "Drop recordings or a folder here, or choose them."
CHOOSE_BUTTONS = ["Choose files…", "Choose a folder…"]
# Not converted by the command line: gone.rk is deleted once chosen, before
# the page reads it.
EXTRA = ["gone.rk"]

# Records every state and progress value each entry shows, as it happens,
# and every connection the page's policy refuses.
WATCH_STATES = """
window.seen = {};
window.violations = [];
document.addEventListener('securitypolicyviolation',
  (e) => window.violations.push(`${e.effectiveDirective} ${e.blockedURI}`));
const look = () => {
  for (const item of document.querySelectorAll('#results li')) {
    const entry = (window.seen[item.dataset.recording] ||= { states: [], progress: [] });
    if (entry.states.at(-1) !== item.dataset.state) entry.states.push(item.dataset.state);
    const bar = item.querySelector('progress');
    if (bar && entry.progress.at(-1) !== bar.value) entry.progress.push(bar.value);
  }
  const all = document.getElementById('download-all');
  if (all && window.doneWhenZipShown === undefined) {
    window.doneWhenZipShown = document.querySelectorAll('#results li[data-state="done"]').length;
  }
};
new MutationObserver(look).observe(document.body, { subtree: true, childList: true, attributes: true });
"""

# What the page shows once every entry has settled, the same in every engine.
COLLECT = """(() => ({
  entries: Array.from(document.querySelectorAll('#results li')).map((item) => ({
    name: item.dataset.recording,
    state: item.dataset.state,
    text: item.textContent,
    links: Array.from(item.querySelectorAll('a[download]')).map((a) => a.download),
    players: item.querySelectorAll('audio').length,
    listen: item.querySelectorAll('button.listen').length,
    readAs: item.querySelector('.reading')?.textContent,
    problem: item.querySelector('.problem')?.textContent,
    detail: Array.from(item.querySelectorAll('.tool-message'), (d) => ({
      tag: d.tagName.toLowerCase(), open: d.open, who: d.querySelector('summary')?.textContent,
      words: d.querySelector('samp').textContent,
      belowProblem: Boolean(item.querySelector('.problem').compareDocumentPosition(d) & Node.DOCUMENT_POSITION_FOLLOWING),
    })),
  })),
  dropBox: (() => {
    const box = document.getElementById('drop-box');
    return { words: document.getElementById('drop-words').textContent, border: getComputedStyle(box).borderTopStyle,
      buttons: Array.from(box.querySelectorAll('button'), (b) => b.textContent),
      // the browser's own pickers ("No file chosen") are out of sight
      pickers: Array.from(box.querySelectorAll('input[type=file]'), (i) => {
        const r = i.getBoundingClientRect();
        return r.width <= 1 && r.height <= 1 && i.tabIndex === -1;
      }) };
  })(),
  seen: window.seen,
  doneWhenZipShown: window.doneWhenZipShown,
  violations: window.violations,
  loads: performance.getEntriesByType('resource').map((r) => r.name),
}))()"""


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def stem(name):
    dot = name.rfind(".")
    return name[:dot] if dot > 0 else name


def make_inputs(folder):
    for name, (contents, _) in RECORDINGS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(contents)
    with open(os.path.join(folder, "gone.rk"), "wb") as f:
        f.write(recorder(4, 1000, 10))


def native_outputs(tovrik, folder):
    """Runs the command line in the recordings' folder, as a user would:
    the WAVs it writes, and the last line it prints for each it refuses."""
    expected, messages = {}, {}
    for name, (_, state) in RECORDINGS.items():
        wav = stem(name) + ".wav"
        if wav == name:
            wav = "out-" + wav  # the command line refuses to write over its input
        run = subprocess.run([tovrik, name, wav], cwd=folder, capture_output=True)
        check((run.returncode == 0) == (state == "done"), f"command line on {name}: status {run.returncode}")
        if state == "done":
            with open(os.path.join(folder, wav), "rb") as f:
                expected[wav] = f.read()
            os.remove(os.path.join(folder, wav))
        else:
            messages[name] = run.stdout.decode().splitlines()[-1]
    check(expected["ab.wav"] != expected["abcd.wav"], "ab and abcd must differ: the name rule decides")
    return expected, messages


def add_command_line_wav(tovrik, work):
    """The command line's own WAV, as song.wav and under a recording's name."""
    folder = tempfile.mkdtemp(dir=work)
    with open(os.path.join(folder, "three.rk"), "wb") as f:
        f.write(RECORDINGS["three.rk"][0])
    subprocess.run([tovrik, "three.rk", "three.wav"], cwd=folder, check=True, capture_output=True)
    with open(os.path.join(folder, "three.wav"), "rb") as f:
        wav = f.read()
    check(wav[:4] == b"RIFF" and wav[8:12] == b"WAVE", "the command line writes a RIFF WAVE file")
    RECORDINGS["song.wav"] = (wav, "failed")
    RECORDINGS["wav-named.rk"] = (wav, "failed")


def start_browser(profile):
    options = webdriver.ChromeOptions()
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile}"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    options.add_experimental_option("perfLoggingPrefs", {"enableNetwork": True, "enablePage": False})
    options.add_experimental_option("prefs", {"profile.default_content_setting_values.automatic_downloads": 1})
    return webdriver.Chrome(options=options)


def wait_until_downloaded(path, timeout=60, settle=0.2):
    """Complete once Chromium has renamed it into place and its size holds."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path) and not os.path.exists(path + ".crdownload"):
            size = os.path.getsize(path)
            time.sleep(settle)
            if os.path.getsize(path) == size:
                return
        time.sleep(0.1)
    raise AssertionError(f"no download at {path}")


def wait_for_file(path, timeout=60):
    wait_until_downloaded(path, timeout)
    with open(path, "rb") as f:
        return f.read()


def network_requests(driver):
    requests = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            requests.append(message["params"]["request"]["url"])
    return requests


def check_entries(observed, messages, where):
    """The entries every engine must show, from what COLLECT gathered."""
    items = {item["name"]: item for item in observed["entries"]}
    check(sorted(items) == sorted(list(RECORDINGS) + EXTRA), f"{where}: entries {sorted(items)}")
    seen = observed["seen"]
    for name, item in items.items():
        state = RECORDINGS[name][1] if name in RECORDINGS else "failed"
        check(seen[name]["states"] == ["converting", state], f"{where}: {name} went through {seen[name]['states']}")
        if state == "done":
            # A player only when asked for: until then, its button.
            check(item["links"] == [stem(name) + ".wav"] and item["players"] == 0 and item["listen"] == 1,
                  f"{where}: {name} holds links {item['links']}, {item['players']} players, {item['listen']} buttons")
        else:
            check(not item["links"] and not item["players"] and not item["listen"],
                  f"{where}: {name}: nothing to play or download after a failure")
            check(FAILURES[name] in item["problem"], f"{where}: {name} says {item['problem']!r}")
            # Below the plain words, as a closed detail: who said what, as said.
            who, words = ("The command line says:", messages[name]) if name in messages else \
                ("The browser says:", None)
            detail = item["detail"]
            check(len(detail) == 1 and detail[0]["tag"] == "details" and not detail[0]["open"]
                  and detail[0]["belowProblem"] and detail[0]["who"] == who
                  and (words is None or detail[0]["words"] == words),
                  f"{where}: {name}: the detail under its explanation is {detail}, not {who} {words!r}")
            check(detail[0]["words"] not in item["problem"], f"{where}: {name}: the tool's words stay out of the plain text")
        if state == "done":
            check(item["readAs"] == READ_AS[name], f"{where}: {name} says it was {item['readAs']!r}")
    check(items["gone.rk"]["detail"][0]["words"], f"{where}: the browser's own words for gone.rk")
    box = observed["dropBox"]
    check(box["words"] == DROP_WORDS and box["buttons"] == CHOOSE_BUTTONS and box["border"] == "dashed"
          and box["pickers"] == [True, True], f"{where}: the drop box shows {box}")
    shown = observed["doneWhenZipShown"]
    check(shown is not None and shown >= 2, f"{where}: #download-all appeared with {shown} files done")
    # Drawn at most once a frame, so how many steps show depends on the
    # machine's and the engine's speed (WebKit with its decoder warmed up
    # took long.rk's first 10 MB in two frames): long.rk takes a few frames
    # to a few dozen, and at least one step between the ends must show.
    progress = seen["long.rk"]["progress"]
    check(len(progress) >= 3 and progress == sorted(progress) and 0 < progress[-2] < 100
          and progress[-1] == 100, f"{where}: long.rk's progress moved live: {progress}")
    # Over http:// a browser may ask for /favicon.ico on its own; img-src
    # 'none' refuses it, as it should, and the page had no part in it.
    refused = [v for v in observed["violations"] if not v.endswith("/favicon.ico")]
    check(refused == [], f"{where}: the policy refused {refused}")
    outside = [url for url in observed["loads"] if not url.startswith(("blob:", "data:"))]
    check(not outside, f"{where}: the page loaded {outside}")


def check_downloads(downloads, expected, where, zips=("recordings.zip",)):
    """Every WAV and the ZIPs, as downloaded, against the command line's."""
    for name, wav in expected.items():
        with open(os.path.join(downloads, name), "rb") as f:
            check(f.read() == wav, f"{where}: {name} differs from the command line's")
    members = {}
    for zip_name in zips:
        with zipfile.ZipFile(os.path.join(downloads, zip_name)) as archive:
            check(archive.testzip() is None, f"{where}: {zip_name}'s checksums hold")
            for name in archive.namelist():
                check(name not in members, f"{where}: {name} in two ZIPs")
                members[name] = archive.read(name)
    check(members == expected, f"{where}: the ZIPs hold {sorted(members)}, not the command line's WAVs")


def open_page(driver, url):
    driver.get(url)
    driver.execute_script(WATCH_STATES)


def choose_and_settle(driver, inputs, chosen=lambda: None):
    """Chooses the whole table at once, calls chosen, and waits until every
    entry has settled; returns what the page shows."""
    names = list(RECORDINGS) + EXTRA
    driver.find_element(By.ID, "recordings").send_keys("\n".join(os.path.join(inputs, n) for n in names))
    os.remove(os.path.join(inputs, "gone.rk"))  # long.rk, before it, takes far longer
    chosen()
    WebDriverWait(driver, 180, 0.1).until(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#results li")) == len(
        names) and not d.find_elements(By.CSS_SELECTOR, '#results li[data-state="converting"]'))
    return driver.execute_script("return " + COLLECT)


def check_brought_into_view(driver):
    """At 360 px the list starts below the fold: choosing scrolls it up."""
    try:
        WebDriverWait(driver, 10, 0.05).until(lambda d: d.execute_script(
            "const top = document.getElementById('results-section').getBoundingClientRect().top;"
            "return scrollY > 0 && top >= 0 && top < innerHeight / 2"))
    except Exception as error:  # noqa: BLE001 - said plainly below
        where = driver.execute_script("return [scrollY, innerHeight, "
                                      "document.getElementById('results-section').getBoundingClientRect().top]")
        raise AssertionError(f"the chosen files' list is not brought into view: [scrollY, height, top] {where}") \
            from error


# What "Clear the list" leaves: entries, the section, where the focus is.
CLEARED = """return {
  entries: Array.from(document.querySelectorAll('#results li'), (i) => [i.dataset.recording, i.dataset.state]),
  sectionHidden: document.getElementById('results-section').hidden,
  focused: document.activeElement.id,
  downloadAll: Boolean(document.getElementById('download-all')),
}"""


def clear_list(driver, where, press):
    """Every entry here is finished: "Clear the list" takes them all away
    and the focus goes back to choosing."""
    press(driver.find_element(By.ID, "clear-list"))
    cleared = driver.execute_script(CLEARED)
    check(cleared == {"entries": [], "sectionHidden": True, "focused": "choose-files", "downloadAll": False},
          f"{where}: after clearing the list: {cleared}")


# Plays each WAV's address: a revoked one no longer loads.
PLAYABLE = """
const [urls, done] = [arguments[0], arguments[arguments.length - 1]];
Promise.all(urls.map((url) => new Promise((resolve) => {
  const audio = new Audio();
  audio.onloadedmetadata = () => resolve('plays');
  audio.onerror = () => resolve('gone');
  audio.src = url;
}))).then(done);
"""


def clear_by_keyboard(driver):
    urls = driver.execute_script("return Array.from(document.querySelectorAll('#results a[download]'), (a) => a.href)")
    check(driver.execute_async_script(PLAYABLE, urls) == ["plays"] * len(urls), "the WAVs play before the clearing")

    def press(button):
        driver.execute_script("arguments[0].focus()", button)
        button.send_keys(Keys.ENTER)
    clear_list(driver, "Chromium", press)
    check(driver.execute_async_script(PLAYABLE, urls) == ["gone"] * len(urls), "the cleared WAVs are let go of")
    return urls


# Clicks "Clear the list" the moment the first file is done, while the next
# converts and a third waits.
CLEAR_WHEN_DONE = """
const first = arguments[0];
new MutationObserver((changes, observer) => {
  const item = document.querySelector(`#results li[data-recording="${first}"]`);
  if (!item || item.dataset.state !== 'done') return;
  observer.disconnect();
  const states = () => Array.from(document.querySelectorAll('#results li'), (i) => [i.dataset.recording, i.dataset.state]);
  const before = states();
  document.getElementById('clear-list').click();
  window.clearedWhile = { before, after: states() };
}).observe(document.getElementById('results'), { subtree: true, attributes: true });
"""


def clear_while_converting(driver, inputs, expected, downloads):
    """Clearing takes the finished entries only: the conversion under way
    and the one waiting go on, to the command line's WAVs."""
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    names = ["three.rk", "long.rk", "four.rk"]
    driver.execute_script(CLEAR_WHEN_DONE, names[0])
    driver.find_element(By.ID, "recordings").send_keys("\n".join(os.path.join(inputs, n) for n in names))
    seen = WebDriverWait(driver, 60, 0.1).until(lambda d: d.execute_script("return window.clearedWhile"))
    check(seen == {"before": [["three.rk", "done"], ["long.rk", "converting"], ["four.rk", "converting"]],
                   "after": [["long.rk", "converting"], ["four.rk", "converting"]]},
          f"clearing while converting: {seen}")
    WebDriverWait(driver, 60, 0.1).until(lambda d: len(d.find_elements(By.CSS_SELECTOR, '#results li[data-state="done"]')) == 2)
    download_each(driver, downloads, wait_for_file)
    for wav in ("long.wav", "four.wav"):
        with open(os.path.join(downloads, wav), "rb") as f:
            check(f.read() == expected[wav], f"{wav}, converting while the list was cleared, differs")
    summary = driver.find_element(By.ID, "summary").text
    check(summary == "2 converted.", f"the summary after clearing counts what is left: {summary!r}")


def download_each(driver, downloads, wait):
    for item in driver.find_elements(By.CSS_SELECTOR, '#results li[data-state="done"]'):
        link = item.find_element(By.CSS_SELECTOR, "a[download]")
        driver.execute_script("arguments[0].scrollIntoView()", link)
        link.click()
        wait(os.path.join(downloads, link.get_attribute("download")))


def download_all_by_keyboard(driver, downloads, wait):
    button = driver.find_element(By.ID, "download-all")
    check(button.is_displayed(), "#download-all shows once two or more are done")
    driver.execute_script("arguments[0].focus()", button)
    button.send_keys(Keys.ENTER)
    zips = zip_names(driver)
    for name in zips:
        wait(os.path.join(downloads, name))
    return zips


def zip_names(driver, timeout=120):
    """The ZIP files "Download all" made, as the page names them: one, or
    recordings-1.zip to recordings-N.zip where the engine cannot hold one."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        status = driver.find_element(By.ID, "zip-status").text
        if "holds" in status:
            return ["recordings.zip"]
        several = re.search(r"recordings-1\.zip .* recordings-(\d+)\.zip", status)
        if several:
            return [f"recordings-{n}.zip" for n in range(1, int(several.group(1)) + 1)]
        time.sleep(0.2)
    raise AssertionError(f"the ZIP's status still says {status!r}")


def wait_for_webkit_file(path, timeout=60):
    """WebKit writes a download straight to its place: it is complete once
    its size holds still."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path):
            size = os.path.getsize(path)
            time.sleep(0.5)
            if size and os.path.getsize(path) == size:
                return
        time.sleep(0.1)
    raise AssertionError(f"no download at {path}")


def walk_with_tab(driver):
    """Every control is reached with Tab and shows where the focus is."""
    driver.find_element(By.TAG_NAME, "body").click()
    reached = []
    for _ in range(200):  # each player's own controls take several stops
        webdriver.ActionChains(driver).send_keys(Keys.TAB).perform()
        focused = driver.switch_to.active_element
        ident = focused.get_attribute("id") or focused.get_attribute("download") or focused.tag_name
        if ident == "choose-files" and "choose-files" in reached:
            break  # round the page once
        reached.append(ident)
        if focused.tag_name in ("a", "button", "input"):
            outline = driver.execute_script(
                "const s = getComputedStyle(arguments[0]); return [s.outlineStyle, s.outlineWidth]", focused)
            check(outline[0] != "none" and outline[1] != "0px", f"{ident} shows no focus ring: {outline}")
    optional = [ident for ident in ["save-all"] if driver.find_elements(By.ID, ident)]  # where the browser can
    for wanted in ["language", "choose-files", "choose-folder", "clear-list", "download-all"] + optional + \
            [stem(n) + ".wav" for n, (_, s) in RECORDINGS.items() if s == "done"]:
        check(wanted in reached, f"Tab never reaches {wanted}: {reached}")
    # The hidden pickers are the buttons' business, not a stop of their own.
    check("recordings" not in reached and "folder" not in reached, f"Tab stops at a hidden picker: {reached}")


def run_axe(driver, axe_source, scheme=None):
    if scheme:  # Chromium alone can be told the colour scheme
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                               {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
    driver.execute_script(axe_source)
    result = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        axe.run(document, { resultTypes: ['violations'] })
          .then((r) => done({ passes: r.passes.length,
            violations: r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`) }))
          .catch((e) => done({ passes: 0, violations: [String(e)] }));""")
    check(result["violations"] == [] and result["passes"] > 10, f"axe-core in the {scheme} scheme: {result}")
    return result["passes"]


def screenshot(driver, width, path):
    driver.set_window_size(width, 900)
    height = driver.execute_script("return document.documentElement.scrollHeight")
    driver.set_window_size(width, height + 100)
    driver.execute_script("window.scrollTo(0, 0)")
    overflow = driver.execute_script(
        "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
    check(overflow <= 0, f"at {width} px the page scrolls sideways by {overflow} px")
    driver.save_screenshot(path)


def probe_policy(driver):
    """A connection attempted from the page itself is refused by its policy."""
    result = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        let refused = '';
        document.addEventListener('securitypolicyviolation', (e) => { refused = e.effectiveDirective; });
        fetch('http://127.0.0.1:9/').then(() => done('connected'), () => setTimeout(() => done(refused), 100));""")
    check(result == "connect-src", f"a fetch from the page was not refused by connect-src: {result}")


# Names each of the page's modules declares for itself, generic ones above
# all: none may be seen from outside its own file.
OWN_NAMES = ["convert", "next", "done", "failed", "choose", "element", "i18n", "MESSAGE", "waiting",
             "zipWavs", "uniqueNames", "startWorker", "showDownloadAll", "TABLES", "LANGUAGES"]


def check_own_scopes(driver):
    """Each script file keeps its names to itself: the page's global scope
    holds none of them (the page offers its state to tests as tovrikPage)."""
    kinds = driver.execute_script("return [" + ", ".join(f"typeof {name}" for name in OWN_NAMES) + "]")
    seen = [name for name, kind in zip(OWN_NAMES, kinds) if kind != "undefined"]
    check(seen == [], f"names of the page's files seen in its global scope: {seen}")


class LoopbackServer:
    """Serves the page alone at http://127.0.0.1:PORT/tovrik.html and logs
    every request it gets."""

    def __init__(self, page):
        with open(page, "rb") as f:
            body = f.read()
        requests = self.requests = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                requests.append(self.path)
                found = self.path == "/tovrik.html"
                self.send_response(200 if found else 404)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body) if found else 0))
                self.end_headers()
                if found:
                    self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/tovrik.html"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run_chromium(url, inputs, work, expected, messages, out_dir, axe_source, full):
    downloads = tempfile.mkdtemp(dir=work)
    driver = start_browser(tempfile.mkdtemp(dir=work))
    try:
        driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        if full:  # the page before and after choosing, wide and at 360 px
            driver.set_window_size(1200, 900)
            open_page(driver, url)
            screenshot(driver, 1200, os.path.join(out_dir, "page-before-wide.png"))
            run_axe(driver, axe_source, "light")
            screenshot(driver, 360, os.path.join(out_dir, "page-before-360.png"))
            driver.set_window_size(360, 740)
            driver.execute_script("window.scrollTo(0, 0)")
            observed = choose_and_settle(driver, inputs, lambda: check_brought_into_view(driver))
            driver.set_window_size(1280, 900)
        else:
            driver.set_window_size(1280, 900)
            open_page(driver, url)
            observed = choose_and_settle(driver, inputs)
        check_entries(observed, messages, f"Chromium {url[:5]}")
        download_each(driver, downloads, wait_for_file)
        if full:
            walk_with_tab(driver)
        zips = download_all_by_keyboard(driver, downloads, wait_for_file)
        check(zips == ["recordings.zip"], f"Chromium {url[:5]}: Download all made {zips}")
        check_downloads(downloads, expected, f"Chromium {url[:5]}", zips)
        # From the page's own load on, only blob: (the worker, the WAVs)
        # and data: (the players' icons) may be fetched: neither leaves
        # the machine. Before it, the browser's blank tab loads its own.
        requests = network_requests(driver)
        check(url in requests, f"the performance log missed even the page's load: {requests}")
        requests = requests[requests.index(url) + 1:]
        outside = [r for r in requests if not r.startswith(("blob:", "data:"))]
        check(not outside, f"Chromium: the page made network requests: {outside}")
        if not full:
            clear_list(driver, f"Chromium {url[:5]}", lambda button: button.click())
            return {}
        screenshot(driver, 1200, os.path.join(out_dir, "page-after-wide.png"))
        rules = run_axe(driver, axe_source, "light")
        screenshot(driver, 360, os.path.join(out_dir, "page-after-360.png"))
        run_axe(driver, axe_source, "dark")
        screenshot(driver, 360, os.path.join(out_dir, "page-360px-dark.png"))
        probe_policy(driver)
        check_own_scopes(driver)
        errors = [e["message"] for e in driver.get_log("browser") if e["level"] == "SEVERE"]
        check(all("127.0.0.1:9" in e for e in errors), f"errors in the console: {errors}")
        driver.set_window_size(1280, 900)
        revoked = clear_by_keyboard(driver)
        clear_while_converting(driver, inputs, expected, tempfile.mkdtemp(dir=work))
        # The revoked WAVs, tried once more on purpose, are the only errors
        # (named by their ids: from file:// Chromium writes blob:null/ID).
        errors = [e["message"] for e in driver.get_log("browser") if e["level"] == "SEVERE"]
        ids = [url.rsplit("/", 1)[-1] for url in revoked]
        check(all(any(e.endswith(i) for i in ids) for e in errors), f"errors in the console: {errors}")
        return {"loads": len(requests), "axe": rules}
    finally:
        driver.quit()


class WebKitOptions(webdriver.WebKitGTKOptions):
    # Debian's Selenium adds a "version" capability that WebKitWebDriver
    # cannot match.
    def to_capabilities(self):
        capabilities = super().to_capabilities()
        capabilities.pop("version", None)
        return capabilities


@contextlib.contextmanager
def webkit_session(home, screen="1400x4000x24", log=subprocess.DEVNULL):
    """WebKitGTK's MiniBrowser has no headless mode: it runs on its own Xvfb
    screen, taller than the window; its downloads land in home. Yields the
    driver and the driver's service process."""
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=log)
    display = xvfb.stdout.readline().decode().strip()
    port = free_port()
    service = subprocess.Popen(["WebKitWebDriver", f"--port={port}", "--host=127.0.0.1"], stdout=log, stderr=log,
                               env=dict(os.environ, DISPLAY=f":{display}", HOME=home))
    driver = None
    try:
        options = WebKitOptions()
        options.binary_location = MINIBROWSER
        options.add_argument("--automation")
        for _ in range(50):  # the service takes a moment to listen
            try:
                driver = webdriver.Remote(command_executor=f"http://127.0.0.1:{port}", options=options)
                break
            except Exception:  # noqa: BLE001 - refused until it listens
                time.sleep(0.2)
        check(driver is not None, "WebKitWebDriver did not start")
        driver.file_detector = UselessFileDetector()  # paths go to the browser as they are
        yield driver, service
    finally:
        if driver:
            driver.quit()
        service.terminate()
        xvfb.terminate()
        service.wait()
        xvfb.wait()


def run_webkit(url, inputs, work, expected, messages, out_dir, axe_source, full):
    downloads = tempfile.mkdtemp(dir=work)
    with open(os.path.join(work, "webkit.log"), "ab") as log, webkit_session(downloads, log=log) as (driver, _):
        driver.set_window_size(1280, 900)
        open_page(driver, url)
        check_entries(choose_and_settle(driver, inputs), messages, f"WebKit {url[:5]}")
        download_each(driver, downloads, wait_for_webkit_file)
        zips = download_all_by_keyboard(driver, downloads, wait_for_webkit_file)
        check_downloads(downloads, expected, f"WebKit {url[:5]}", zips)
        rules = None
        if full:
            rules = run_axe(driver, axe_source)
            # The window as it is: growing it to the page's whole height has
            # made a loaded machine's WebKit drop the session as hung.
            driver.execute_script("window.scrollTo(0, 0)")
            time.sleep(1.0)  # WebKit repaints a while after scrolling
            driver.save_screenshot(os.path.join(out_dir, "page-webkit.png"))
        clear_list(driver, f"WebKit {url[:5]}", lambda button: button.click())
        return {"axe": rules} if full else {}


def run_firefox(url, inputs, work, expected, messages, out_dir, modules, full):
    """Firefox through tests/browser_firefox.mjs; the checks are the same."""
    downloads = tempfile.mkdtemp(dir=work)
    names = list(RECORDINGS) + EXTRA
    plan = {
        "url": url, "firefox": FIREFOX, "modules": modules, "downloads": downloads,
        "files": [os.path.join(inputs, n) for n in names], "remove": [os.path.join(inputs, "gone.rk")],
        "watch": WATCH_STATES, "collect": COLLECT, "cleared": CLEARED,
        "axe": os.path.join(modules, "axe-core", "axe.min.js") if full else None,
        "screenshots": out_dir if full else None,
    }
    plan_path = os.path.join(work, "firefox-plan.json")
    with open(plan_path, "w") as f:
        json.dump(plan, f)
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "browser_firefox.mjs")
    run = subprocess.run(["node", script, plan_path], capture_output=True, text=True, timeout=600,
                         env=dict(os.environ, HOME=tempfile.mkdtemp(dir=work)))
    check(run.returncode == 0, f"Firefox: {run.stderr[-3000:]}")
    result = json.loads(run.stdout.strip().splitlines()[-1])
    check_entries(result["observed"], messages, f"Firefox {url[:5]}")
    check_downloads(downloads, expected, f"Firefox {url[:5]}")
    cleared = result["cleared"]
    check(cleared == {"entries": [], "sectionHidden": True, "focused": "choose-files", "downloadAll": False},
          f"Firefox {url[:5]}: after clearing the list: {cleared}")
    check(result["lateViolations"] == [], f"Firefox: the policy refused {result['lateViolations']}")
    if not full:
        return {}
    axe = result["axe"]
    check(axe["violations"] == [] and axe["passes"] > 10, f"axe-core in Firefox: {axe}")
    check(result["overflow"]["360"] <= 0, f"Firefox at 360 px scrolls sideways by {result['overflow']['360']} px")
    return {"axe": axe["passes"]}


def engines_available(modules):
    engines, missing = ["chromium"], []
    if shutil.which("node") and os.path.exists(FIREFOX) and os.path.isdir(os.path.join(modules, "puppeteer-core")):
        engines.append("firefox")
    else:
        missing.append("Firefox (needs firefox-esr and the page's npm packages)")
    if shutil.which("WebKitWebDriver") and shutil.which("Xvfb") and os.path.exists(MINIBROWSER):
        engines.append("webkit")
    else:
        missing.append("WebKit (needs webkit2gtk-driver and xvfb)")
    return engines, missing


def main():
    page, tovrik, modules, out_dir = (os.path.abspath(p) for p in sys.argv[1:5])
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(modules, "axe-core", "axe.min.js"), encoding="utf-8") as f:
        axe_source = f.read()
    engines, missing = engines_available(modules)
    if len(sys.argv) > 5:  # a chosen few, for working on one engine
        engines = [e for e in engines if e in sys.argv[5].split(",")]
    runners = {
        "chromium": lambda url, full: run_chromium(url, inputs, work, expected, messages, out_dir, axe_source, full),
        "firefox": lambda url, full: run_firefox(url, inputs, work, expected, messages, out_dir, modules, full),
        "webkit": lambda url, full: run_webkit(url, inputs, work, expected, messages, out_dir, axe_source, full),
    }
    lines = []
    with tempfile.TemporaryDirectory() as work:
        inputs = os.path.join(work, "in")
        os.makedirs(inputs)
        add_command_line_wav(os.path.abspath(tovrik), work)
        make_inputs(inputs)
        expected, messages = native_outputs(os.path.abspath(tovrik), inputs)
        server = LoopbackServer(page)
        try:
            for engine in engines:
                for url, full in (("file://" + page, True), (server.url, False)):
                    make_inputs(inputs)  # gone.rk again
                    started = time.monotonic()
                    got = runners[engine](url, full)
                    lines.append(f"  {engine:<8} {url.split(':')[0]:<5} {time.monotonic() - started:5.1f} s "
                                 + ", ".join(f"{k} {v}" for k, v in got.items()))
                # Only the page itself reaches the server: nothing else the
                # page does asks for anything.
                check(server.requests == ["/tovrik.html"], f"{engine} over http asked for {server.requests}")
                server.requests.clear()
        finally:
            server.close()
    print(f"browser test: {len(RECORDINGS) + len(EXTRA)} files in {', '.join(engines)}, from file:// and "
          f"http://; every state, the {len(expected)} WAVs and the ZIP equal the command line's; how each was read, "
          f"{len(FAILURES)} refusals explained (what the file plainly is) over the command line's own words; the "
          f"drop box; the list cleared (in Chromium also mid-conversion) and scrolled into view at 360 px; no network "
          f"request; axe: no violations; screenshots in {out_dir}")
    print("\n".join(lines))
    for note in missing:
        print(f"  skipped: {note}")


if __name__ == "__main__":
    main()
