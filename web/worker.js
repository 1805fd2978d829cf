// The conversion worker: runs the command line's own converter, compiled to
// WebAssembly, on one recording at a time, so the page never freezes. It
// never reads the File: the page sends its bytes slice by slice, and the
// converter's core, fed those bytes, hands back the WAV in parts. What goes
// back and forth is in protocol.js.
//
// Memory stays flat whatever the length: the converter's buffers are fixed,
// and the WAV's blocks are gathered into at most PART_BUFFERS part buffers
// of 4 MiB that go round, from file to file: each full one is transferred
// to the page, which keeps its bytes the way the engine keeps them best
// (wav_store.js) and sends it back once the browser holds them. A
// conversion whose buffers are all with the page waits: that is how the
// page slows it down.
//
// Whatever breaks here (a trap in the module, a throw anywhere) ends the
// conversion under way with a 'failed' message; the page then starts a
// fresh worker for the next file.
import { createTovrik } from 'tovrik-core';
import { FORMAT_HEAD_BYTES, formatOf } from './formats.js';
import { MESSAGE } from './protocol.js';
import { hasWebAssemblyVectors } from './browser_support.js';


const PART_BYTES = 4 * 1024 * 1024;  // a whole number of the core's 64 KiB blocks
const PART_BUFFERS = 6;  // one filling, the rest with the page until the browser holds them
const WAV_HEADER = 44;

// The worker never talks to the network. Without fetch, the module decodes
// its inlined WebAssembly directly instead of first trying to fetch it from
// a data: URL, which the page's policy refuses (and reports) anyway.
self.fetch = undefined;

// The module, compiled while the page waits for a first file. A module that
// trapped is never used again: its worker is replaced. Tests that break the
// module on purpose add to the worker's script a self.tovrikModuleHook,
// handed the module once it is compiled (web/conversion.js's hook lets them
// change the script); nothing else sets it.
const ready = createTovrik().then((module) => (self.tovrikModuleHook ? self.tovrikModuleHook(module) : module));
let run = null;  // the conversion under way

// Until a first file arrives, the decoder runs on silence (entry.cpp says
// why), one short call a task, so a file chosen at once waits for one
// call at most; a conversion warms the decoder up by itself.
const WARM_UP_CALLS = 64;
function warmUp(tovrik, callsLeft) {
  if (run || callsLeft === 0) return;
  tovrik.ccall('tovrikWarmUp', null, [], []);
  setTimeout(() => warmUp(tovrik, callsLeft - 1), 0);
}
ready.then((tovrik) => warmUp(tovrik, WARM_UP_CALLS), () => {});

// The converter's events by name ({ NeedInput: 0, ... }), as the module
// numbers them.
function eventsOf(tovrik) {
  const names = tovrik.ccall('tovrikEventNames', 'string', [], []).split(' ').filter(Boolean);
  return Object.fromEntries(names.map((name, number) => [name, number]));
}

function startRun(tovrik, id, name, size) {
  run = {
    id, name, size, tovrik, event: eventsOf(tovrik), width: 0, head: null, lastFed: false,
    part: null, filled: 0, partWanted: null, convert: 0, sliceStarted: 0,
  };
  partsMade = spareParts.length;  // any other the page kept with a file that failed
  tovrik.ccall('tovrikStart', null, ['string', 'number'], [name, size]);
}

// The part buffers go round from file to file: buffers let go would wait
// for the collector, which in WebKit comes late. A part buffer: a spare
// one, a new one while there are fewer than PART_BUFFERS, else the next the
// page sends back.
const spareParts = [];
let partsMade = 0;
function takePart() {
  if (spareParts.length) return spareParts.pop();
  if (partsMade < PART_BUFFERS) {
    partsMade++;
    return new Uint8Array(PART_BYTES);
  }
  return new Promise((resolve) => { run.partWanted = resolve; });
}

