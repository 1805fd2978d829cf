#!/usr/bin/python3
"""The page with whole folders and in every language, in headless Chromium.

- A recorder's folder (recordings in nested subfolders, in every case of
  .rk/.vrx, beside other files) chosen through #folder, and dropped on the
  page: every recording is converted byte for byte as the command line
  converts it in its own folder, the other files are counted once, and
  "Download all" gives a ZIP whose paths are the folder's.
- "Save all into a folder…", over http://127.0.0.1 (the origin-private file
  system needs a secure context): the page is handed a folder of that file
  system through window.tovrikPickFolder, one WAV's name is taken already;
  the files read back equal the command line's, the taken one is left as it
  was and its WAV has the next free name, and the first WAV is written
  while a later one still converts.
- Each language, chosen by the browser's preference: <html lang> and dir,
  the drop box's words and buttons, "Clear the list", the failed files'
  texts (a WAV named for what it is among them), how each done file was
  read, the command line's words as a detail below, and the summary, from
  that language's table; no English left but names and the tools' own
  messages, no sideways scroll at 360 px, axe clean in Arabic and Japanese;
  the menu's choice overrides the browser's and is kept across a reload.
- The drop box lights up while a folder is dragged over the page.

A dropped folder is dropped through Chromium's DevTools protocol
(Input.dispatchDragEvent), which hands the page real directory entries.

    /usr/bin/python3 tests/browser_folders_languages_test.py PAGE TOVRIK AXE_JS|NODE_MODULES OUT_DIR
"""
import functools
import hashlib
import http.server
import io
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import threading
import zipfile

from selenium import webdriver
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

from browser_test import check, recorder, run_axe, screenshot, stem, wait_for_file

def wav_file(samples):
    """A 16-bit mono WAV at 8000 Hz holding samples silent samples."""
    data = bytes(2 * samples)
    return b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, 8000, 16000, 2, 16) + b"data" + struct.pack("<I", len(data)) + data


# path within the folder -> contents, in the order the page lists them.
CARD = {
    "card/VOICE/A/R001.rk": recorder(4, 4 * 3000, 11),
    "card/VOICE/A/R002.RK": recorder(3, 3 * 2000 + 1, 12),
    "card/VOICE/B/deep/R003.vrx": recorder(4, 2 * (12288 + 512) + 700, 13),
    "card/VOICE/B/deep/R004.VRX": recorder(5, 5 * 1500, 14),
    "card/VOICE/B/R005.Rk": recorder(4, 2000, 15),
    "card/VOICE/C/bad.rk": recorder(7, 400, 16),
    "card/VOICE/C/empty.rk": b"",
    "card/VOICE/C/played.rk": wav_file(800),  # a WAV given a recording's name
    "card/VOICE/Z/long.rk": recorder(4, 24_000_000, 17),  # still converting when the first is saved
}
FAILED = {"card/VOICE/C/bad.rk": ("failWidth", {"width": 7}), "card/VOICE/C/empty.rk": ("failEmpty", {}),
          "card/VOICE/C/played.rk": ("failOtherFormat", {"format": "WAV"})}
# How each converted one was read: by its own name's last two letters.
READ = {
    "card/VOICE/A/R001.rk": ("readEndsInRk", {"ending": "rk"}),
    "card/VOICE/A/R002.RK": ("readEndsInRk", {"ending": "RK"}),
    "card/VOICE/B/deep/R003.vrx": ("readBlocks", {}),
    "card/VOICE/B/deep/R004.VRX": ("readFiveBit", {}),  # 5-bit: no block is ever skipped
    "card/VOICE/B/R005.Rk": ("readBlocks", {}),
    "card/VOICE/Z/long.rk": ("readEndsInRk", {"ending": "rk"}),
}
OTHERS = {
    "card/SYSTEM.INI": b"[rec]\n",
    "card/VOICE/A/notes.txt": b"meeting\n",
    "card/VOICE/B/deep/R003.vrx.bak": b"old",
    "card/VOICE/rk": b"not a recording: no extension",
    "card/.hidden": b"",
}
WAV_TAKEN = "card/VOICE/A/R001.wav"  # in the save folder before the page writes there
FIRST = "first.rk"  # chosen alone before the folder is picked

# Words of four letters or more the English table uses that are also words
# of another language (French "page", "conversion" and "archive", German
# "Browser", "Name" and "Format", Portuguese "converter"), or the name.
SHARED_WORDS = {"tovrik", "page", "conversion", "codes", "code", "byte", "bits", "browser", "converter", "format",
                "name", "archive"}
