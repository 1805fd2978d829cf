// "Download all": the finished WAV files in ZIP files made with
// client-zip, and the button and status line that offer them.
// Entries are stored as they are (decoded speech hardly shrinks), each WAV
// taken when the library comes to it (wav_store.js makes it again if it was
// let go) and read piece by piece as the ZIP streams out. Where the engine
// keeps a large Blob on disk, the ZIP is one: Chromium's Blob parts of a few
// MiB, Firefox's Blob gathered from the stream (a temporary file). WebKit
// keeps every Blob in memory: there the WAVs come in several ZIPs of at most
// ZIP_BATCH_BYTES, each made as the one before is handed over, and a WAV
// kept in the page's own memory is read as it is (zipInputOf). So the page
// holds no more than the WAV store's budget and one or two of those ZIPs,
// but for a WAV longer than the budget: it is made again whole, and its
// ZIP holds it alone (WebKit's own processes let go late of the ZIPs they
// downloaded: docs/internals.md). Past 4 GiB the library writes the ZIP64
// extension, so any number of long recordings fit.
import { makeZip } from 'client-zip';
import { uniqueNames } from './names.js';
import { i18n } from './i18n.js';
import { element, theirWords } from './dom.js';
import { WAV_ROUTE, zipInputOf, zipMade } from './wav_store.js';

const ZIP_PART_BYTES = 8 * 1024 * 1024;
const ZIP_BATCH_BYTES = 64 * 1024 * 1024;

// recordings (done) and their names in the ZIP -> a Blob holding the ZIP;
// each WAV is asked for only when the ZIP reaches it.
async function zipOf(recordings, names) {
  try {
    return await zipBlob(zipStream(recordings, names));
  } finally {
    zipMade();
  }
}

function zipStream(recordings, names) {
  async function* members() {
    for (const [i, recording] of recordings.entries()) {
      const input = await zipInputOf(recording);
      yield { name: names[i], input, size: recording.wavSize };
    }
  }
  return makeZip(members());
}

// entries: [{ name, blob }] -> a Blob holding the ZIP.
export function zipWavs(entries) {
  const names = uniqueNames(entries.map((entry) => entry.name));
  return zipBlob(makeZip(entries.map((entry, i) => ({ name: names[i], input: entry.blob, size: entry.blob.size }))));
}

// The ZIP's stream -> a Blob, kept the way the engine keeps one best.
async function zipBlob(stream) {
  if (WAV_ROUTE === 'stream') return new Blob([await new Response(stream).blob()], { type: 'application/zip' });
  const reader = stream.getReader();
  const parts = [];
  let pending = [];
  let pendingBytes = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (value) {
      pending.push(value);
      pendingBytes += value.byteLength;
    }
    if (pendingBytes >= ZIP_PART_BYTES || (done && pending.length)) {
      parts.push(new Blob(pending));
      pending = [];
      pendingBytes = 0;
      // As for the WAV's parts: wait until the browser holds the part
      // before the one just made, so it is never flooded; a part it could
      // not keep stops the ZIP with the browser's reason.
      if (parts.length >= 2) await parts.at(-2).slice(-1).arrayBuffer();
    }
    if (done) break;
  }
  return new Blob(parts, { type: 'application/zip' });
}

// "Download all" exists once two files are done, and until the list is
// cleared below two. doneOnes() -> the recordings done, in the list's order.
const downloadAllArea = () => document.getElementById('download-all-area');
const zipStatus = () => document.getElementById('zip-status');
// The ZIP's address is let go once its download has surely started: the
// browser then holds the ZIP itself for as long as it needs it.
const ZIP_URL_KEPT_MS = 10000;
// One of several ZIPs is let go sooner, so that only two are ever held: by
// then the browser has long opened it for its download.
const ZIPS_URL_KEPT_MS = 2000;