// A buffer back from the page, maybe from a file finished since.
function partReturned(buffer) {
  const part = new Uint8Array(buffer);
  if (run && run.partWanted) {
    const wanted = run.partWanted;
    run.partWanted = null;
    wanted(part);
  } else if (spareParts.length < PART_BUFFERS) {
    spareParts.push(part);
  }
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
  postMessage({ id: run.id, type: MESSAGE.part, buffer, length: run.filled }, [buffer]);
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
function explain(tooLong, size, width, head) {
  if (tooLong) {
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
  const { tovrik, id, event: EVENT } = run;
  for (;;) {
    const event = tovrik._tovrikStep();
    if (event === EVENT.NeedInput) {
      if (run.lastFed) throw new Error('the converter asked for bytes after the last ones');
      return true;
    } else if (event === EVENT.HeaderRead) {
      run.width = tovrik._tovrikCodeWidth();
    } else if (event === EVENT.Progress) {
      postMessage({ id, type: MESSAGE.progress, percent: tovrik._tovrikPercent() });
    } else if (event === EVENT.SamplesReady || event === EVENT.Finished) {
      await keep(tovrik._tovrikSamples(), tovrik._tovrikSamplesSize());
      if (event === EVENT.Finished) {
        finish();
        return false;
      }
    } else if (event === EVENT.UnknownFormat || event === EVENT.TooLong) {
      tovrik.checkStackCookie();
      const [reason, values] = explain(event === EVENT.TooLong, run.size, run.width, run.head);
      postMessage({ id, type: MESSAGE.failed, reason, values, toolMessage: messageOf(tovrik) });
      return false;
    } else {
      throw new Error(`the converter answered ${event}`);
    }
  }
}

function finish() {
  const { tovrik, id } = run;
  // The stack is fixed (1 MiB) and below it lies the core's static data. A
  // run that overflowed onto the cookie at the stack's far end cannot be
  // trusted: this check, the only one during a run (web/CMakeLists.txt says
  // why), aborts it (the page then says the converter stopped) instead of
  // handing out its WAV.
  tovrik.checkStackCookie();
  if (run.filled) handOver();
  const pointer = tovrik._tovrikWavHeader();
  const header = tovrik.HEAPU8.slice(pointer, pointer + WAV_HEADER);
  const convert = run.convert + performance.now() - run.sliceStarted;
  const [key, values] = readingOf(tovrik, run.name, run.width);
  postMessage({ id, type: MESSAGE.done, header, reading: { key, values }, timings: { convert } });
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

async function start(message) {
  let tovrik;
  try {
    tovrik = await ready;
  } catch (error) {
    // Too old only when the browser lacks what the converter needs; else
    // the real cause (memory, a policy) in the browser's own words.
    const reason = hasWebAssemblyVectors() ? 'failNoStart' : 'failOldBrowser';
    postMessage({ id: message.id, type: MESSAGE.failed, reason, values: {}, browserMessage: String(error) });
    return;
  }
  startRun(tovrik, message.id, message.name, message.size);
}

async function slice(message) {
  // Slices of a recording already finished or failed are dropped.
  if (!run || run.id !== message.id || run.over) return;
  run.sliceStarted = performance.now();
  const bytes = new Uint8Array(message.buffer);
  if (!run.head) run.head = bytes.slice(0, FORMAT_HEAD_BYTES);
  const going = await feed(bytes, message.last);
  run.convert += performance.now() - run.sliceStarted;
  if (going) postMessage({ id: run.id, type: MESSAGE.took });
  else run.over = true;
}

// Anything thrown ends the conversion it belongs to; the page then replaces
// this worker, so the next file starts afresh.
function broke(id, error) {
  if (run && run.id === id) run.over = true;
  postMessage({ id, type: MESSAGE.failed, reason: 'failStopped', values: {}, browserMessage: String(error) });
}

let queue = Promise.resolve();
onmessage = (event) => {
  const message = event.data;
  // A returned part buffer may be what the conversion under way waits for.
  if (message.type === MESSAGE.buffer) {
    partReturned(message.buffer);
    return;
  }
  const handle = message.type === MESSAGE.start ? start : slice;
  queue = queue.then(() => handle(message)).catch((error) => broke(message.id, error));
};
