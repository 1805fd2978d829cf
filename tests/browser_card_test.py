#!/usr/bin/python3
"""A whole recorder's card through the page, in Chromium, Firefox and WebKit.

The card: some hundreds of recordings of 3-, 4- and 5-bit codes in nested
folders, named every way a folder of recordings holds them (.rk, .RK, .vrx,
.VRX), whose WAVs together pass 1 GiB. Each engine opens the
page from file://, is given the card's folder and must end every entry done;
then "Download all" gives the WAVs byte for byte as the command line writes
them (one ZIP where the engine keeps a large one on disk; in WebKit several,
each within what it holds in memory, as the page says), and so do a sample
of WAVs downloaded one by one, among them the first one made, long let go
where the page keeps only some. The first WAV's player, made only when
asked for, holds the whole recording. Then a recording is taken away: where
WAVs are made again from their recordings (WebKit), its download makes the
entry say so, with "Try again", which works once the file is back; where
they are kept (Chromium, Firefox), the download works all the same.

Memory and time are measured by bench/page_bench.py --card, not here.

    /usr/bin/python3 tests/browser_card_test.py PAGE TOVRIK NODE_MODULES [ENGINES]
"""
import hashlib
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

from selenium.webdriver.common.by import By

from browser_test import FIREFOX, MINIBROWSER, check, start_browser, webkit_session

RECORDER_HEADER = 512
RECORDINGS = 200
WAV_BYTES_WANTED = 2**30 + 2**24
FOLDERS = ["", "VOICE", "VOICE/FOLDER_A", "VOICE/FOLDER_B/2025", "MUSIC"]
# Where WAVs are made again from their recordings, and where they are kept.
MADE_AGAIN = {"chromium": False, "firefox": False, "webkit": True}
# There, a budget shorter than the card's longest WAVs (about 43 MiB each):
# those are never held, not even while they are made, and are made again
# whole when asked for.
BUDGET_BYTES = 32 * 2**20
SAMPLE = 3


def name_for(i):
    kind = i % 4
    if kind == 0:
        return f"R{i:03}.rk"
    if kind == 1:
        return f"V{i:03}.vrx"
    if kind == 2:
        return f"M{i:03}.RK"
    return f"T{i:03}.VRX"


def make_card(root, wav_bytes=WAV_BYTES_WANTED, count=RECORDINGS):
    """{path in the card: (width, code bytes)}: sizes from a few KiB to a few
    MiB, a handful longer, scaled so the WAVs pass wav_bytes."""
    generator = random.Random(30)
    widths = [3, 4, 5]
    plan = []
    for i in range(count):
        width = widths[i % 3]
        weight = generator.choice([0.02, 0.3, 1, 1, 2, 3]) if i % 40 else 12
        plan.append((os.path.join("card", FOLDERS[i % len(FOLDERS)], name_for(i)), width, weight))
    wav_per_weight = wav_bytes / sum(weight for _, _, weight in plan)
    card = {}
    for path, width, weight in plan:
        code_bytes = int(wav_per_weight * weight * width / 16)
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "wb") as f:
            f.write(bytes([width]) + bytes(RECORDER_HEADER - 1) + generator.randbytes(code_bytes))
        card[path] = (width, code_bytes)
    return card


def wav_path(path):
    stem = os.path.basename(path)
    dot = stem.rfind(".")
    return os.path.join(os.path.dirname(path), (stem[:dot] if dot > 0 else stem) + ".wav")


def native_hashes(tovrik, root, card):
    """{WAV path: (sha256, size)}, the command line run in each recording's folder."""
    hashes = {}
    for path in card:
        folder, name = os.path.split(os.path.join(root, path))
        subprocess.run([tovrik, name, "out.wav"], cwd=folder, check=True, capture_output=True)
        out = os.path.join(folder, "out.wav")
        hashes[wav_path(path)] = file_hash(out)
        os.remove(out)
    return hashes


