#!/usr/bin/python3
"""Times the page on a 32 MiB 4-bit recording, from choosing the file to its
download link being ready, in Chromium, Firefox and WebKit, interleaved five
times with the native command line and with the page's floor; then converts
one long recording (300 MiB of 4-bit codes, a 1.2 GiB WAV) in Chromium.

The floor is what any page of this shape must spend without converting: the
page reads the same File in the same slices and transfers them to a worker,
which puts as many bytes as the WAV holds into Blob parts of the same size
from one reused buffer, composes the 44-byte header in front and hands the
Blob back for its link. Prints medians, the ratios page / floor and page /
command line per engine, and peak memory: Chromium's renderer (page and
worker) above the idle page and its browser process (which keeps the
Blobs); Firefox's and WebKit's processes together.

    /usr/bin/python3 bench/page_bench.py [--before OLD.html] build-web/tovrik.html build/Tovrik [build-web/web/npm/node_modules]

With --card 1,2 (say), it measures a whole card instead (see card_bench):
per engine and for that many GiB of WAV, the peak memory of all the browser's processes
over the idle page while the card converts, while "Download all" makes its
ZIP(s) and what stays held after; the card's time, and the time of one
recording of the same bytes. With --short, 300 short recordings (0.3 GiB of
WAV) against one recording of the same bytes, converted as the page chooses
and one at a time.

With --before, an earlier build of the page runs too, in the same rounds,
so a change is measured against the same floor on the same machine. With
--engines chromium,webkit (say), only those run; the long recording runs
only where Chromium does.

Firefox needs firefox-esr, node and the page's npm packages (the third
argument); WebKit needs webkit2gtk-driver and xvfb. Engines without their
tools are left out with a note.
"""
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from browser_test import webkit_session  # noqa: E402
from browser_card_test import FirefoxPage, SeleniumPage, make_card, wait_for  # noqa: E402

ROUNDS = 5
FRAMES_BYTES = 32 * 1024 * 1024
LONG_FRAMES_BYTES = 300 * 1024 * 1024
NAME = "bench.rk"
BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
# How long the page is open before the recording is chosen: the worker has
# started and warmed its decoder up, as it has long before a person has
# found a file.
SETTLE_SECONDS = 2