WORD = r"[A-Za-z]{4,}"  # shorter ones ("a", "no", "in") are words in many languages


def make_card(root):
    for path, contents in {**CARD, **OTHERS}.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(contents)


def wav_path(path):
    folder, name = os.path.split(path)
    return f"{folder}/{stem(name)}.wav"


def native_outputs(tovrik, root):
    """The command line run in each recording's own folder, as a user would."""
    expected = {}
    for path in CARD:
        folder, name = os.path.split(os.path.join(root, path))
        wav = stem(name) + ".wav"
        run = subprocess.run([tovrik, name, wav], cwd=folder, capture_output=True)
        check((run.returncode == 0) == (path not in FAILED), f"command line on {path}: status {run.returncode}")
        if run.returncode == 0:
            with open(os.path.join(folder, wav), "rb") as f:
                expected[wav_path(path)] = f.read()
            os.remove(os.path.join(folder, wav))
    return expected


def language_tables():
    """The page's tables as JSON, read by node from web/i18n.js."""
    i18n = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "i18n.js")
    script = ("import(require('url').pathToFileURL(process.argv[1])).then(({ TABLES }) => "
              "process.stdout.write(JSON.stringify(TABLES)));")
    return json.loads(subprocess.run(["node", "-e", script, i18n], check=True, capture_output=True).stdout)


def start_browser(profile, language=None, downloads=None):
    options = webdriver.ChromeOptions()
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile}"):
        options.add_argument(flag)
    prefs = {"profile.default_content_setting_values.automatic_downloads": 1}
    if language:
        options.add_argument(f"--lang={language}")
        prefs["intl.accept_languages"] = language
    options.add_experimental_option("prefs", prefs)
    driver = webdriver.Chrome(options=options)
    if downloads:
        driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    driver.set_window_size(1280, 900)
    return driver


DROP_BOX_BORDER = "return getComputedStyle(document.getElementById('drop-box')).borderTopStyle"


def drop_folder(driver, folder):
    """A folder dropped on the page, as the browser's own drag and drop gives
    it; the drop box's border while it is dragged over and once dropped."""
    data = {"items": [], "files": [folder], "dragOperationsMask": 1}
    borders = []
    for kind in ("dragEnter", "dragOver", "drop"):
        driver.execute_cdp_cmd("Input.dispatchDragEvent", {"type": kind, "x": 200, "y": 300, "data": data})
        borders.append(driver.execute_script(DROP_BOX_BORDER))
    return borders[1:]


def choose_folder(driver, root, how="input"):
    if how == "drop":
        borders = drop_folder(driver, os.path.join(root, "card"))
        check(borders == ["solid", "dashed"], f"the drop box's border while dragged over, then dropped: {borders}")
    else:
        driver.find_element(By.ID, "folder").send_keys(os.path.join(root, "card"))
    WebDriverWait(driver, 120, 0.1).until(lambda d: len(d.find_elements(
        By.CSS_SELECTOR, '#results li[data-state="done"], #results li[data-state="failed"]')) == len(CARD))


def entries(driver):
    return {item.get_attribute("data-recording"): item for item in driver.find_elements(By.CSS_SELECTOR, "#results li")}


def check_folder_entries(driver):
    items = entries(driver)
    check(list(items) == list(CARD), f"the page lists {list(items)}, not the folder's recordings in order")
    for path, item in items.items():
        state = "failed" if path in FAILED else "done"
        check(item.get_attribute("data-state") == state, f"{path} is {item.get_attribute('data-state')}")
        check(item.find_element(By.CSS_SELECTOR, "h3 bdi").text == path, f"{path}: its heading shows its path")


