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
//   that the recordings stay where they are.
// Platform detection lives here only: an engine not named gets the budget,
// which holds anywhere.

export const WAV_ROUTE = (() => {
  if (navigator.userAgentData || /\bChrom(e|ium)\//.test(navigator.userAgent)) return 'parts';
  if (/\bFirefox\//.test(navigator.userAgent)) return 'stream';
  return 'budget';
})();
const WAV_BUDGET_BYTES = 96 * 1024 * 1024;

// The WAV's samples as the worker hands them over, in order, kept the way
// the engine keeps them best. hold(index, bytes) resolves once the part is
// kept and its bytes may be reused (or rejects with the browser's refusal;
// the same index may then be held again); finish(header) resolves to the
// whole WAV; drop() lets go of a WAV not to be finished.
export function wavBody() {
  return WAV_ROUTE === 'stream' ? streamedBody() : partsBody();
}

function partsBody() {
  const parts = [];
  return {
    // A Blob copies its bytes at once. Chromium takes them into its store
    // on its own time, and may refuse them: reading the part's last byte
    // waits for that. Elsewhere the part is held once made (waiting for it
    // cost WebKit a fifth of a card's time).
    hold(index, bytes) {
      const part = new Blob([bytes]);
      parts[index] = part;
      if (WAV_ROUTE !== 'parts') return Promise.resolve();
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
let budgetBytes = 0;
// Set by the page: letGo(recording) once a WAV is let go (its link and
// player stop pointing at it), makeAgain(recording) -> Promise of the WAV
// made again from its recording.
export const wavStoreHooks = { letGo() {}, makeAgain: null };

// A WAV made or made again: kept, with its address for the card's link.
export function keepWav(recording, blob) {
  if (recording.url) URL.revokeObjectURL(recording.url);
  recording.blob = blob;
  recording.wavSize = blob.size;
  recording.url = URL.createObjectURL(blob);
  if (WAV_ROUTE !== 'budget') return;
  usedNow(recording);
  while (budgetBytes > WAV_BUDGET_BYTES && keptInBudget.length > 1) letGoOfWav(keptInBudget[0]);
}

function usedNow(recording) {
  forgetInBudget(recording);
  keptInBudget.push(recording);
  budgetBytes += recording.blob.size;
}

function forgetInBudget(recording) {
  const at = keptInBudget.indexOf(recording);
  if (at < 0) return;
  keptInBudget.splice(at, 1);
  budgetBytes -= recording.blob.size;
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
