#!/usr/bin/python3
"""Long recordings through the page in headless Chromium: 300 MiB of 4-bit
codes, chosen the moment the page opens in a fresh profile (while Chromium
still sizes its store for Blobs), a WAV of 1.1 GiB, downloaded and compared
by hash with the command line's; then "Download all"'s ZIP made of that WAV
four times over (4.5 GiB, past ZIP's 32-bit sizes and offsets), checked
through its ZIP64 central directory, each member's size, checksum and hash,
without keeping it; then a recording with more sound than one WAV file holds
(1 GiB of 4-bit codes, a sparse file), which the page converts up to the 4
GiB limit and refuses there with the command line's words.

    /usr/bin/python3 tests/browser_long_test.py PAGE TOVRIK

Needs about 8 GiB of free space in the temporary folder for a moment.
"""
import hashlib
import os
import random
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from browser_test import check, start_browser, wait_until_downloaded

FRAME_BYTES = 300 * 1024 * 1024
TOO_LONG_BYTES = 512 + 2**30 + 4096  # 4-bit codes past what 4 GiB of WAV holds
COPIES_IN_ZIP = 4
CHUNK = 16 * 1024 * 1024


def write_recording(path):
    generator = random.Random(11)
    with open(path, "wb") as f:
        f.write(bytes([4]) + bytes(511))
        for _ in range(FRAME_BYTES // CHUNK):
            f.write(generator.randbytes(CHUNK))


def hash_of(stream, size=None):
    digest, total = hashlib.sha256(), 0
    while chunk := stream.read(CHUNK):
        digest.update(chunk)
        total += len(chunk)
    check(size is None or total == size, f"read {total} bytes, expected {size}")
    return digest.hexdigest(), total


def central_directory_offset(path):
    """From the ZIP64 end record, which a ZIP past 4 GiB must carry."""
    with open(path, "rb") as f:
        f.seek(-1024, os.SEEK_END)
        tail = f.read()
    at = tail.rfind(b"PK\x06\x06")
    check(at >= 0, "no ZIP64 end of central directory record")
    return struct.unpack_from("<Q", tail, at + 48)[0]


def check_zip64(path, wav_hash, wav_size):
    check(central_directory_offset(path) > 2**32, "the central directory starts past 4 GiB")
    with zipfile.ZipFile(path) as archive:
        members = archive.infolist()
        names = [m.filename for m in members]
        check(names == ["long.wav"] + [f"long ({n}).wav" for n in range(2, COPIES_IN_ZIP + 1)], f"members {names}")
        for member in members:
            check(member.file_size == wav_size and member.compress_size == wav_size,
                  f"{member.filename}: {member.file_size} bytes stored, not {wav_size}")
            with archive.open(member) as stream:  # zipfile checks the CRC at the end
                check(hash_of(stream, wav_size)[0] == wav_hash, f"{member.filename}: not the command line's WAV")


def main():
    page, tovrik = (os.path.abspath(p) for p in sys.argv[1:3])
    started = time.monotonic()
    with tempfile.TemporaryDirectory() as work:
        recording = os.path.join(work, "long.rk")
        write_recording(recording)
        subprocess.run([tovrik, "long.rk", "long.wav"], cwd=work, check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(work, "long.wav"), "rb") as f:
            wav_hash, wav_size = hash_of(f)
        os.remove(os.path.join(work, "long.wav"))
        downloads = os.path.join(work, "downloads")
        os.makedirs(downloads)
        driver = start_browser(os.path.join(work, "profile"))
        try:
            driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
            driver.get("file://" + page)
            # In its first seconds Chromium keeps only 500 MiB of Blobs; a
            # person may drop a day's recording at once all the same. The
            # page waits for the store (and says so) instead of failing.
            driver.execute_script("""
                window.waitedForStorage = false;
                new MutationObserver(() => {
                  if (document.querySelector('#results [data-i18n="waitingForStorage"]')) window.waitedForStorage = true;
                }).observe(document.body, { subtree: true, childList: true, attributes: true });""")
            converting = time.monotonic()
            driver.find_element(By.ID, "recordings").send_keys(recording)
            WebDriverWait(driver, 900, 0.2).until(
                lambda d: d.find_elements(By.CSS_SELECTOR, '#results li:not([data-state="converting"])'))
            converted = time.monotonic() - converting
            waited = driver.execute_script("return window.waitedForStorage")
            item = driver.find_element(By.CSS_SELECTOR, "#results li")
            check(item.get_attribute("data-state") == "done", f"the long recording: {item.text}")
            item.find_element(By.CSS_SELECTOR, "a[download]").click()
            path = os.path.join(downloads, "long.wav")
            wait_until_downloaded(path, timeout=600, settle=0.5)
            with open(path, "rb") as f:
                check(hash_of(f) == (wav_hash, wav_size), "the page's long WAV differs from the command line's")
            os.remove(path)

            # "Download all" over the same WAV four times: the ZIP the page
            # makes for four such recordings, without converting them again.
            driver.set_script_timeout(900)
            made = driver.execute_async_script(f"""
                const done = arguments[arguments.length - 1];
                const wav = tovrikPage.recordings[0].blob;
                tovrikPage.zipWavs(Array.from({{ length: {COPIES_IN_ZIP} }}, () => ({{ name: 'long.wav', blob: wav }})))
                  .then((zip) => {{
                    const link = Object.assign(document.createElement('a'),
                      {{ href: URL.createObjectURL(zip), download: 'recordings.zip' }});
                    document.body.append(link);
                    link.click();
                    done(zip.size);
                  }}, (error) => done(String(error)));""")
            check(isinstance(made, int) and made > 2**32, f"the ZIP: {made}")
            path = os.path.join(downloads, "recordings.zip")
            wait_until_downloaded(path, timeout=600, settle=0.5)
            check(os.path.getsize(path) == made, "the downloaded ZIP is the page's")
            check_zip64(path, wav_hash, wav_size)
            os.remove(path)
            driver.execute_script("URL.revokeObjectURL(document.querySelector('a[download=\"recordings.zip\"]').href)")

            too_long = os.path.join(work, "endless.rk")
            with open(too_long, "wb") as f:
                f.write(bytes([4]))
                f.truncate(TOO_LONG_BYTES)
            refusing = time.monotonic()
            driver.find_element(By.ID, "recordings").send_keys(too_long)
            WebDriverWait(driver, 900, 0.5).until(lambda d: d.find_elements(
                By.CSS_SELECTOR, '#results li[data-recording="endless.rk"]:not([data-state="converting"])'))
            refused = time.monotonic() - refusing
            item = driver.find_element(By.CSS_SELECTOR, '#results li[data-recording="endless.rk"]')
            detail = item.find_element(By.CSS_SELECTOR, "details.tool-message")
            said = detail.get_attribute("textContent")
            check(item.get_attribute("data-state") == "failed" and "more sound than one WAV file can" in item.text
                  and said.startswith("The command line says:Tovrik: the recording is too long for one WAV file"),
                  f"the endless recording: {item.text!r}, the command line's detail {said!r}")
        finally:
            driver.quit()
    print(f"long browser test: a {wav_size / 2**30:.2f} GiB WAV from 300 MiB of 4-bit codes, equal to the command "
          f"line's, chosen at once (page {converted:.1f} s, {'waited' if waited else 'never waited'} for the browser's "
          f"storage); a {made / 2**30:.2f} GiB ZIP64 of it {COPIES_IN_ZIP} times, every member "
          f"intact; a recording past 4 GiB of WAV refused at the limit ({refused:.0f} s); "
          f"{time.monotonic() - started:.0f} s in all")


if __name__ == "__main__":
    main()