def folder_and_zip(page, tovrik, work, how):
    """A folder chosen or dropped, in English, from file://: conversions, the
    count, the ZIP's paths. Chromium reads a dropped folder through its
    handles (its entries fail from file://)."""
    root, downloads = os.path.join(work, f"folder-{how}"), os.path.join(work, f"downloads-{how}")
    os.makedirs(downloads)
    make_card(root)
    expected = native_outputs(tovrik, root)
    driver = start_browser(os.path.join(work, f"profile-folder-{how}"), "en-US", downloads)
    try:
        driver.get("file://" + os.path.abspath(page))
        choose_folder(driver, root, how)
        check_folder_entries(driver)
        summary = driver.find_element(By.ID, "summary").text
        check(summary == f"{len(CARD) - len(FAILED)} converted, {len(FAILED)} could not be converted, "
              f"{len(OTHERS)} other files were not recordings.", f"summary: {summary!r}")
        check(not driver.find_elements(By.XPATH, "//*[contains(text(), 'SYSTEM.INI')]"),
              "the other files are counted, not listed")
        link = entries(driver)["card/VOICE/B/deep/R003.vrx"].find_element(By.CSS_SELECTOR, "a[download]")
        check(link.get_attribute("download") == "R003.wav", "a single link names its WAV plainly")
        driver.find_element(By.ID, "download-all").click()
        with zipfile.ZipFile(io.BytesIO(wait_for_file(os.path.join(downloads, "recordings.zip")))) as archive:
            check(archive.testzip() is None, "the ZIP's checksums hold")
            members = {name: archive.read(name) for name in archive.namelist()}
        check(sorted(members) == sorted(expected), f"the ZIP's paths {sorted(members)} are not the folder's")
        check(members == expected, "the ZIP's WAVs differ from the command line's")
    finally:
        driver.quit()
    return len(expected)


UNOPENED = "card/VOICE/A/R002.RK"
# The browser cannot open one file of the dropped folder (the card pulled
# out, say) until window.mend().
CANNOT_OPEN = """
const [name, getFile] = [arguments[0], FileSystemFileHandle.prototype.getFile];
FileSystemFileHandle.prototype.getFile = function () {
  if (this.name === name) return Promise.reject(new DOMException('a test: the file cannot be read', 'NotReadableError'));
  return getFile.call(this);
};
window.mend = () => { FileSystemFileHandle.prototype.getFile = getFile; };
"""


def drop_with_unopened(page, tovrik, work):
    """A dropped folder whose one file cannot be opened: that entry alone
    fails, by its name, the others convert; once it can be opened again,
    "Try again" converts it too."""
    root = os.path.join(work, "unopened")
    make_card(root)
    expected = native_outputs(tovrik, root)
    driver = start_browser(os.path.join(work, "profile-unopened"), "en-US")
    try:
        driver.get("file://" + os.path.abspath(page))
        driver.execute_script(CANNOT_OPEN, os.path.basename(UNOPENED))
        drop_folder(driver, os.path.join(root, "card"))
        WebDriverWait(driver, 120, 0.1).until(lambda d: len(d.find_elements(
            By.CSS_SELECTOR, '#results li[data-state="done"], #results li[data-state="failed"]')) == len(CARD))
        items = entries(driver)
        check(list(items) == list(CARD), f"the page lists {list(items)}, not the folder's recordings in order")
        for path, item in items.items():
            state = "failed" if path in FAILED or path == UNOPENED else "done"
            check(item.get_attribute("data-state") == state, f"{path} is {item.get_attribute('data-state')}")
        problem = items[UNOPENED].find_element(By.CSS_SELECTOR, ".problem").text
        check(problem.startswith("The browser could not read this file."), f"{UNOPENED} says {problem!r}")
        driver.execute_script("window.mend()")
        items[UNOPENED].find_element(By.CSS_SELECTOR, "button.try-again").click()
        WebDriverWait(driver, 30, 0.1).until(lambda d: entries(d)[UNOPENED].get_attribute("data-state") == "done")
        wav = driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "const r = tovrikPage.recordings.find((r) => r.path === arguments[0]);"
            "r.blob.arrayBuffer().then((b) => done(Array.from(new Uint8Array(b))), (e) => done(String(e)))", UNOPENED)
        check(bytes(wav) == expected[wav_path(UNOPENED)], f"{UNOPENED}'s WAV, tried again, differs from the command line's")
    finally:
        driver.quit()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


READ_BACK = """
const done = arguments[arguments.length - 1];
const files = {};
async function walk(folder, prefix) {
  for await (const [name, handle] of folder.entries()) {
    if (handle.kind === 'directory') { await walk(handle, prefix + name + '/'); continue; }
    const digest = await crypto.subtle.digest('SHA-256', await (await handle.getFile()).arrayBuffer());
    files[prefix + name] = [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
  }
}
navigator.storage.getDirectory().then((root) => root.getDirectoryHandle('saved'))
  .then((saved) => walk(saved, '')).then(() => done(files), (e) => done(String(e)));
"""

