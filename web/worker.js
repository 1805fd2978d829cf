// The conversion worker: runs the command line's own converter, compiled to
// WebAssembly, on one recording at a time, so the page never freezes. It
// never reads the File: the page sends its bytes slice by slice, and the
// converter's core, fed those bytes, hands back the WAV in blocks.
//
// In: { type: 'start', id, name, size }, then { type: 'slice', id, buffer,
// last } for the recording's bytes in order (last with its final bytes).
// Out: { id, type: 'took' } once a slice's bytes are taken (the page then
// sends another), { id, type: 'progress', percent } while it runs,
// { id, type: 'part', buffer, length } for each part of the WAV's samples in
// order (the page sends the buffer back: { type: 'buffer', buffer }), then
// { id, type: 'done', header, reading, timings } with the WAV's 44-byte
// header and how the name rule read the file, or
// { id, type: 'failed', reason, values, toolMessage } when the converter
// refused the file (naming what it is, if it is plainly a sound file or an
// archive: formats.js), or { id, type: 'failed', reason, values, browserMessage }
// when the browser did. The reason is the key of the page's plain-language
// text, values fill it in (so is reading's key): the page knows the person's
// language, the worker does not.
//
// Memory stays flat whatever the length: the converter's buffers are fixed,
// and the WAV's blocks are gathered into a few part buffers of 4 MiB that go
// round: each full one is transferred to the page, which turns it into a
// Blob (Chromium keeps Blob data in its browser process, Firefox and WebKit
// in memory of their own) and sends it back. Making a Blob copies its bytes, and this way that copy runs on the
// page's thread while this one decodes the next part.
'use strict';

const PART_BYTES = 4 * 1024 * 1024;  // a whole number of the core's 64 KiB blocks
const PART_BUFFERS = 3;  // one filling, one with the page, one spare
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

// Part buffers not in use; a conversion that finds none waits for the page
// to send one back.
const spareParts = Array.from({ length: PART_BUFFERS }, () => new Uint8Array(PART_BYTES));
let partWanted = null;

function partReturned(buffer) {
  if (partWanted) {
    partWanted(new Uint8Array(buffer));
    partWanted = null;
  } else if (spareParts.length < PART_BUFFERS) {
    spareParts.push(new Uint8Array(buffer));
  }
}

function takePart() {
  if (spareParts.length) return spareParts.pop();
  return new Promise((resolve) => { partWanted = resolve; });
}

function startRun(tovrik, id, name, size) {
  if (run && run.part) spareParts.push(run.part);
  run = { id, name, size, tovrik, width: 0, head: null, lastFed: false, part: null, filled: 0, convert: 0, sliceStarted: 0 };
  tovrik.ccall('tovrikStart', null, ['string', 'number'], [name, size]);
}

// Copies a block of the WAV out of the module into the part being filled;
// a full part goes to the page.
async function keep(pointer, size) {
  const { tovrik } = run;
  let offset = 0;
  while (offset < size) {
    if (!run.part) run.part = await takePart();
    const count = Math.min(size - offset, PART_BYTES - run.filled);
    run.part.set(tovrik.HEAPU8.subarray(pointer + offset, pointer + offset + count), run.filled);
    run.filled += count;
    offset += count;
    if (run.filled === PART_BYTES) handOver();
  }
}

function handOver() {
  const { buffer } = run.part;
  postMessage({ id: run.id, type: 'part', buffer, length: run.filled }, [buffer]);
  run.part = null;
  run.filled = 0;
}

function messageOf(tovrik) {
  const heap = tovrik.HEAPU8;
  const start = tovrik._tovrikMessage();
  const end = heap.indexOf(0, start);
  return new TextDecoder().decode(heap.slice(start, end)).trim();
}