FLOOR_PAGE = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; script-src 'unsafe-inline' blob:; worker-src blob:; connect-src 'none'">
<title>floor</title></head><body>
<input type="file" id="recordings"><ul id="results"></ul>
<script type="text/plain" id="worker-source">
const PART_BYTES = 4 * 1024 * 1024;
const part = new Uint8Array(PART_BYTES);
let run = null;
onmessage = (event) => {
  const message = event.data;
  if (message.type === 'start') {
    run = { owed: 16 * Math.ceil((message.size - 512) / 4), filled: 0, parts: [] };
    return;
  }
  // The WAV's share of this slice: 4 bytes of samples per byte of 4-bit codes.
  let count = message.last ? run.owed : Math.min(run.owed, 4 * message.buffer.byteLength);
  run.owed -= count;
  while (count > 0) {
    const taken = Math.min(count, PART_BYTES - run.filled);
    run.filled += taken;
    count -= taken;
    if (run.filled === PART_BYTES) {
      run.parts.push(new Blob([part]));
      run.filled = 0;
    }
  }
  if (!message.last) {
    postMessage({ type: 'took' });
    return;
  }
  if (run.filled) run.parts.push(new Blob([part.subarray(0, run.filled)]));
  postMessage({ type: 'done', wav: new Blob([new Uint8Array(44), ...run.parts], { type: 'audio/wav' }) });
};
</script>
<script>
const SLICE_BYTES = 4 * 1024 * 1024;
const SLICES_AHEAD = 2;
const source = document.getElementById('worker-source').textContent;
const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
const picker = document.getElementById('recordings');
let chosenAt = 0;
let out = 0;
let taken = null;
picker.addEventListener('change', async (event) => {
  chosenAt = event.timeStamp;
  const file = picker.files[0];
  worker.postMessage({ type: 'start', size: file.size });
  for (let offset = 0; offset < file.size; offset += SLICE_BYTES) {
    while (out >= SLICES_AHEAD) await new Promise((resolve) => { taken = resolve; });
    const end = Math.min(file.size, offset + SLICE_BYTES);
    const buffer = await file.slice(offset, end).arrayBuffer();
    out++;
    worker.postMessage({ type: 'slice', buffer, last: end === file.size }, [buffer]);
  }
});
worker.onmessage = (event) => {
  if (event.data.type === 'took') {
    out--;
    if (taken) taken();
    return;
  }
  const url = URL.createObjectURL(event.data.wav);
  const item = document.createElement('li');
  item.append(Object.assign(document.createElement('a'), { href: url, download: 'bench.wav', textContent: 'bench.wav' }));
  item.dataset.state = 'done';
  document.getElementById('results').append(item);
  performance.measure('tovrik total bench.rk', { start: chosenAt, end: performance.now() });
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


def status_kib(pid, field):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def command_of(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ")
    except OSError:
        return b""


def cpu_seconds(pids):
    """Processor time (user and system) each process has used so far."""
    used = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            used[pid] = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except (OSError, IndexError, ValueError):
            pass
    return used


def cpu_since(before, pids):
    """Processor seconds the browser's processes spent since `before`."""
    return sum(now - before.get(pid, 0) for pid, now in cpu_seconds(pids).items())


def chromium_memory(driver, field):
    """The tab's renderer (page and worker) and the browser process (which
    keeps the Blobs), in MiB."""
    renderer, browser = 0, 0
    for pid in descendants(driver.service.process.pid):
        command = command_of(pid)
        if b"--type=renderer" in command:
            renderer = max(renderer, status_kib(pid, field))
        elif b"--type=" not in command and b"chrom" in command:
            browser = max(browser, status_kib(pid, field))
    return renderer / 1024, browser / 1024


def wait_and_measure(driver, recording, timeout=300):
    driver.find_element(By.ID, "recordings").send_keys(recording)
    WebDriverWait(driver, timeout, 0.02).until(
        lambda d: d.find_elements(By.CSS_SELECTOR, 'li[data-state="done"] a[download]'))
    return driver.execute_script("""
        const out = {};
        for (const m of performance.getEntriesByType('measure')) out[m.name.split(' ').slice(1, -1).join(' ')] = m.duration / 1000;
        return out;""")


def run_chromium(url, recording, profile, timeout=300, settle=SETTLE_SECONDS):
    options = webdriver.ChromeOptions()
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile}"):
        options.add_argument(flag)
    driver = webdriver.Chrome(options=options)
    try:
        driver.get(url)
        time.sleep(settle)
        idle, _ = chromium_memory(driver, "VmRSS")
        pids = descendants(driver.service.process.pid)
        before = cpu_seconds(pids)
        times = wait_and_measure(driver, recording, timeout)
        times["cpu"] = cpu_since(before, pids)
        renderer, browser = chromium_memory(driver, "VmHWM")
        return times, {"renderer above idle": renderer - idle, "renderer": renderer, "browser process": browser}
    finally:
        driver.quit()


def run_firefox(url, recording, modules, work):
    node = subprocess.Popen(["node", os.path.join(BENCH_DIR, "page_bench_firefox.mjs"), url, recording],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                            env=dict(os.environ, NODE_PATH=modules, HOME=tempfile.mkdtemp(dir=work)))
    try:
        result = json.loads(node.stdout.readline())
        pids = [result["pid"]] + descendants(result["pid"])
        memory = sum(status_kib(pid, "VmHWM") for pid in pids) / 1024
        node.stdin.write("\n")
        node.stdin.flush()
        node.wait(60)
        return result["times"], {"all processes": memory}
    finally:
        node.kill()


def run_webkit(url, recording, work):
    with webkit_session(tempfile.mkdtemp(dir=work), screen="1400x1000x24") as (driver, service):
        driver.get(url)
        time.sleep(SETTLE_SECONDS)
        pids = descendants(service.pid)
        before = cpu_seconds(pids)
        times = wait_and_measure(driver, recording)
        times["cpu"] = cpu_since(before, pids)
        memory = sum(status_kib(pid, "VmHWM") for pid in descendants(service.pid)) / 1024
        return times, {"all processes": memory}


def run_native(tovrik, recording, folder):
    started = time.perf_counter()
    subprocess.run([tovrik, os.path.basename(recording), "bench.wav"], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)
    return time.perf_counter() - started


def write_recording(path, frame_bytes):
    with open(path, "wb") as f:
        f.write(bytes([4]) + bytes(511))
        generator = random.Random(1)
        for _ in range(frame_bytes // (16 * 1024 * 1024)):
            f.write(generator.randbytes(16 * 1024 * 1024))


def cpu_text(page_runs, floor_runs):
    """Processor time, which sets the pace once the floor alone keeps the
    machine's cores busy: then the page can come no nearer its floor than
    its processor time comes to the floor's."""
    page_cpu = statistics.median(t["cpu"] for t, _ in page_runs)
    floor_cpu = statistics.median(t["cpu"] for t, _ in floor_runs)
    floor_busy = statistics.median(t["cpu"] / t["total"] for t, _ in floor_runs)
    return (f"    processor time: page {page_cpu:.2f} s, floor {floor_cpu:.2f} s, page / floor {page_cpu / floor_cpu:5.2f}; "
            f"the floor keeps {floor_busy:.1f} of this machine's {os.cpu_count()} cores busy")


def memory_text(memory):
    return ", ".join(f"{k} {v:.0f} MiB" for k, v in memory.items())


class MemoryWatch:
    """The resident memory of all of a browser's processes together, sampled
    every 0.1 s from another thread: its peak since the last reset."""

    def __init__(self, root_pid, with_root=False):
        self.root, self.with_root, self.peak, self.running = root_pid, with_root, 0, True
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()

    def now(self):
        pids = descendants(self.root) + ([self.root] if self.with_root else [])
        return sum(status_kib(pid, "VmRSS") for pid in pids) / 1024

    def watch(self):
        while self.running:
            self.peak = max(self.peak, self.now())
            time.sleep(0.1)

    def reset(self):
        self.peak = self.now()

    def stop(self):
        self.running = False
        self.thread.join()


DONE_ALL = "document.querySelectorAll('#results li').length === {count} && !document.querySelector('#results li[data-state=\"converting\"]')"


def card_run(page, watch, root, count, downloads, zipping=True, at_once=None):
    """Chooses the folder at root; returns seconds, peak over idle (MiB) and
    what the browser holds after, while converting and while zipping.
    at_once: how many files the page converts at once, if not its choice."""
    time.sleep(SETTLE_SECONDS)
    if at_once:
        page.evaluate(f"(window.tovrikWorkerHook = {{ atOnce: {at_once} }}, true)")
    idle = watch.now()
    watch.reset()
    started = time.monotonic()
    page.choose_folder(root)
    wait_for("the card", lambda: page.evaluate(DONE_ALL.format(count=count)), 1800, 0.2)
    result = {"time": time.monotonic() - started, "peak": watch.peak - idle}
    time.sleep(2)
    result["after"] = watch.now() - idle
    if count < 2 or not zipping:
        return result
    watch.reset()
    started = time.monotonic()
    page.evaluate("document.getElementById('download-all').click()")
    wait_for("the ZIP", lambda: page.evaluate(
        "/holds|several/.test(document.getElementById('zip-status').textContent)"), 1800, 0.2)
    wait_for("the ZIP's download", lambda: os.listdir(downloads) and not any(
        f.endswith((".part", ".crdownload")) for f in os.listdir(downloads)), 600, 0.5)
    result["zip time"] = time.monotonic() - started
    result["zip peak"] = watch.peak - idle
    return result


def card_in_engine(engine, url, root, count, work, modules, **how):
    downloads = tempfile.mkdtemp(dir=work)
    if engine == "chromium":
        driver = start_chromium(os.path.join(work, f"profile-{time.monotonic()}"), downloads)
        watch = MemoryWatch(driver.service.process.pid)
        try:
            driver.get(url)
            return card_run(SeleniumPage(driver), watch, root, count, downloads, **how)
        finally:
            watch.stop()
            driver.quit()
    if engine == "firefox":
        page = FirefoxPage(modules, downloads, tempfile.mkdtemp(dir=work))
        try:
            pid = page.ask({"goto": url})["pid"]
            watch = MemoryWatch(pid, with_root=True)
            try:
                return card_run(page, watch, root, count, downloads, **how)
            finally:
                watch.stop()
        finally:
            page.close()
    with webkit_session(downloads, screen="1400x1000x24") as (driver, service):
        watch = MemoryWatch(service.pid)
        try:
            driver.get(url)
            return card_run(SeleniumPage(driver, flat=True), watch, root, count, downloads, **how)
        finally:
            watch.stop()


def start_chromium(profile, downloads):
    options = webdriver.ChromeOptions()
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile}"):
        options.add_argument(flag)
    options.add_experimental_option("prefs", {"profile.default_content_setting_values.automatic_downloads": 1})
    driver = webdriver.Chrome(options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return driver


def card_bench(pages, engines, modules, sizes):
    """A card of 120 recordings (nested folders, mixed widths and names) of
    the sizes asked for (GiB of WAV), and one 4-bit recording of the same WAV bytes, in
    each engine from file://: the time, the peak over the idle page of all
    the browser's processes together while converting, what they hold after,
    and the peak while "Download all" makes its ZIP(s)."""
    for wav_bytes in sizes:
        with tempfile.TemporaryDirectory() as work:
            card_root = os.path.join(work, "in")
            card = make_card(card_root, int(wav_bytes), 120)
            one_root = os.path.join(work, "one")
            os.makedirs(one_root)
            write_recording(os.path.join(one_root, "one.rk"), int(wav_bytes) // 4 // (16 * 2**20) * 16 * 2**20)
            print(f"A card of {len(card)} recordings, {wav_bytes / 2**30:.0f} GiB of WAV; one recording of the same bytes")
            for engine in engines:
                for kind, page in pages.items():
                    url = "file://" + page
                    got = card_in_engine(engine, url, os.path.join(card_root, "card"), len(card), work, modules)
                    one = card_in_engine(engine, url, one_root, 1, work, modules)
                    print(f"  {engine:<8} {kind:<6} card {got['time']:6.1f} s, peak over idle {got['peak']:6.0f} MiB, "
                          f"after {got['after']:6.0f} MiB; ZIP {got['zip time']:5.1f} s, peak {got['zip peak']:6.0f} MiB; "
                          f"one recording {one['time']:5.1f} s, peak {one['peak']:6.0f} MiB; "
                          f"card / one {got['time'] / one['time']:4.2f}", flush=True)


SHORT_COUNT, SHORT_WAV_BYTES = 300, 300 * 2**20


def short_card_bench(pages, engines, modules):
    """Many files as fast as one: 300 short recordings (0.3 GiB of WAV) and
    one 4-bit recording of the same WAV bytes, in each engine from file://;
    the card's time over the one's, as the page chooses how many convert at
    once and one at a time (the same page, told through its test hook)."""
    with tempfile.TemporaryDirectory() as work:
        card_root = os.path.join(work, "in")
        card = make_card(card_root, SHORT_WAV_BYTES, SHORT_COUNT)
        one_root = os.path.join(work, "one")
        os.makedirs(one_root)
        write_recording(os.path.join(one_root, "one.rk"), SHORT_WAV_BYTES // 4)
        print(f"{len(card)} short recordings, {SHORT_WAV_BYTES / 2**30:.1f} GiB of WAV; one recording of the same bytes")
        for engine in engines:
            for kind, page in pages.items():
                url = "file://" + page
                one = card_in_engine(engine, url, one_root, 1, work, modules)
                for at_once in ([None, 1] if kind == "page" else [None]):
                    got = card_in_engine(engine, url, os.path.join(card_root, "card"), len(card), work, modules,
                                         zipping=False, at_once=at_once)
                    how = "one at a time" if at_once == 1 else "as the page chooses"
                    print(f"  {engine:<8} {kind:<6} {how:<19} card {got['time']:6.1f} s, peak over idle "
                          f"{got['peak']:5.0f} MiB; one recording {one['time']:5.1f} s; "
                          f"card / one {got['time'] / one['time']:4.2f}", flush=True)


def main():
    args = sys.argv[1:]
    card = None
    if "--card" in args:
        at = args.index("--card")
        card = [float(size) * 2**30 for size in args[at + 1].split(",")]
        del args[at:at + 2]
    short = "--short" in args
    args = [a for a in args if a != "--short"]
    before, wanted = None, {"chromium", "firefox", "webkit"}
    while args[:1] in (["--before"], ["--engines"]):
        if args[0] == "--before":
            before = os.path.abspath(args[1])
        else:
            wanted = set(args[1].split(","))
        args = args[2:]
    page, tovrik = (os.path.abspath(p) for p in args[0:2])
    modules = os.path.abspath(args[2]) if len(args) > 2 else None
    pages = {"page": page, **({"before": before} if before else {})}
    engines = {"chromium": lambda url, rec, work, i: run_chromium(url, rec, os.path.join(work, f"c{i}"))}
    if modules and shutil.which("node") and os.path.exists("/usr/bin/firefox-esr"):
        engines["firefox"] = lambda url, rec, work, i: run_firefox(url, rec, modules, work)
    else:
        print("  (Firefox left out: needs firefox-esr, node and the npm packages' folder)")
    if shutil.which("WebKitWebDriver") and shutil.which("Xvfb"):
        engines["webkit"] = lambda url, rec, work, i: run_webkit(url, rec, work)
    else:
        print("  (WebKit left out: needs webkit2gtk-driver and xvfb)")
    engines = {name: run for name, run in engines.items() if name in wanted}
    if card:
        card_bench(pages, list(engines), modules, card)
        return
    if short:
        short_card_bench(pages, list(engines), modules)
        return
    with tempfile.TemporaryDirectory() as work:
        recording = os.path.join(work, NAME)
        write_recording(recording, FRAMES_BYTES)
        floor_page = os.path.join(work, "floor.html")
        with open(floor_page, "w") as f:
            f.write(FLOOR_PAGE)
        native = []
        runs = {(engine, kind): [] for engine in engines for kind in (*pages, "floor")}
        for round_ in range(ROUNDS):
            native.append(run_native(tovrik, recording, work))
            for engine, run in engines.items():
                for kind, path in pages.items():
                    runs[(engine, kind)].append(run("file://" + path, recording, work, f"{kind}{round_}"))
                runs[(engine, "floor")].append(run("file://" + floor_page, recording, work, f"f{round_}"))
        native_total = statistics.median(native)
        print(f"32 MiB 4-bit recording (a 128 MiB WAV), median of {ROUNDS} interleaved runs")
        print(f"  command line                 {native_total:6.3f} s")
        for engine, kind in [(engine, kind) for engine in engines for kind in pages]:
            page_runs, floor_runs = runs[(engine, kind)], runs[(engine, "floor")]
            if kind == "before":
                engine = f"{engine} (before)"
            page_total = statistics.median(t["total"] for t, _ in page_runs)
            floor_total = statistics.median(t["total"] for t, _ in floor_runs)
            print(f"  {engine}: page {page_total:.3f} s (decoding {statistics.median(t['convert'] for t, _ in page_runs):.3f}"
                  f" s in the worker, Blob parts {statistics.median(t['parts'] for t, _ in page_runs):.3f} s in the page), "
                  f"floor {floor_total:.3f} s")
            print(f"    page / floor {page_total / floor_total:5.2f}   page / command line "
                  f"{page_total / native_total:5.2f}   floor / command line {floor_total / native_total:5.2f}")
            if "cpu" in page_runs[0][0]:
                print(cpu_text(page_runs, floor_runs))
            peak = {k: max(m[k] for _, m in page_runs) for k in page_runs[0][1]}
            floor_peak = {k: max(m[k] for _, m in floor_runs) for k in floor_runs[0][1]}
            print(f"    peak memory, page: {memory_text(peak)}; floor: {memory_text(floor_peak)}")
        os.remove(recording)
        if "chromium" not in engines:
            return

        long_recording = os.path.join(work, "long.rk")
        write_recording(long_recording, LONG_FRAMES_BYTES)
        native_long = run_native(tovrik, long_recording, work)
        # Chosen as soon as the page is open, in a fresh profile: while
        # Chromium still sizes its store for Blobs.
        times, memory = run_chromium("file://" + page, long_recording, os.path.join(work, "long"), timeout=900, settle=0.5)
        print("300 MiB 4-bit recording (a 1.2 GiB WAV), chosen at once, one run in Chromium")
        print(f"  page {times['total']:.1f} s (decoding {times['convert']:.1f} s, Blob parts {times['parts']:.1f} s), "
              f"command line {native_long:.1f} s, page / command line {times['total'] / native_long:.2f}")
        print(f"  peak memory: {memory_text(memory)}")


if __name__ == "__main__":
    main()
