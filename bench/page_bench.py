#!/usr/bin/python3
"""Times the page on a 32 MiB 4-bit recording in headless Chromium, from
choosing the file to its download link being ready, interleaved five times
with the native command line and with the page's floor: what any page must
spend without converting (in a worker, read the same File, make a buffer of
the WAV's size and transfer it; in the page, make its Blob and link).
Prints medians, the page's time split into reading the File, converting and
handing the WAV over, the ratios, and the tab's peak memory.

    /usr/bin/python3 bench/page_bench.py build-web/tovrik.html build/Tovrik
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

ROUNDS = 5
FRAMES_BYTES = 32 * 1024 * 1024
NAME = "bench.rk"

FLOOR_PAGE = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; script-src 'unsafe-inline' blob:; worker-src blob:; connect-src 'none'">
<title>floor</title></head><body>
<input type="file" id="recordings"><ul id="results"></ul>
<script type="text/plain" id="worker-source">
onmessage = async (event) => {
  const file = event.data;
  const started = performance.now();
  await file.arrayBuffer();
  const read = performance.now() - started;
  const wavSize = 44 + 16 * Math.ceil((file.size - 512) / 4);
  const wav = new Uint8Array(wavSize);
  postMessage({ wav: wav.buffer, read }, [wav.buffer]);
};
</script>
<script>
const source = document.getElementById('worker-source').textContent;
const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
const picker = document.getElementById('recordings');
let chosenAt = 0;
picker.addEventListener('change', (event) => { chosenAt = event.timeStamp; worker.postMessage(picker.files[0]); });
worker.onmessage = (event) => {
  const handedAt = performance.now();
  const url = URL.createObjectURL(new Blob([event.data.wav], { type: 'audio/wav' }));
  const item = document.createElement('li');
  const link = Object.assign(document.createElement('a'), { href: url, download: 'bench.wav', textContent: 'bench.wav' });
  item.append(link);
  item.dataset.state = 'done';
  document.getElementById('results').append(item);
  const ready = performance.now();
  performance.measure('tovrik total bench.rk', { start: chosenAt, end: ready });
  performance.measure('tovrik read bench.rk', { start: chosenAt, duration: event.data.read });
  performance.measure('tovrik hand over bench.rk', { start: handedAt, end: ready });
};
</script></body></html>
"""


def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        for child in children.get(pid, []):
            found.append(child)
            todo.append(child)
    return found


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def browser_memory(driver):
    """Peak resident memory of the tab's renderer (page and worker) and of
    the browser process (which keeps the Blobs), in MiB."""
    renderer, browser = 0, 0
    for pid in descendants(driver.service.process.pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ")
            if b"--type=renderer" in command:
                renderer = max(renderer, peak_kib(pid))
            elif b"--type=" not in command and b"chrom" in command:
                browser = max(browser, peak_kib(pid))
        except OSError:
            pass
    return renderer / 1024, browser / 1024


def run_page(url, recording, profile):
    options = webdriver.ChromeOptions()
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile}"):
        options.add_argument(flag)
    driver = webdriver.Chrome(options=options)
    try:
        driver.get(url)
        time.sleep(0.5)  # let the worker start, as it has long before a person chooses a file
        driver.find_element(By.ID, "recordings").send_keys(recording)
        WebDriverWait(driver, 120, 0.02).until(
            lambda d: d.find_elements(By.CSS_SELECTOR, 'li[data-state="done"] a[download]'))
        times = driver.execute_script("""
            const out = {};
            for (const m of performance.getEntriesByType('measure')) out[m.name.split(' ').slice(1, -1).join(' ')] = m.duration / 1000;
            return out;""")
        return times, browser_memory(driver)
    finally:
        driver.quit()


def run_native(tovrik, recording, folder):
    started = time.perf_counter()
    subprocess.run([tovrik, NAME, "bench.wav"], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - started


def main():
    page, tovrik = (os.path.abspath(p) for p in sys.argv[1:3])
    with tempfile.TemporaryDirectory() as work:
        recording = os.path.join(work, NAME)
        with open(recording, "wb") as f:
            f.write(bytes([4]) + bytes(511) + random.Random(1).randbytes(FRAMES_BYTES))
        floor_page = os.path.join(work, "floor.html")
        with open(floor_page, "w") as f:
            f.write(FLOOR_PAGE)
        native, pages, floors = [], [], []
        for round_ in range(ROUNDS):
            native.append(run_native(tovrik, recording, work))
            pages.append(run_page("file://" + page, recording, os.path.join(work, f"p{round_}")))
            floors.append(run_page("file://" + floor_page, recording, os.path.join(work, f"f{round_}")))
    median = lambda values: statistics.median(values)
    page_total = median([t["total"] for t, _ in pages])
    floor_total = median([t["total"] for t, _ in floors])
    native_total = median(native)
    print(f"32 MiB 4-bit recording, median of {ROUNDS} interleaved runs")
    print(f"  native command line      {native_total:6.3f} s")
    print(f"  page, choice to link     {page_total:6.3f} s")
    for part in ("read", "convert", "hand over"):
        print(f"    {part:<22} {median([t[part] for t, _ in pages]):6.3f} s")
    print(f"  floor, choice to link    {floor_total:6.3f} s")
    for part in ("read", "hand over"):
        print(f"    {part:<22} {median([t[part] for t, _ in floors]):6.3f} s")
    print(f"  page / floor             {page_total / floor_total:6.2f}")
    print(f"  page / native            {page_total / native_total:6.2f}")
    print(f"  floor / native           {floor_total / native_total:6.2f}")
    print(f"  peak memory, page: tab {max(m[0] for _, m in pages):.0f} MiB, browser process "
          f"{max(m[1] for _, m in pages):.0f} MiB; floor: tab {max(m[0] for _, m in floors):.0f} MiB, "
          f"browser process {max(m[1] for _, m in floors):.0f} MiB")


if __name__ == "__main__":
    main()
