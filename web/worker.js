// The conversion worker: runs the command line's own converter, compiled to
// WebAssembly, on one recording at a time, so the page never freezes. It
// never reads the File: the page sends its bytes slice by slice, and the
// converter's core, fed those bytes, hands back the WAV in blocks.
//
// In: { type: 'start', id, name, size }, then { type: 'slice', id, buffer,
// last } for the recording's bytes in order (last with its final bytes).
// Out: { id, type: 'took' } once a slice's bytes are taken (the page then
// sends another), { id, type: 'progress', percent } while it runs, then
// { id, type: 'done', wav, timings } with the WAV as a Blob, or
// { id, type: 'failed', message, toolMessage } when the converter refused
// the file, or { id, type: 'failed', message, browserMessage } when the
// browser did.
//
// Memory stays flat whatever the length: the converter's buffers are fixed,
// and the WAV's blocks are gathered into one reused part buffer of a few MiB
// whose every fill becomes a Blob; the worker keeps only those Blobs (most
// browsers hold large Blob data outside the page) and composes the WAV from
// the 44-byte header and the parts at the end.
'use strict';

const PART_BYTES = 4 * 1024 * 1024;  // a whole number of the core's 64 KiB blocks
const WAV_HEADER = 44;
const NEED_INPUT = 0;
const HEADER = 1;
const PROGRESS = 2;
const SAMPLES = 3;
const FINISHED = 4;
const UNKNOWN_FORMAT = 5;
const TOO_LONG = 6;

// The worker never talks to the network. Without fetch, the module decodes
// its inlined WebAssembly directly instead of first trying to fetch it from
// a data: URL, which the page's policy refuses (and reports) anyway.
self.fetch = undefined;

// The module, compiled while the page waits for a first file, and made
// again after a crash.
let ready = createTovrik();
let run = null;  // the conversion under way

function startRun(tovrik, id, name, size) {
  run = {
    id, size, tovrik, width: 0, lastFed: false,
    part: run ? run.part : new Uint8Array(PART_BYTES),  // reused from run to run
    filled: 0, parts: [], convert: 0, partsTime: 0, sliceStarted: 0,
  };
  tovrik.ccall('tovrikStart', null, ['string', 'number'], [name, size]);
}

// Copies a block of the WAV out of the module into the part buffer; a full
// part becomes a Blob, which copies it, so the buffer is used again.
function keep(pointer, size) {
  const { tovrik } = run;
  let offset = 0;
  while (offset < size) {
    const count = Math.min(size - offset, PART_BYTES - run.filled);
    run.part.set(tovrik.HEAPU8.subarray(pointer + offset, pointer + offset + count), run.filled);
    run.filled += count;
    offset += count;
    if (run.filled === PART_BYTES) seal();
  }
}

function seal() {
  if (run.filled === 0) return;
  const started = performance.now();
  run.parts.push(new Blob([run.part.subarray(0, run.filled)]));
  run.filled = 0;
  run.partsTime += performance.now() - started;
}

function messageOf(tovrik) {
  const heap = tovrik.HEAPU8;
  const start = tovrik._tovrikMessage();
  const end = heap.indexOf(0, start);
  return new TextDecoder().decode(heap.slice(start, end)).trim();
}

function explain(event, size, width) {
  if (event === TOO_LONG) {
    return 'This recording holds more sound than one WAV file can: a WAV file stops at 4 GiB, ' +
      'about 74 hours of sound.';
  }
  if (size === 0) return 'The file is empty.';
  const saying = width >= 1 && width <= 16 ? `says ${width}-bit codes` : `is ${width}, not a code width`;
  return `This is not a recorder file: its first byte ${saying}. Recorder files use 3-, 4- or 5-bit codes.`;
}

// Steps the core until it needs more input (true) or the run is over
// (false: the page has been told).
function drain() {
  const { tovrik, id } = run;
  for (;;) {
    const event = tovrik._tovrikStep();
    if (event === NEED_INPUT) {
      if (run.lastFed) throw new Error('the converter asked for bytes after the last ones');
      return true;
    } else if (event === HEADER) {
      run.width = tovrik._tovrikCodeWidth();
    } else if (event === PROGRESS) {
      postMessage({ id, type: 'progress', percent: tovrik._tovrikPercent() });
    } else if (event === SAMPLES || event === FINISHED) {
      keep(tovrik._tovrikSamples(), tovrik._tovrikSamplesSize());
      if (event === FINISHED) {
        finish();
        return false;
      }
    } else if (event === UNKNOWN_FORMAT || event === TOO_LONG) {
      postMessage({ id, type: 'failed', message: explain(event, run.size, run.width), toolMessage: messageOf(tovrik) });
      run.parts = [];
      return false;
    } else {
      throw new Error(`the converter answered ${event}`);
    }
  }
}

function finish() {
  const { tovrik, id } = run;
  seal();
  const pointer = tovrik._tovrikWavHeader();
  const header = tovrik.HEAPU8.slice(pointer, pointer + WAV_HEADER);
  const wav = new Blob([header, ...run.parts], { type: 'audio/wav' });
  run.parts = [];
  const busy = run.convert + performance.now() - run.sliceStarted;
  postMessage({ id, type: 'done', wav, timings: { convert: busy - run.partsTime, parts: run.partsTime } });
}

// Feeds one slice, as many times as the module's input area needs.
function feed(bytes, last) {
  const { tovrik } = run;
  const area = tovrik._tovrikInputArea();
  const capacity = tovrik._tovrikInputCapacity();
  let offset = 0;
  do {
    const size = Math.min(capacity, bytes.length - offset);
    tovrik.HEAPU8.set(bytes.subarray(offset, offset + size), area);
    offset += size;
    run.lastFed = last && offset === bytes.length;
    tovrik._tovrikFeed(size, run.lastFed ? 1 : 0);
    if (!drain()) return false;
  } while (offset < bytes.length);
  return true;
}

function failInBrowser(id, message, error) {
  postMessage({ id, type: 'failed', message, browserMessage: String(error) });
}

async function handle(message) {
  const { id } = message;
  if (message.type === 'start') {
    let tovrik;
    try {
      tovrik = await ready;
    } catch (error) {
      ready = createTovrik();
      run = null;
      failInBrowser(id, 'This browser cannot run the converter. Any browser from 2023 on can: please update it.', error);
      return;
    }
    startRun(tovrik, id, message.name, message.size);
    return;
  }
  // Slices of a recording already finished, failed or given up are dropped.
  if (!run || run.id !== id || run.done) return;
  run.sliceStarted = performance.now();
  let going;
  try {
    going = feed(new Uint8Array(message.buffer), message.last);
  } catch (error) {
    run.done = true;
    ready = createTovrik();  // a trapped module is not trusted again
    failInBrowser(id, 'The converter stopped unexpectedly.', error);
    return;
  }
  run.convert += performance.now() - run.sliceStarted;
  if (going) postMessage({ id, type: 'took' });
  else run.done = true;
}

let queue = Promise.resolve();
onmessage = (event) => {
  queue = queue.then(() => handle(event.data));
};
