// "Download all": one ZIP of the finished WAV files, made with client-zip,
// and the button and status line that offer it.
// Entries are stored as they are (decoded speech hardly shrinks), read from
// their Blobs piece by piece as the library streams the ZIP out, and the ZIP
// is gathered into Blob parts of a few MiB as it comes, so no WAV and no ZIP
// is ever held whole in the page's memory. Past 4 GiB the library writes
// the ZIP64 extension, so any number of long recordings fit.
import { makeZip } from 'client-zip';
import { uniqueNames } from './names.js';
import { i18n } from './i18n.js';
import { element, theirWords } from './dom.js';

const ZIP_PART_BYTES = 8 * 1024 * 1024;

// entries: [{ name, blob }] -> a Blob holding the ZIP.
export async function zipWavs(entries) {
  const names = uniqueNames(entries.map((entry) => entry.name));
  const members = entries.map((entry, i) => ({ name: names[i], input: entry.blob, size: entry.blob.size }));
  const reader = makeZip(members).getReader();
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
    // their recordings did.
    const zip = await zipWavs(doneOnes.map((r) => ({ name: r.wavPath, blob: r.blob })));
    const url = URL.createObjectURL(zip);
    const link = element('a', { href: url, download: 'recordings.zip', hidden: true });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), ZIP_URL_KEPT_MS);
    i18n.show(zipStatus(), 'zipHolds', { name: 'recordings.zip', count: doneOnes.length });
  } catch (error) {
    delete zipStatus().dataset.i18n;
    zipStatus().replaceChildren(i18n.show(element('span'), 'zipFailed'), ' ',
      ...theirWords('browserSays', String(error)).childNodes);
  } finally {
    zipping = false;
    button.removeAttribute('aria-busy');
  }
}