PREPARE_FOLDER = """
const [taken, done] = [arguments[0], arguments[arguments.length - 1]];
(async () => {
  const root = await navigator.storage.getDirectory();
  await root.removeEntry('saved', { recursive: true }).catch(() => {});
  let folder = await root.getDirectoryHandle('saved', { create: true });
  const parts = taken.split('/');
  const name = parts.pop();
  for (const part of parts) folder = await folder.getDirectoryHandle(part, { create: true });
  const writable = await (await folder.getFileHandle(name, { create: true })).createWritable();
  await writable.write('taken');
  await writable.close();
  // The stand-in for the browser's folder picker (see web/save_folder.js).
  window.tovrikPickFolder = async () => (await navigator.storage.getDirectory()).getDirectoryHandle('saved');
  window.savedOrder = [];
  new MutationObserver((changes) => {
    for (const c of changes) {
      if (c.attributeName === 'data-saved') window.savedOrder.push(['saved', c.target.dataset.recording]);
      if (c.attributeName === 'data-state' && c.target.dataset.state !== 'converting') {
        window.savedOrder.push([c.target.dataset.state, c.target.dataset.recording]);
      }
    }
  }).observe(document.body, { subtree: true, attributes: true });
})().then(() => done('ready'), (e) => done(String(e)));
"""


def save_into_folder(page, tovrik, work):
    """Save all into a folder, over a loopback server, into the origin-private
    file system. A first recording is chosen and the folder picked; then the
    recorder's folder is dropped, and read through its entries (as Firefox
    and WebKit read it): the page is not given Chromium's handles. Each of its
    WAVs is written as it is done, the first while the last still converts."""
    root = os.path.join(work, "save")
    make_card(root)
    expected = native_outputs(tovrik, root)
    with open(os.path.join(root, FIRST), "wb") as f:
        f.write(recorder(4, 4000, 18))
    subprocess.run([tovrik, FIRST, stem(FIRST) + ".wav"], cwd=root, check=True, capture_output=True)
    with open(os.path.join(root, stem(FIRST) + ".wav"), "rb") as f:
        expected[stem(FIRST) + ".wav"] = f.read()
    handler = functools.partial(QuietHandler, directory=os.path.dirname(os.path.abspath(page)))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    driver = start_browser(os.path.join(work, "profile-save"), "en-US")
    try:
        driver.get(f"http://127.0.0.1:{server.server_port}/{os.path.basename(page)}")
        ready = driver.execute_async_script(PREPARE_FOLDER, WAV_TAKEN)
        check(ready == "ready", f"the origin-private file system: {ready}")
        driver.find_element(By.ID, "recordings").send_keys(os.path.join(root, FIRST))
        WebDriverWait(driver, 30, 0.05).until(lambda d: d.find_element(By.ID, "save-all")).click()
        WebDriverWait(driver, 30, 0.05).until(lambda d: d.find_elements(By.CSS_SELECTOR, "#results li[data-saved]"))
        driver.execute_script("delete DataTransferItem.prototype.getAsFileSystemHandle")
        drop_folder(driver, os.path.join(root, "card"))
        WebDriverWait(driver, 120, 0.1).until(lambda d: len(d.find_elements(
            By.CSS_SELECTOR, '#results li[data-saved]')) == len(expected) and len(d.find_elements(
                By.CSS_SELECTOR, '#results li[data-state="failed"]')) == len(FAILED))
        files = driver.execute_async_script(READ_BACK)
        check(isinstance(files, dict), f"reading the folder back: {files}")
        got = dict(files)
        renamed = WAV_TAKEN.replace(".wav", " (2).wav")
        check(got.pop(WAV_TAKEN, None) == sha256(b"taken"), "the file already in the folder was written over")
        wanted = {path: sha256(wav) for path, wav in expected.items()}
        wanted[renamed] = wanted.pop(WAV_TAKEN)
        check(sorted(got) == sorted(wanted), f"the folder holds {sorted(got)}")
        check(got == wanted, "the WAVs saved in the folder differ from the command line's")
        item = entries(driver)["card/VOICE/A/R001.rk"]
        check(item.get_attribute("data-saved") == renamed, "the renamed WAV's entry names its new path")
        check(f"Saved in the folder as {renamed}: a file named R001.wav was already there" in item.text,
              f"the clash is told: {item.text!r}")
        order = driver.execute_script("return window.savedOrder")
        first_saved = order.index(["saved", list(CARD)[0]])
        check(first_saved < order.index(["done", "card/VOICE/Z/long.rk"]),
              f"the first WAV waited for the last conversion: {order}")
        status = driver.find_element(By.ID, "save-status").text
        check(status == f"Saving into the folder “saved”: {len(expected)} saved.", f"save status: {status!r}")
    finally:
        driver.quit()
        server.shutdown()
    return len(expected)


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def plain(text):
    """Selenium reports no-break spaces as spaces."""
    return re.sub(r"[\u00a0\u202f]", " ", text)


