// One recording's conversion, from its first slice to its WAV or its
// failure: convert(file, handlers) starts it and returns it; it owns the
// slices it reads and the worker has not yet taken, the WAV's parts the
// browser is yet to hold, its watchdog, and its end, which comes exactly
// once, as handlers.done or handlers.failed, whatever breaks. A message of
// the worker's names its conversion (protocol.js): one that comes after its
// conversion has ended touches nothing.
//
// Each conversion has a worker of its own while it lasts; a worker is kept
// for the next file, and let go after any failure other than the
// converter's own refusal of a file, so the next file starts afresh.
//
// Tests set window.tovrikWorkerHook = { source(text), started(worker) },
// both optional: source may change the worker's script, started is handed
// each worker started after the hook was set. Only tests break the worker
// on purpose; nothing else sets it.
import { MESSAGE } from './protocol.js';
import { wavBody } from './wav_store.js';
import { hasWorkers } from './browser_support.js';

// The page reads the recording, a slice at a time, and hands each slice's
// bytes to the worker (transferred, not copied): a worker cannot be trusted
// to read a File itself (WebKit refuses that to a worker started from a
// blob: URL in a page opened from disk). While the worker decodes one slice
// the page reads the next; at most SLICES_AHEAD wait for it.
const SLICE_BYTES = 4 * 1024 * 1024;
const SLICES_AHEAD = 2;
// A worker that owes an answer (a slice it has not taken) and is silent
// this long is taken for dead: stopped, hung or killed, it never says so.
const WATCHDOG_MS = 10000;
// A part the browser refuses is made again after STORAGE_RETRY_MS: in its
// first seconds Chromium keeps only about 500 MiB of Blobs, until it has
// measured its disk. A refusal that lasts STORAGE_PATIENCE_MS is final.
const STORAGE_RETRY_MS = 500;
const STORAGE_PATIENCE_MS = 60000;
// The page's own waits have deadlines too, so no entry says "Converting"
// for ever: a slice the browser does not read, parts it neither holds nor
// refuses, a WAV it does not make once the worker is done. Tests may
// shorten this through the hook (patienceMs).
const PAGE_PATIENCE_MS = 60000;
const pagePatience = () => window.tovrikWorkerHook?.patienceMs ?? PAGE_PATIENCE_MS;

// Workers stay alive from file to file, each compiled and warmed up once:
// a file's time is then its bytes' time, however many files there are.
// One is started with the page, so its module compiles while the person
// chooses; more start as files convert side by side (ATONCE, ui.js). One
// that cannot start is tried again, and its failure told, when a file is
// chosen.
const idleWorkers = [];
try {
  idleWorkers.push(startWorker());
} catch {
  // Said on the first file's entry.
}
let conversionCount = 0;
const underWay = new Map();  // id -> conversion, one per busy worker

function startWorker() {
  const hook = window.tovrikWorkerHook;
  let source = document.getElementById('worker-source').textContent;
  if (hook && hook.source) source = hook.source(source);
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const worker = new Worker(url);
  URL.revokeObjectURL(url);
  worker.hook = breaking(hook);
  worker.onmessage = (event) => {
    const conversion = underWay.get(event.data.id);
    if (conversion && conversion.worker === worker) heard(conversion, event.data);
  };
  // A worker that dies (out of memory, say) takes only its current file.
  worker.onerror = (event) => {
    event.preventDefault();
    const conversion = [...underWay.values()].find((c) => c.worker === worker);
    dropWorker(worker);
    if (conversion) fail(conversion, { reason: 'failStopped', browserMessage: event.message });
  };
  if (hook && hook.started) hook.started(worker);
  return worker;
}

function dropWorker(worker) {
  worker.terminate();
  const idle = idleWorkers.indexOf(worker);
  if (idle >= 0) idleWorkers.splice(idle, 1);
}

// The tests' hook, if it changes workers (not if it only sets numbers).
const breaking = (hook) => (hook && (hook.source || hook.started) ? hook : null);

