#!/usr/bin/python3
"""The page, tovrik.html, in headless Chromium driven by Selenium.

Opens the page from file://, chooses a set of recordings at once, follows
every entry through its states, downloads each WAV through its link and the
ZIP through "Download all" (by keyboard), and compares them byte for byte
with the command line's output. Also proves that the page makes no network
request and that its policy refuses one, runs axe-core in both colour
schemes, walks the page with the Tab key, checks the 360 px layout and saves
screenshots.

    /usr/bin/python3 tests/browser_test.py PAGE TOVRIK AXE_JS OUT_DIR
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import time
import zipfile

from selenium import webdriver
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

RECORDER_HEADER = 512
TOO_LONG_SIZE = 64 * 1024 * 1024 + 4096  # its WAV would pass the page's 256 MiB


def recorder(width_byte, frame_bytes, seed):
    data = random.Random(seed).randbytes(frame_bytes)
    return bytes([width_byte]) + bytes(RECORDER_HEADER - 1) + data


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
    "long.rk": (recorder(4, 10_600_000, 8), "done"),
}
FAILURES = {
    "empty.rk": "The file is empty.",
    "badwidth.rk": "This is not a recorder file: its first byte says 7-bit codes.",
    "huge.rk": "Convert it with the command line",
    "gone.rk": "The browser could not read this file.",
}
# Not converted by the command line: huge.rk would take minutes, and gone.rk
# is deleted once chosen, before the page reads it.
EXTRA = ["gone.rk", "huge.rk"]

# Records every state and progress value each entry shows, as it happens.
WATCH_STATES = """
window.seen = {};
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
    with open(os.path.join(folder, "huge.rk"), "wb") as f:  # sparse: nothing is read
        f.write(bytes([4]))
        f.truncate(TOO_LONG_SIZE)


def native_outputs(tovrik, folder):
    """Runs the command line in the recordings' folder, as a user would."""
    expected = {}
    for name, (_, state) in RECORDINGS.items():
        wav = stem(name) + ".wav"
        run = subprocess.run([tovrik, name, wav], cwd=folder, capture_output=True)
        check((run.returncode == 0) == (state == "done"), f"command line on {name}: status {run.returncode}")
        if state == "done":
            with open(os.path.join(folder, wav), "rb") as f:
                expected[wav] = f.read()
            os.remove(os.path.join(folder, wav))
    check(expected["ab.wav"] != expected["abcd.wav"], "ab and abcd must differ: the name rule decides")
    return expected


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


def wait_for_file(path, timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path) and not os.path.exists(path + ".crdownload"):
            size = os.path.getsize(path)
            time.sleep(0.2)
            if os.path.getsize(path) == size:
                with open(path, "rb") as f:
                    return f.read()
        time.sleep(0.1)
    raise AssertionError(f"no download at {path}")


def network_requests(driver):
    requests = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            requests.append(message["params"]["request"]["url"])
    return requests


def check_entries(driver, expected):
    items = {item.get_attribute("data-recording"): item
             for item in driver.find_elements(By.CSS_SELECTOR, "#results li")}
    check(sorted(items) == sorted(list(RECORDINGS) + EXTRA), f"entries: {sorted(items)}")
    seen = driver.execute_script("return window.seen")
    for name, item in items.items():
        state = RECORDINGS[name][1] if name in RECORDINGS else "failed"
        check(seen[name]["states"] == ["converting", state], f"{name} went through {seen[name]['states']}")
        links = item.find_elements(By.CSS_SELECTOR, "a[download]")
        audio = item.find_elements(By.TAG_NAME, "audio")
        if state == "done":
            check(len(links) == 1 and len(audio) == 1, f"{name}: a done entry holds one link and one player")
            check(links[0].get_attribute("download") == stem(name) + ".wav", f"{name}: link name")
        else:
            check(not links and not audio, f"{name}: nothing to download after a failure")
            check(FAILURES[name] in item.text, f"{name} says: {item.text!r}")
    check("The command line says: Unknow data format" in items["badwidth.rk"].text,
          "the command line's own message is shown")
    check("The command line says" not in items["gone.rk"].text + items["huge.rk"].text,
          "what the command line never said is not put in its mouth")
    shown = driver.execute_script("return window.doneWhenZipShown")
    check(shown is not None and shown >= 2, f"#download-all appeared with {shown} files done")
    progress = seen["long.rk"]["progress"]
    check(len(progress) >= 20 and progress == sorted(progress) and progress[-1] == 100,
          f"long.rk's progress moved live: {progress}")


def download_each(driver, downloads, expected):
    for item in driver.find_elements(By.CSS_SELECTOR, '#results li[data-state="done"]'):
        link = item.find_element(By.CSS_SELECTOR, "a[download]")
        name = link.get_attribute("download")
        driver.execute_script("arguments[0].scrollIntoView()", link)
        link.click()
        got = wait_for_file(os.path.join(downloads, name))
        check(got == expected[name], f"{name}: the page's WAV differs from the command line's")