def file_hash(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        while chunk := f.read(1 << 24):
            digest.update(chunk)
    return digest.hexdigest(), os.path.getsize(path)


def wait_for(what, condition, timeout, step=0.2):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    raise AssertionError(f"waited {timeout} s for {what}")


def downloaded(folder, name, timeout=120):
    """The download's path once it is complete: no partial file beside it
    (Firefox's .part, Chromium's .crdownload) and its size holding still."""
    path = os.path.join(folder, name)

    def complete():
        if not os.path.exists(path) or any(f.endswith((".part", ".crdownload")) for f in os.listdir(folder)):
            return False
        size = os.path.getsize(path)
        time.sleep(0.5)
        return size > 0 and os.path.getsize(path) == size
    wait_for(f"the download {name}", complete, timeout)
    return path


def files_in(folder):
    return [os.path.join(d, f) for d, _, names in sorted(os.walk(folder)) for f in sorted(names)]


class SeleniumPage:
    """flat: WebKit's WebDriver hands a folder to a folder picker as one
    file, so there the card's files are chosen together, each under its own
    name."""

    def __init__(self, driver, flat=False):
        self.driver, self.flat = driver, flat

    def evaluate(self, expression):
        return self.driver.execute_script(f"return ({expression});")

    def choose_folder(self, folder):
        if self.flat:
            self.driver.find_element(By.ID, "recordings").send_keys("\n".join(files_in(folder)))
        else:
            self.driver.find_element(By.ID, "folder").send_keys(folder)


class FirefoxPage:
    """tests/browser_remote_firefox.mjs, answering one command at a time."""

    def __init__(self, modules, downloads, home):
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "browser_remote_firefox.mjs")
        self.node = subprocess.Popen(["node", script, modules, downloads], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, env=dict(os.environ, HOME=home))

    def ask(self, command):
        self.node.stdin.write(json.dumps(command) + "\n")
        self.node.stdin.flush()
        reply = json.loads(self.node.stdout.readline())
        check("error" not in reply, f"Firefox: {reply.get('error')}")
        return reply

    def evaluate(self, expression):
        return self.ask({"evaluate": expression}).get("value")

    # Firefox's WebDriver cannot hand a folder to a folder picker: the
    # card's files are chosen together, each under its own name.
    flat = True

    def choose_folder(self, folder):
        self.ask({"upload": "#recordings", "files": files_in(folder)})

    def close(self):
        self.node.stdin.close()
        self.node.wait(60)


ENTRIES = """Array.from(document.querySelectorAll('#results li'), (item) => ({
  path: item.dataset.recording, state: item.dataset.state,
  wav: item.querySelector('a[download]')?.download,
  players: item.querySelectorAll('audio').length }))"""
UNSETTLED = "document.querySelectorAll('#results li').length - document.querySelectorAll('#results li[data-state=\"done\"], #results li[data-state=\"failed\"]').length"


def item(index):
    return f"document.querySelectorAll('#results li')[{index}]"


def check_zips(page, downloads, expected, made_again, where):
    """"Download all": every WAV in it, as the command line's, under its path."""
    page.evaluate("document.getElementById('download-all').click()")
    status = wait_for("the ZIP", lambda: page.evaluate(
        "/holds|several/.test(document.getElementById('zip-status').textContent) && "
        "document.getElementById('zip-status').textContent"), 600, 0.5)
    if made_again:
        check("several ZIP files" in status, f"{where}: the page says {status!r}")
        count = int(status.split("recordings-")[-1].split(".zip")[0])
        names = [f"recordings-{n}.zip" for n in range(1, count + 1)]
    else:
        check(status == f"recordings.zip holds {len(expected)} WAV files.", f"{where}: the page says {status!r}")
        names = ["recordings.zip"]
    found = {}
    for name in names:
        with zipfile.ZipFile(downloaded(downloads, name, 600)) as archive:
            for member in archive.infolist():
                digest = hashlib.sha256()
                with archive.open(member) as stream:  # zipfile checks each CRC
                    while chunk := stream.read(1 << 24):
                        digest.update(chunk)
                check(member.filename not in found, f"{where}: {member.filename} twice")
                found[member.filename] = (digest.hexdigest(), member.file_size)
        os.remove(os.path.join(downloads, name))
    check(sorted(found) == sorted(expected), f"{where}: the ZIPs hold {len(found)} WAVs, not {len(expected)}")
    wrong = [name for name in expected if found[name] != expected[name]]
    check(not wrong, f"{where}: not the command line's WAV in the ZIP: {wrong[:5]}")
    return len(names)


