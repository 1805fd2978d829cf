// Where the page keeps the WAV files it made, engine by engine, so that a
// whole memory card's worth never has to fit in the device's memory:
// - Chromium ("parts"): its browser process moves Blobs to disk once they
//   pass its memory limit, so a WAV is kept as the Blob of its parts.
// - Firefox ("stream"): a Blob of parts stays in memory, but one gathered by
//   new Response(stream).blob() goes to a temporary file: the WAV's bytes
//   are streamed into one.
// - WebKit and any other engine ("budget"): every Blob stays in memory and,
//   from file://, there is no other store (no origin-private file system,
//   no IndexedDB). Only the WAVs used last are kept, up to WAV_BUDGET_BYTES;
//   one let go is made again from its recording when it is played,
//   downloaded, zipped or saved (wavOf), which is why the page then asks
//   that the recordings stay where they are. A WAV longer than the budget
//   is not held even while it is made: only its size is kept.
// Platform detection lives here only: an engine not named gets the budget,
// which holds anywhere.

export const WAV_ROUTE = (() => {
  if (navigator.userAgentData || /\bChrom(e|ium)\//.test(navigator.userAgent)) return 'parts';
  if (/\bFirefox\//.test(navigator.userAgent)) return 'stream';
  return 'budget';
})();
const WAV_BUDGET_BYTES = 96 * 1024 * 1024;
// Tests shrink the budget through the page's hook, so that a short card
// has WAVs longer than it.
const budgetBytes = () => window.tovrikWorkerHook?.wavBudgetBytes ?? WAV_BUDGET_BYTES;

// The WAV's samples as the worker hands them over, in order, kept the way
// the engine keeps them best. hold(index, bytes) resolves once the part is
// kept and its bytes may be reused (or rejects with the browser's refusal;
// the same index may then be held again); finish(header) resolves to the
// whole WAV, a Blob, or to { size } alone for a WAV the budget did not
// hold; drop() lets go of a WAV not to be finished. whole: a WAV asked for
// now, held whatever its length.
export function wavBody({ whole = false } = {}) {
  if (WAV_ROUTE === 'stream') return streamedBody();
  if (WAV_ROUTE === 'parts') return partsBody();
  return budgetBody(whole);
}

function partsBody() {
  const parts = [];
  return {
    // A Blob copies its bytes at once. Chromium takes them into its store
    // on its own time, and may refuse them: reading the part's last byte
    // waits for that.
    hold(index, bytes) {
      const part = new Blob([bytes]);
      parts[index] = part;
      return part.slice(part.size - 1).arrayBuffer();
    },
    async finish(header) {
      return new Blob([header, ...parts], { type: 'audio/wav' });
    },
    drop() {
      parts.length = 0;
    },
  };
}

// As partsBody, but a part is held once made (waiting for WebKit to take
// it in cost a fifth of a card's time), and a WAV that outgrows the budget
// stops being held: its parts made so far are let go and no more are made.
// (Gathering the parts in the page's own memory instead, and making one
// Blob at the end, took WebKit twice the time over a card.)
function budgetBody(whole) {
  let parts = [];
  let size = 0;
  return {
    hold(index, bytes) {
      size += bytes.length;
      if (!whole && size > budgetBytes()) parts = null;
      if (parts) parts[index] = new Blob([bytes]);
      return Promise.resolve();
    },
    async finish(header) {
      if (!parts) return { size: header.length + size };
      return new Blob([header, ...parts], { type: 'audio/wav' });
    },
    drop() {
      parts = null;
    },
  };
}

function streamedBody() {
  let controller;
  let wanting = [];  // parts waiting for the stream to have room
  const stream = new ReadableStream({
    start(c) { controller = c; },
    pull() {
      for (const resolve of wanting) resolve();
      wanting = [];
    },
  }, { highWaterMark: 2 });
  const gathered = new Response(stream).blob();
  gathered.catch(() => {});  // a dropped WAV's refusal interests no one
  return {
    hold(index, bytes) {
      controller.enqueue(bytes.slice());  // the buffer goes back to the worker
      if (controller.desiredSize > 0) return Promise.resolve();
      return new Promise((resolve) => wanting.push(resolve));
    },
    async finish(header) {
      controller.close();
      return new Blob([header, await gathered], { type: 'audio/wav' });
    },
    drop() {
      try {
        controller.error(new Error('not needed'));
      } catch {
        // Already closed or failed: nothing is left to let go.
      }
    },
  };
}

// The recordings whose WAV is kept in the budget, the one used longest ago
// first.
const keptInBudget = [];
let keptBytes = 0;
// Set by the page: letGo(recording) once a WAV is let go (its link and
// player stop pointing at it), makeAgain(recording) -> Promise of the WAV
// made again from its recording.
export const wavStoreHooks = { letGo() {}, makeAgain: null };

// A WAV made or made again (a Blob, or { size } for one not held): kept,
// with its address for the card's link.
export function keepWav(recording, wav) {
  if (recording.url) URL.revokeObjectURL(recording.url);
  recording.wavSize = wav.size;
  if (!(wav instanceof Blob)) {
    recording.blob = null;
    recording.url = null;
    return;
  }
  recording.blob = wav;
  recording.url = URL.createObjectURL(wav);
  if (WAV_ROUTE !== 'budget') return;
  usedNow(recording);
  while (keptBytes > budgetBytes() && keptInBudget.length > 1) letGoOfWav(keptInBudget[0]);
}

function usedNow(recording) {
  forgetInBudget(recording);
  keptInBudget.push(recording);
  keptBytes += recording.blob.size;
}

function forgetInBudget(recording) {
  const at = keptInBudget.indexOf(recording);
  if (at < 0) return;
  keptInBudget.splice(at, 1);
  keptBytes -= recording.blob.size;
}

// Also when its entry is cleared from the list.
export function letGoOfWav(recording) {
  forgetInBudget(recording);
  if (recording.url) URL.revokeObjectURL(recording.url);
  recording.blob = null;
  recording.url = null;
  wavStoreHooks.letGo(recording);
}

// The recording's WAV, made again if it was let go; rejects with the
// conversion's failure ({ reason, values, toolMessage | browserMessage })
// when the recording can no longer be read.
export async function wavOf(recording) {
  if (recording.blob) {
    if (WAV_ROUTE === 'budget') usedNow(recording);
    return recording.blob;
  }
  if (!recording.makingAgain) {
    recording.makingAgain = wavStoreHooks.makeAgain(recording).finally(() => { recording.makingAgain = null; });
  }
  const blob = await recording.makingAgain;
  if (!recording.blob) keepWav(recording, blob);
  return recording.blob;
}