// [reason, values] for the core's refusal; head: the file's first bytes.
function explain(event, size, width, head) {
  if (event === TOO_LONG) {
    const wavLimit = 4 * 1024 ** 3;
    return ['failWavLimit', { size: { bytes: wavLimit }, duration: { seconds: (wavLimit - WAV_HEADER) / 16000 } }];
  }
  if (size === 0) return ['failEmpty', {}];
  const format = formatOf(head);
  if (format === 'ZIP') return ['failZipArchive', {}];
  if (format) return ['failOtherFormat', { format }];
  return width >= 1 && width <= 16 ? ['failWidth', { width }] : ['failNotWidth', { value: width }];
}

// [key, values] for how the core's name rule read the file, by the reading
// it reports (its NameReading: 0 blocks, 1 ends in rk or RK, 2 too short).
// A 5-bit file never has a block skipped, whatever its name: a block is due
// only on a frame boundary, and 12288 bytes are no whole number of 5-byte
// frames.
function readingOf(tovrik, name, width) {
  const reading = tovrik._tovrikNameReading();
  if (reading === 1) return ['readEndsInRk', { ending: name.slice(-2) }];
  if (reading === 2) return ['readShortName', {}];
  return width === 5 ? ['readFiveBit', {}] : ['readBlocks', {}];
}

// Steps the core until it needs more input (true) or the run is over
// (false: the page has been told).
async function drain() {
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
      await keep(tovrik._tovrikSamples(), tovrik._tovrikSamplesSize());
      if (event === FINISHED) {
        finish();
        return false;
      }
    } else if (event === UNKNOWN_FORMAT || event === TOO_LONG) {
      tovrik.checkStackCookie();
      const [reason, values] = explain(event, run.size, run.width, run.head);
      postMessage({ id, type: 'failed', reason, values, toolMessage: messageOf(tovrik) });
      return false;
    } else {
      throw new Error(`the converter answered ${event}`);
    }
  }
}

function finish() {
  const { tovrik, id } = run;
  // The stack is fixed (1 MiB) and below it lies the core's static data: a
  // run that overflowed it cannot be trusted, and this check aborts it (the
  // page then says the converter stopped) instead of handing out its WAV.
  tovrik.checkStackCookie();
  if (run.filled) handOver();
  const pointer = tovrik._tovrikWavHeader();
  const header = tovrik.HEAPU8.slice(pointer, pointer + WAV_HEADER);
  const convert = run.convert + performance.now() - run.sliceStarted;
  const [key, values] = readingOf(tovrik, run.name, run.width);
  postMessage({ id, type: 'done', header, reading: { key, values }, timings: { convert } });
}

// Feeds one slice, as many times as the module's input area needs.
async function feed(bytes, last) {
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
    if (!await drain()) return false;
  } while (offset < bytes.length);
  return true;
}

function failInBrowser(id, reason, error) {
  postMessage({ id, type: 'failed', reason, values: {}, browserMessage: String(error) });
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
      failInBrowser(id, 'failOldBrowser', error);
      return;
    }
    startRun(tovrik, id, message.name, message.size);
    return;
  }
  // Slices of a recording already finished, failed or given up are dropped.
  if (!run || run.id !== id || run.done) return;
  run.sliceStarted = performance.now();
  const bytes = new Uint8Array(message.buffer);
  if (!run.head) run.head = bytes.slice(0, FORMAT_HEAD_BYTES);
  let going;
  try {
    going = await feed(bytes, message.last);
  } catch (error) {
    run.done = true;
    ready = createTovrik();  // a trapped module is not trusted again
    failInBrowser(id, 'failStopped', error);
    return;
  }
  run.convert += performance.now() - run.sliceStarted;
  if (going) postMessage({ id, type: 'took' });
  else run.done = true;
}

let queue = Promise.resolve();
onmessage = (event) => {
  // A returned part buffer may be what the conversion under way waits for.
  if (event.data.type === 'buffer') partReturned(event.data.buffer);
  else queue = queue.then(() => handle(event.data));
};
