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
//   that the recordings stay where they are. Those kept are copies in the
//   page's own memory until used (budgetBody says why), and a WAV longer
//   than the budget is not held even while it is made.
// Platform detection lives here only: an engine not named gets the budget,
// which holds anywhere.

export const WAV_ROUTE = (() => {
  if (navigator.userAgentData || /\bChrom(e|ium)\//.test(navigator.userAgent)) return 'parts';
  if (/\bFirefox\//.test(navigator.userAgent)) return 'stream';
  return 'budget';
})();
// With its spare buffers as much again, this keeps WebKit within about
// 400 MiB over the idle page while a card converts (docs/internals.md); a
// WAV let go is made again in a fraction of a second when asked for.
const WAV_BUDGET_BYTES = 64 * 1024 * 1024;
// Tests shrink the budget through the page's hook, so that a short card
// has WAVs longer than it.
const budgetBytes = () => window.tovrikWorkerHook?.wavBudgetBytes ?? WAV_BUDGET_BYTES;

// The WAV's samples as the worker hands them over, in order, kept the way
// the engine keeps them best. hold(index, bytes) resolves once the part is
// kept and its bytes may be reused (or rejects with the browser's refusal;
// the same index may then be held again); finish(header) resolves to the
// whole WAV: a Blob, or in the budget { size, chunks } (chunks null for a
// WAV it did not hold); drop() lets go of a WAV not to be finished.
// whole: a WAV asked for now, held whatever its length.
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

// WebKit counts no Blob's bytes towards when it collects, and keeps them
// until the Blob is collected: parts made Blobs and let go piled up, in its
// network process. So a WAV in the budget is the page's own copies of its
// parts (chunks), made in buffers that go round (a buffer let go would
// wait for the collector too), and a Blob is made of them only when the
// WAV is played or downloaded. The WAVs being made count towards the
// budget with those kept; a WAV that outgrows the budget alone stops being
// held: its chunks so far go back and no more are made.
function budgetBody(whole) {
  let chunks = [];
  let size = 0;
  const letGo = () => {
    makingBytes -= heldBytes(chunks);
    giveBack(chunks);
    chunks = null;
  };
  return {
    hold(index, bytes) {
      size += bytes.length;
      if (chunks && !whole && size > budgetBytes()) letGo();
      if (!chunks) return Promise.resolve();
      makingBytes += bytes.length;
      makeRoom();
      chunks[index] = copyIntoSpare(bytes);
      return Promise.resolve();
    },
    async finish(header) {
      const wav = { size: header.length + size, chunks: chunks && [header, ...chunks] };
      if (chunks) makingBytes -= heldBytes(chunks);
      chunks = null;  // the WAV's now, not this body's
      return wav;
    },
    drop() {
      if (chunks) letGo();
    },
  };
}

// Spare buffers for chunks, of the worker's part size, up to the budget's
// worth; chunks are views on them.
const spares = [];
const SPARE_BYTES = 4 * 1024 * 1024;
let makingBytes = 0;  // held by WAVs being made

function copyIntoSpare(bytes) {
  let buffer = spares.pop();
  if (!buffer || buffer.byteLength < bytes.length) buffer = new ArrayBuffer(Math.max(SPARE_BYTES, bytes.length));
  const chunk = new Uint8Array(buffer, 0, bytes.length);
  chunk.set(bytes);
  return chunk;
}

function giveBack(chunks) {
  for (const chunk of chunks) {
    if (chunk.buffer.byteLength >= SPARE_BYTES && spares.length * SPARE_BYTES < budgetBytes()) spares.push(chunk.buffer);
  }
}

const heldBytes = (chunks) => chunks.reduce((sum, chunk) => sum + chunk.length, 0);

// The WAVs kept longest ago let go while those kept and those being made
// pass the budget.
function makeRoom() {
  while (keptBytes + makingBytes > budgetBytes() && keptInBudget.length > 0) letGoOfWav(keptInBudget[0]);
}

// Every spare buffer let go ("Clear the list").
export function letGoOfSpares() {
  spares.length = 0;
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

// A WAV made or made again (finish's): kept, with its address for the
// card's link once it is a Blob.
export function keepWav(recording, wav) {
  if (recording.url) URL.revokeObjectURL(recording.url);
  recording.wavSize = wav.size;
  recording.blob = wav instanceof Blob ? wav : null;
  recording.chunks = wav.chunks || null;
  recording.chunksLent = false;
  recording.url = recording.blob && URL.createObjectURL(recording.blob);
  if (WAV_ROUTE !== 'budget' || !wavHeld(recording)) return;
  usedNow(recording);
  while (keptBytes > budgetBytes() && keptInBudget.length > 1) letGoOfWav(keptInBudget[0]);
}

export const wavHeld = (recording) => Boolean(recording.blob || recording.chunks);

function usedNow(recording) {
  forgetInBudget(recording);
  keptInBudget.push(recording);
  keptBytes += recording.wavSize;
}

function forgetInBudget(recording) {
  const at = keptInBudget.indexOf(recording);
  if (at < 0) return;
  keptInBudget.splice(at, 1);
  keptBytes -= recording.wavSize;
}

// Also when its entry is cleared from the list.
export function letGoOfWav(recording) {
  forgetInBudget(recording);
  if (recording.url) URL.revokeObjectURL(recording.url);
  if (recording.chunks && !recording.chunksLent) giveBack(recording.chunks);
  recording.blob = null;
  recording.chunks = null;
  recording.url = null;
  wavStoreHooks.letGo(recording);
}

// The address of the recording's WAV if it is held, its Blob made now if
// it was held as chunks (which then go); else null. At once, so that a
// link may take it as it is followed.
export function addressOfHeldWav(recording) {
  if (recording.chunks) {
    recording.blob = new Blob(recording.chunks, { type: 'audio/wav' });  // a copy
    if (!recording.chunksLent) giveBack(recording.chunks);
    recording.chunks = null;
    recording.url = URL.createObjectURL(recording.blob);
  }
  if (!recording.blob) return null;
  if (WAV_ROUTE === 'budget') usedNow(recording);
  return recording.url;
}

// The recording's WAV, a Blob, made again if it was let go; rejects with
// the conversion's failure ({ reason, values, toolMessage | browserMessage })
// when the recording can no longer be read.
export async function wavOf(recording) {
  if (!wavHeld(recording)) await makeAgain(recording);
  addressOfHeldWav(recording);
  return recording.blob;
}

// What a ZIP reads the recording's WAV from: its chunks as they are, so no
// Blob is made for it, else its Blob; made again as wavOf does.
export async function zipInputOf(recording) {
  if (!wavHeld(recording)) await makeAgain(recording);
  if (WAV_ROUTE === 'budget') usedNow(recording);
  if (!recording.chunks) return recording.blob;
  // The ZIP may hold on to the chunks past its reading of them: they are
  // reused only once it is made (zipMade).
  recording.chunksLent = true;
  const { chunks } = recording;
  lentToZip.push({ recording, chunks });
  return (async function* read() { yield* chunks; })();
}

const lentToZip = [];

// The ZIP reading the chunks lent to it is made (or has failed): they go
// back to the spares if their WAV was let go meanwhile.
export function zipMade() {
  for (const { recording, chunks } of lentToZip.splice(0)) {
    if (recording.chunks === chunks) recording.chunksLent = false;
    else giveBack(chunks);
  }
}

async function makeAgain(recording) {
  if (!recording.makingAgain) {
    recording.makingAgain = wavStoreHooks.makeAgain(recording).finally(() => { recording.makingAgain = null; });
  }
  const wav = await recording.makingAgain;
  if (!wavHeld(recording)) keepWav(recording, wav);
}