// An idle worker, else a new one. A worker started before the tests' hook
// changed is let go.
function workerForNext() {
  const hook = breaking(window.tovrikWorkerHook);
  for (const worker of [...idleWorkers]) if (worker.hook !== hook) dropWorker(worker);
  return idleWorkers.pop() || startWorker();
}

// Every idle worker let go ("Clear the list"); the next file starts one.
export function letGoOfWorkers() {
  for (const worker of [...idleWorkers]) dropWorker(worker);
}

// handlers: progress(percent), waitingForStorage(waiting), done({ wav,
// reading, timings }), failed({ reason, values, toolMessage, browserMessage }).
// wavWanted: { whole: true } for a WAV to be held whatever its length
// (wav_store.js's wavBody).
export function convert(file, handlers, wavWanted = {}) {
  const conversion = {
    id: ++conversionCount, worker: null, file, handlers, ended: false,
    slicesOut: 0, sliceTaken: null, lastHeard: performance.now(),
    body: wavBody(wavWanted), partCount: 0, partsUnheld: 0, partsTime: 0, waitingForStorage: false,
    doneMessage: null, finishing: false, readingSince: null, storageSince: null,
  };
  underWay.set(conversion.id, conversion);
  try {
    conversion.worker = workerForNext();
  } catch (error) {
    // No worker at all: too old a browser only when it has none to give.
    const reason = hasWorkers() ? 'failNoStart' : 'failOldBrowser';
    queueMicrotask(() => fail(conversion, { reason, browserMessage: String(error) }));
    return conversion;
  }
  conversion.watchdog = setInterval(() => watch(conversion), 1000);
  conversion.worker.postMessage({ type: MESSAGE.start, id: conversion.id, name: file.name, size: file.size });
  readSlices(conversion);
  return conversion;
}

async function readSlices(conversion) {
  const { file } = conversion;
  let offset = 0;
  do {
    while (conversion.slicesOut >= SLICES_AHEAD && !conversion.ended) {
      await new Promise((resolve) => { conversion.sliceTaken = resolve; });
    }
    if (conversion.ended) return;
    const end = Math.min(file.size, offset + SLICE_BYTES);
    let buffer;
    try {
      // An empty slice is never read, so a file that seems empty is read
      // whole: Chromium gives a file gone since it was chosen size 0, and
      // only reading it tells that from an empty file.
      conversion.readingSince = performance.now();
      buffer = await (file.size === 0 ? file : file.slice(offset, end)).arrayBuffer();
    } catch (error) {
      fail(conversion, { reason: 'failUnreadable', browserMessage: String(error) });
      return;
    } finally {
      conversion.readingSince = null;
    }
    if (conversion.ended) return;
    // A file cut short since it was chosen may read short, not fail.
    if (buffer.byteLength !== end - offset) {
      fail(conversion, { reason: 'failUnreadable', browserMessage: `${offset + buffer.byteLength} bytes read of ${file.size}` });
      return;
    }
    if (conversion.slicesOut === 0) conversion.lastHeard = performance.now();
    conversion.slicesOut++;
    conversion.worker.postMessage({ type: MESSAGE.slice, id: conversion.id, buffer, last: end === file.size }, [buffer]);
    offset = end;
  } while (offset < file.size);
}

function heard(conversion, message) {
  conversion.lastHeard = performance.now();
  if (message.type === MESSAGE.took) {
    conversion.slicesOut--;
    wakeReader(conversion);
  } else if (message.type === MESSAGE.progress) {
    conversion.handlers.progress(Math.min(100, message.percent));
  } else if (message.type === MESSAGE.part) {
    keepPart(conversion, message.buffer, message.length);
  } else if (message.type === MESSAGE.done) {
    conversion.slicesOut = 0;
    conversion.doneMessage = message;
    finishOnceHeld(conversion);
  } else if (message.type === MESSAGE.failed) {
    fail(conversion, message);
  }
}

function wakeReader(conversion) {
  if (conversion.sliceTaken) conversion.sliceTaken();
  conversion.sliceTaken = null;
}