def walk_with_tab(driver):
    """Every control is reached with Tab and shows where the focus is."""
    driver.find_element(By.TAG_NAME, "body").click()
    reached = []
    for _ in range(200):  # each player's own controls take several stops
        webdriver.ActionChains(driver).send_keys(Keys.TAB).perform()
        focused = driver.switch_to.active_element
        ident = focused.get_attribute("id") or focused.get_attribute("download") or focused.tag_name
        if ident == "recordings" and "recordings" in reached:
            break  # round the page once
        reached.append(ident)
        if focused.tag_name in ("a", "button", "input"):
            outline = driver.execute_script(
                "const s = getComputedStyle(arguments[0]); return [s.outlineStyle, s.outlineWidth]", focused)
            check(outline[0] != "none" and outline[1] != "0px", f"{ident} shows no focus ring: {outline}")
    optional = [ident for ident in ["save-all"] if driver.find_elements(By.ID, ident)]  # where the browser can
    for wanted in ["language", "recordings", "folder", "download-all"] + optional + \
            [stem(n) + ".wav" for n, (_, s) in RECORDINGS.items() if s == "done"]:
        check(wanted in reached, f"Tab never reaches {wanted}: {reached}")


def download_all_by_keyboard(driver, downloads, expected):
    button = driver.find_element(By.ID, "download-all")
    check(button.is_displayed(), "#download-all shows once two or more are done")
    driver.execute_script("arguments[0].focus()", button)
    webdriver.ActionChains(driver).send_keys(Keys.ENTER).perform()
    zipped = wait_for_file(os.path.join(downloads, "recordings.zip"))
    path = os.path.join(downloads, "check.zip")
    with open(path, "wb") as f:
        f.write(zipped)
    with zipfile.ZipFile(path) as archive:
        check(archive.testzip() is None, "the ZIP's checksums hold")
        members = {name: archive.read(name) for name in archive.namelist()}
    check(members == expected, f"the ZIP holds {sorted(members)}, not the command line's WAVs")


def run_axe(driver, axe_source, scheme):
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


def main():
    page, tovrik, axe_js, out_dir = sys.argv[1:5]
    os.makedirs(out_dir, exist_ok=True)
    with open(axe_js, encoding="utf-8") as f:
        axe_source = f.read()
    with tempfile.TemporaryDirectory() as work:
        inputs, downloads, profile = (os.path.join(work, d) for d in ("in", "downloads", "profile"))
        for folder in (inputs, downloads):
            os.makedirs(folder)
        make_inputs(inputs)
        expected = native_outputs(os.path.abspath(tovrik), inputs)
        driver = start_browser(profile)
        try:
            driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
            driver.set_window_size(1280, 900)
            page_url = "file://" + os.path.abspath(page)
            driver.get(page_url)
            driver.execute_script(WATCH_STATES)
            names = list(RECORDINGS) + EXTRA
            driver.find_element(By.ID, "recordings").send_keys("\n".join(os.path.join(inputs, n) for n in names))
            os.remove(os.path.join(inputs, "gone.rk"))  # long.rk, before it, takes far longer
            WebDriverWait(driver, 120, 0.1).until(lambda d: not d.find_elements(
                By.CSS_SELECTOR, '#results li[data-state="converting"]'))
            check_entries(driver, expected)
            download_each(driver, downloads, expected)
            walk_with_tab(driver)
            download_all_by_keyboard(driver, downloads, expected)
            # From the page's own load on, only blob: (the worker, the WAVs)
            # and data: (the players' icons) may be fetched: neither leaves
            # the machine. Before it, the browser's blank tab loads its own.
            requests = network_requests(driver)
            check(page_url in requests, f"the performance log missed even the page's load: {requests}")
            requests = requests[requests.index(page_url) + 1:]
            outside = [url for url in requests if not url.startswith(("blob:", "data:"))]
            check(not outside, f"the page made network requests: {outside}")
            screenshot(driver, 1280, os.path.join(out_dir, "page-desktop.png"))
            rules = run_axe(driver, axe_source, "light")
            screenshot(driver, 360, os.path.join(out_dir, "page-360px.png"))
            run_axe(driver, axe_source, "dark")
            screenshot(driver, 360, os.path.join(out_dir, "page-360px-dark.png"))
            probe_policy(driver)
            errors = [e["message"] for e in driver.get_log("browser") if e["level"] == "SEVERE"]
            check(all("127.0.0.1:9" in e for e in errors), f"errors in the console: {errors}")
        finally:
            driver.quit()
    print(f"browser test: {len(RECORDINGS) + len(EXTRA)} recordings, {len(expected)} WAVs and the ZIP equal the "
          f"command line's; {len(requests)} loads, all local ({len(outside)} network requests); "
          f"axe: no violations, {rules} rules passed, in both schemes; screenshots in {out_dir}")


if __name__ == "__main__":
    main()