def download_entry(page, downloads, index, expected_wav, where):
    name = page.evaluate(f"{item(index)}.querySelector('a[download]').download")
    page.evaluate(f"{item(index)}.querySelector('a[download]').click()")
    path = downloaded(downloads, name)
    check(file_hash(path) == expected_wav, f"{where}: {name} downloaded is not the command line's")
    os.remove(path)


def check_player(page, index, expected_wav, where):
    """A player only once asked for; it holds the whole recording."""
    check(page.evaluate(f"{item(index)}.querySelectorAll('audio').length") == 0, f"{where}: a player unasked")
    page.evaluate(f"{item(index)}.querySelector('button.listen').click()")
    duration = wait_for("the player's recording", lambda: page.evaluate(
        f"(() => {{ const a = {item(index)}.querySelector('audio'); return a && a.readyState >= 1 && a.duration; }})()"),
        60)
    seconds = (expected_wav[1] - 44) / 16000
    check(abs(duration - seconds) < 0.01, f"{where}: the player holds {duration} s, not {seconds} s")
    page.evaluate(f"{item(index)}.querySelector('audio').pause()")


def check_recording_gone(page, root, downloads, index, path, expected_wav, made_again, where):
    """The recording taken away after its entry was done."""
    recording = os.path.join(root, path)
    kept = recording + ".away"
    os.rename(recording, kept)
    try:
        if not made_again:
            download_entry(page, downloads, index, expected_wav, where)
            return
        page.evaluate(f"{item(index)}.querySelector('a[download]').click()")
        words = wait_for("the entry's words", lambda: page.evaluate(f"{item(index)}.querySelector('.problem')?.textContent"), 60)
        check(words.startswith("This WAV file is made again from its recording"), f"{where}: the entry says {words!r}")
        check(page.evaluate(f"{item(index)}.querySelector('button.try-again')?.textContent") == "Try again",
              f"{where}: no \"Try again\" under {words!r}")
    finally:
        os.rename(kept, recording)
    if made_again:
        page.evaluate(f"{item(index)}.querySelector('button.try-again').click()")
        wait_for("the WAV made again", lambda: not page.evaluate(f"Boolean({item(index)}.querySelector('.problem'))"), 60)
        download_entry(page, downloads, index, expected_wav, where)