export function showDownloadAll(doneOnes) {
  hideDownloadAll();  // a ZIP made before a clearing no longer speaks for the list
  const button = i18n.show(element('button', { type: 'button', id: 'download-all' }), 'downloadAll');
  button.addEventListener('click', () => downloadZip(button, doneOnes()));
  downloadAllArea().prepend(button);
  downloadAllArea().hidden = false;
}

export function hideDownloadAll() {
  const button = document.getElementById('download-all');
  if (button) button.remove();
  delete zipStatus().dataset.i18n;
  zipStatus().replaceChildren();
  downloadAllArea().hidden = true;
}

// The recordings in runs whose WAVs together stay within ZIP_BATCH_BYTES
// (a longer WAV alone), in the list's order.
function batches(recordings) {
  const runs = [];
  let bytes = Infinity;
  for (const recording of recordings) {
    if (bytes + recording.wavSize > ZIP_BATCH_BYTES) {
      runs.push([]);
      bytes = 0;
    }
    runs.at(-1).push(recording);
    bytes += recording.wavSize;
  }
  return runs;
}

// Hands the ZIP to the browser as a download; resolves once its address
// may be let go (the browser then holds the ZIP itself for as long as it
// needs it).
function handOver(zip, name, keptMs) {
  const url = URL.createObjectURL(zip);
  const link = element('a', { href: url, download: name, hidden: true });
  document.body.append(link);
  link.click();
  link.remove();
  return new Promise((resolve) => setTimeout(() => {
    URL.revokeObjectURL(url);
    resolve();
  }, keptMs));
}

// The button stays enabled while the ZIP is made (a disabled button would
// drop the keyboard focus); a second press meanwhile does nothing.
let zipping = false;
async function downloadZip(button, doneOnes) {
  if (zipping) return;
  zipping = true;
  button.setAttribute('aria-busy', 'true');
  i18n.show(zipStatus(), 'makingZip');
  try {
    // The folders ride along inside the ZIP: unpacked, the WAVs lie as
    // their recordings did. Names are made unique over all the ZIPs, which
    // may be unpacked into one folder.
    const names = uniqueNames(doneOnes.map((r) => r.wavPath));
    const runs = WAV_ROUTE === 'budget' ? batches(doneOnes) : [doneOnes];
    if (runs.length === 1) {
      handOver(await zipOf(doneOnes, names), 'recordings.zip', ZIP_URL_KEPT_MS);
      i18n.show(zipStatus(), 'zipHolds', { name: 'recordings.zip', count: doneOnes.length });
    } else {
      await downloadZips(runs, names);
    }
  } catch (error) {
    // A WAV made again whose recording could not be read fails as its
    // conversion did ({ reason, ... }); anything else is the browser's.
    delete zipStatus().dataset.i18n;
    const [key, who, words] = error && error.reason
      ? ['zipRecordingGone', error.toolMessage ? 'commandLineSays' : 'browserSays', error.toolMessage || error.browserMessage || '']
      : ['zipFailed', 'browserSays', String(error)];
    zipStatus().replaceChildren(i18n.show(element('span'), key), ' ', ...theirWords(who, words).childNodes);
  } finally {
    zipping = false;
    button.removeAttribute('aria-busy');
  }
}

// One ZIP per run, each made while the one before is handed over, and let
// go before the next is handed over: at most two are held at a time.
async function downloadZips(runs, names) {
  let offset = 0;
  let released = Promise.resolve();
  for (const [i, run] of runs.entries()) {
    i18n.show(zipStatus(), 'makingZipOf', { number: i + 1, total: runs.length });
    const zip = await zipOf(run, names.slice(offset, offset + run.length));
    offset += run.length;
    await released;
    released = handOver(zip, `recordings-${i + 1}.zip`, i === runs.length - 1 ? ZIP_URL_KEPT_MS : ZIPS_URL_KEPT_MS);
  }
  i18n.show(zipStatus(), 'zipsHold', {
    count: offset, zips: runs.length, first: 'recordings-1.zip', last: `recordings-${runs.length}.zip`,
  });
}