// Only a worker that owes an answer can be late: not while the page reads
// a slice, nor while the browser takes in the parts that the worker waits
// for. Those waits of the page's have their own deadline.
function watch(conversion) {
  const now = performance.now();
  if (conversion.readingSince !== null && now - conversion.readingSince > pagePatience()) {
    fail(conversion, { reason: 'failUnreadable' });
  } else if (conversion.storageSince !== null && now - conversion.storageSince > pagePatience()) {
    fail(conversion, { reason: 'failUnkept' });
  } else if (conversion.doneMessage || conversion.slicesOut === 0 || conversion.partsUnheld > 0) {
    conversion.lastHeard = now;
  } else if (now - conversion.lastHeard > WATCHDOG_MS) {
    fail(conversion, { reason: 'failNoAnswer' });
  }
}

// A part of the WAV's samples goes into the WAV's body (wav_store.js),
// which copies its bytes and says when the browser holds them. Only then
// does its buffer go back to the worker, which has a few: so a browser slow
// to store parts slows the conversion instead of being flooded (Chromium
// breaks parts past 500 MiB in its first seconds). A refused part is held
// again from the buffer it still has.
function keepPart(conversion, buffer, length) {
  const index = conversion.partCount++;
  if (conversion.partsUnheld++ === 0) conversion.storageSince = performance.now();
  storePart(conversion, index, buffer, length, performance.now());
}

function storePart(conversion, index, buffer, length, firstTried) {
  const started = performance.now();
  let held;
  try {
    held = conversion.body.hold(index, new Uint8Array(buffer, 0, length));
  } catch (error) {
    // Not even made (its bytes gone, no memory for a copy): the part is
    // counted and would be waited for in vain.
    fail(conversion, { reason: 'failUnkept', browserMessage: String(error) });
    return;
  }
  conversion.partsTime += performance.now() - started;
  held.then(() => {
    if (conversion.ended) return;
    conversion.storageSince = --conversion.partsUnheld > 0 ? performance.now() : null;
    conversion.worker.postMessage({ type: MESSAGE.buffer, id: conversion.id, buffer }, [buffer]);
    if (conversion.waitingForStorage && conversion.partsUnheld === 0) {
      conversion.waitingForStorage = false;
      conversion.handlers.waitingForStorage(false);
    }
    finishOnceHeld(conversion);
  }, (error) => {
    if (conversion.ended) return;
    if (performance.now() - firstTried > STORAGE_PATIENCE_MS) {
      fail(conversion, { reason: 'failUnkept', browserMessage: String(error) });
      return;
    }
    if (!conversion.waitingForStorage) {
      conversion.waitingForStorage = true;
      conversion.handlers.waitingForStorage(true);
    }
    setTimeout(() => {
      if (!conversion.ended) storePart(conversion, index, buffer, length, firstTried);
    }, STORAGE_RETRY_MS);
  });
}

// The WAV is offered only once the browser holds every part of it.
function finishOnceHeld(conversion) {
  const message = conversion.doneMessage;
  if (!message || conversion.partsUnheld > 0 || conversion.ended || conversion.finishing) return;
  conversion.finishing = true;
  conversion.storageSince = performance.now();
  conversion.body.finish(message.header).then((wav) => {
    if (conversion.ended) return;
    const timings = { ...message.timings, parts: conversion.partsTime };
    end(conversion);
    idleWorkers.push(conversion.worker);
    conversion.handlers.done({ wav, reading: message.reading, timings });
  }, (error) => fail(conversion, { reason: 'failUnkept', browserMessage: String(error) }));
}

// message: { reason, values, toolMessage, browserMessage }. Anything but
// the converter's own refusal leaves the worker in doubt: it is replaced.
function fail(conversion, message) {
  if (conversion.ended) return;
  end(conversion);
  if (!message.toolMessage && conversion.worker) dropWorker(conversion.worker);
  else if (conversion.worker) idleWorkers.push(conversion.worker);
  const { reason, values = {}, toolMessage, browserMessage } = message;
  conversion.handlers.failed({ reason, values, toolMessage, browserMessage });
}

function end(conversion) {
  conversion.ended = true;
  clearInterval(conversion.watchdog);
  underWay.delete(conversion.id);
  conversion.body.drop();
  wakeReader(conversion);
}