def run_card(page, engine, root, downloads, card, expected):
    where = engine
    made_again = MADE_AGAIN[engine]
    if made_again:
        page.evaluate(f"(window.tovrikWorkerHook = {{ wavBudgetBytes: {BUDGET_BYTES} }}, true)")
    time.sleep(2)  # the worker starts and warms up, as before a person has found the card
    started = time.monotonic()
    page.choose_folder(os.path.join(root, "card"))
    wait_for("every entry", lambda: page.evaluate("document.querySelectorAll('#results li').length") == len(card)
             and page.evaluate(UNSETTLED) == 0, 900, 0.5)
    converted = time.monotonic() - started
    entries = page.evaluate(ENTRIES)
    # The page's name for each: its path in the chosen folder, or its own name.
    shown = {os.path.basename(p) if page.flat else p: p for p in card}
    check(sorted(e["path"] for e in entries) == sorted(shown), f"{where}: entries missing")
    paths = [shown[e["path"]] for e in entries]
    not_done = [e["path"] for e in entries if e["state"] != "done"]
    check(not not_done, f"{where}: not done: {not_done[:5]}")
    check(all(e["players"] == 0 for e in entries), f"{where}: players made unasked")
    check(page.evaluate("!document.getElementById('keep-recordings').hidden") == made_again,
          f"{where}: the page says WAVs are made again: {not made_again}")
    zipping = time.monotonic()
    zips = check_zips(page, downloads, {wav_path(s): expected[wav_path(p)] for s, p in shown.items()}, made_again, where)
    zipped = time.monotonic() - zipping
    for index in (0, len(paths) // 2, len(paths) - 1)[:SAMPLE]:
        download_entry(page, downloads, index, expected[wav_path(paths[index])], where)
    check_player(page, 1, expected[wav_path(paths[1])], where)
    check_recording_gone(page, root, downloads, 2, paths[2], expected[wav_path(paths[2])], made_again, where)
    if made_again:
        longest = max(paths, key=lambda path: expected[wav_path(path)][1])
        check_longer_than_budget(page, root, downloads, longest, expected[wav_path(longest)], len(paths), where)
    return {"converted": converted, "zips": zips, "zip": zipped, "total": time.monotonic() - started}


def check_longer_than_budget(page, root, downloads, path, expected_wav, index, where):
    """The card's longest recording chosen again, alone, after the card: its
    WAV, longer than the budget, is not held once done (though nothing else
    is being made), and is made when its link is followed."""
    check(expected_wav[1] > BUDGET_BYTES, f"{where}: {path}'s WAV is within the budget")
    folder = os.path.join(root, "longest")
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(root, path), folder)
    page.choose_folder(folder)
    wait_for("the longest recording", lambda: page.evaluate(f"{item(index)}?.dataset.state") == "done", 120)
    held = page.evaluate(f"window.tovrikPage.wavHeld(window.tovrikPage.recordings[{index}])")
    check(not held, f"{where}: a WAV longer than the budget is held")
    download_entry(page, downloads, index, expected_wav, where)


def chromium(page_url, work, modules, root, card, expected):
    downloads = tempfile.mkdtemp(dir=work)
    driver = start_browser(tempfile.mkdtemp(dir=work))
    try:
        driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        driver.get(page_url)
        return run_card(SeleniumPage(driver), "chromium", root, downloads, card, expected)
    finally:
        driver.quit()


def webkit(page_url, work, modules, root, card, expected):
    downloads = tempfile.mkdtemp(dir=work)
    with webkit_session(downloads, screen="1400x1000x24") as (driver, _):
        driver.get(page_url)
        return run_card(SeleniumPage(driver, flat=True), "webkit", root, downloads, card, expected)


def firefox(page_url, work, modules, root, card, expected):
    downloads = tempfile.mkdtemp(dir=work)
    page = FirefoxPage(modules, downloads, tempfile.mkdtemp(dir=work))
    try:
        page.ask({"goto": page_url})
        return run_card(page, "firefox", root, downloads, card, expected)
    finally:
        page.close()


def main():
    page, tovrik, modules = (os.path.abspath(p) for p in sys.argv[1:4])
    engines = {"chromium": chromium}
    skipped = []
    if shutil.which("node") and os.path.exists(FIREFOX):
        engines["firefox"] = firefox
    else:
        skipped.append("Firefox (needs firefox-esr and node)")
    if shutil.which("WebKitWebDriver") and shutil.which("Xvfb") and os.path.exists(MINIBROWSER):
        engines["webkit"] = webkit
    else:
        skipped.append("WebKit (needs webkit2gtk-driver and xvfb)")
    if len(sys.argv) > 4:
        engines = {e: run for e, run in engines.items() if e in sys.argv[4].split(",")}
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "in")
        card = make_card(root)
        expected = native_hashes(tovrik, root, card)
        wav_bytes = sum(size for _, size in expected.values())
        lines = []
        for engine, run in engines.items():
            got = run("file://" + page, work, modules, root, card, expected)
            lines.append(f"  {engine:<8} card converted in {got['converted']:.1f} s, {got['zips']} ZIP file(s), "
                         f"all checks {got['total']:.1f} s")
    print(f"browser card test: {len(card)} recordings in {len(FOLDERS) - 1} nested folders, "
          f"{wav_bytes / 2**30:.2f} GiB of WAV; every entry done, the ZIPs and {SAMPLE} WAVs the command line's, "
          "a player on request, a recording taken away")
    print("\n".join(lines))
    for note in skipped:
        print(f"  skipped: {note}")


if __name__ == "__main__":
    main()