def pieces(template):
    """The fixed parts of a text around its placeholders."""
    return [plain(part).strip() for part in re.split(r"\{\w+\}", template) if part.strip()]


def form_of(driver, table, key, language, count):
    text = table[key]
    if isinstance(text, dict):
        category = driver.execute_script("return new Intl.PluralRules(arguments[0]).select(arguments[1])", language, count)
        text = text.get(category, text["other"])
    return text


RTL_LAYOUT = """
const item = document.querySelector('#results li[data-state="done"]');
const style = getComputedStyle(item);
const bdi = item.querySelector('h3 bdi');
const bar = item.getBoundingClientRect(), name = bdi.getBoundingClientRect();
return { right: style.borderRightWidth, left: style.borderLeftWidth, nameDirection: getComputedStyle(bdi).direction,
         nameAtRight: Math.abs(bar.right - name.right) < Math.abs(bar.left - name.left),
         samp: getComputedStyle(document.querySelector('.tool-message samp')).direction,
         extension: extensionOrder() };

// Where ".rk" in the introduction's prose puts its dot: left of the "r".
function extensionOrder() {
  const text = document.querySelector('[data-i18n="intro"]').firstChild;
  const dot = text.textContent.indexOf('.rk');
  const left = (i) => { const r = document.createRange(); r.setStart(text, i); r.setEnd(text, i + 1);
                        return r.getBoundingClientRect().left; };
  return left(dot) < left(dot + 1) ? 'dot left' : 'dot right';
}
"""


def check_right_to_left(driver):
    """The page mirrors; names and the command line's words keep their own direction."""
    layout = driver.execute_script(RTL_LAYOUT)
    check(layout["right"] == "6px" and layout["left"] == "1px", f"the entry's mark is not on the right: {layout}")
    check(layout["nameDirection"] == "ltr" and layout["nameAtRight"], f"a Latin file name in Arabic: {layout}")
    check(layout["samp"] == "ltr", f"the command line's words in Arabic: {layout}")
    check(layout["extension"] == "dot left", f"\".rk\" inside Arabic prose: {layout}")


def english_words(tables):
    words = set()
    for value in tables["en"].values():
        for text in (value.values() if isinstance(value, dict) else [value]):
            words.update(w.lower() for w in re.findall(WORD, text))
    return words - SHARED_WORDS


LEFT_ENGLISH = """
const copy = document.body.cloneNode(true);
for (const e of copy.querySelectorAll('bdi, samp, code, select, noscript, script, [hidden]')) e.remove();
// Labels name their WAV: the name is not English to be translated.
const labels = [...document.querySelectorAll('[aria-label]')].map((e) => e.getAttribute('aria-label'));
return copy.textContent + ' ' + labels.join(' ').replace(/[\\w()-]+\\.wav/g, '') + ' ' + document.title;
"""


def check_language(driver, tables, language, english):
    table = tables[language]
    html = driver.find_element(By.TAG_NAME, "html")
    check(html.get_attribute("lang") == language, f"{language}: <html lang={html.get_attribute('lang')}>")
    check(html.get_attribute("dir") == table["direction"], f"{language}: dir={html.get_attribute('dir')}")
    check(Select(driver.find_element(By.ID, "language")).first_selected_option.get_attribute("value") == language,
          f"{language}: the menu shows the page's language")
    for ident, key in (("drop-words", "dropWords"), ("choose-files", "chooseFiles"), ("choose-folder", "chooseFolder"),
                       ("clear-list", "clearList")):
        shown = driver.find_element(By.ID, ident).text
        check(plain(shown) == plain(table[key]), f"{language}: #{ident} shows {shown!r}, not the table's {key}")
    items = entries(driver)
    for path, (key, values) in {**FAILED, **READ}.items():
        line = items[path].find_element(By.CSS_SELECTOR, ".problem" if path in FAILED else ".reading").text
        for part in pieces(table[key]):
            check(part in plain(line), f"{language}: {path} says {line!r}, not the table's {key}")
        for value in values.values():
            check(str(value) in line, f"{language}: {path} says {line!r} without {value}")
    for path in FAILED:
        detail = items[path].find_element(By.CSS_SELECTOR, "details.tool-message")
        who = detail.find_element(By.TAG_NAME, "summary").text
        words = detail.find_element(By.TAG_NAME, "samp").get_attribute("textContent")
        check(plain(who) == plain(table["commandLineSays"]) and words == "Unknow data format",
              f"{language}: {path}: the command line's own words, under {who!r}: {words!r}")
    summary = driver.find_element(By.ID, "summary").text
    for key, count in (("summaryConverted", len(CARD) - len(FAILED)), ("summaryFailed", len(FAILED)),
                       ("summaryOthers", len(OTHERS))):
        for part in pieces(form_of(driver, table, key, language, count)):
            check(part.lower() in plain(summary).lower(), f"{language}: the summary {summary!r} lacks {part!r} ({key})")
    if table["direction"] == "rtl":
        check_right_to_left(driver)
    if language != "en":
        words = {w.lower() for w in re.findall(WORD, driver.execute_script(LEFT_ENGLISH))}
        left = sorted(words & english)
        check(not left, f"{language}: English left on the page: {left}")


def languages(page, tovrik, axe_source, work, out_dir):
    """Each language from the browser's preference, then the menu's choice."""
    root = os.path.join(work, "languages")
    make_card(root)
    tables = language_tables()
    english = english_words(tables)
    widest = {}
    order = list(tables)
    for language in order:
        driver = start_browser(os.path.join(work, f"profile-{language}"), language)
        try:
            driver.get("file://" + os.path.abspath(page))
            check(driver.execute_script("return document.getElementById('language').options.length") == len(tables), "the page offers every table")
            choose_folder(driver, root)
            check_language(driver, tables, language, english)
            widest[language] = driver.execute_script("return document.body.textContent.length")
            name = {"ar": "arabic", "zh-Hans": "chinese", "ja": "japanese", "ru": "russian"}.get(language)
            # 360 px in every language: none scrolls sideways.
            screenshot(driver, 360, os.path.join(out_dir, f"page-360px-{name or language}.png"))
            if language in ("ar", "ja"):
                run_axe(driver, axe_source, "light")
                run_axe(driver, axe_source, "dark")
                screenshot(driver, 1280, os.path.join(out_dir, f"page-desktop-{name}.png"))
            if language == "de":
                menu_overrides_browser(driver, tables, english)
        finally:
            driver.quit()
    return order, max(widest, key=widest.get)


def menu_overrides_browser(driver, tables, english):
    """The browser says German; the person picks Arabic, and it stays Arabic."""
    Select(driver.find_element(By.ID, "language")).select_by_value("ar")
    check_language(driver, tables, "ar", english)
    driver.refresh()
    check(driver.find_element(By.TAG_NAME, "html").get_attribute("lang") == "ar", "the choice is kept for the next visit")
    check(driver.find_element(By.TAG_NAME, "h1").text == tables["ar"]["title"], "the kept choice shows Arabic")


def main():
    page, tovrik, axe_or_modules, out_dir = sys.argv[1:5]
    os.makedirs(out_dir, exist_ok=True)
    # axe.min.js itself, or the page's node_modules folder that holds it
    axe_js = axe_or_modules if os.path.isfile(axe_or_modules) else \
        os.path.join(axe_or_modules, "axe-core", "axe.min.js")
    with open(axe_js, encoding="utf-8") as f:
        axe_source = f.read()
    tovrik = os.path.abspath(tovrik)
    with tempfile.TemporaryDirectory() as work:
        zipped = folder_and_zip(page, tovrik, work, "input")
        folder_and_zip(page, tovrik, work, "drop")
        drop_with_unopened(page, tovrik, work)
        saved = save_into_folder(page, tovrik, work)
        order, widest = languages(page, tovrik, axe_source, work, out_dir)
    print(f"folders and languages test: a folder of {len(CARD)} recordings and {len(OTHERS)} other files, "
          f"chosen and dropped (through handles from file://, through entries over http), one file of it that "
          f"cannot be opened failing alone; "
          f"{zipped} WAVs in the ZIP under the folder's paths and {saved} saved into a folder (one beside a "
          f"taken name) equal the command line's; {len(order)} languages ({', '.join(order)}) follow the "
          f"browser (the drop box, how each file was read, a WAV named for what it is, the command line's words as "
          f"a detail), no English left, no sideways scroll at 360 px (widest text: {widest}); axe clean in "
          f"Arabic and Japanese; the menu's choice is kept; screenshots in {out_dir}")


if __name__ == "__main__":
    main()
