// The conversion worker: runs the command line's own conversion, compiled to
// WebAssembly, on one recording at a time, so the page never freezes.
//
// In: { id, file }. Out: { id, type: 'progress', percent } while it runs,
// then { id, type: 'done', wav, timings } with the WAV as a Blob, or
// { id, type: 'failed', reason, values, toolMessage } when the converter
// refused the file, or { id, type: 'failed', reason, values, browserMessage }
// when the browser did. The reason is the key of the page's plain-language
// text, values fill it in: the page knows the person's language, the worker
// does not.
'use strict';

const FOLDER = '/recordings';       // the input lies here under its own name
const OUTPUT_PATH = '/wav-output';  // the output device
const RECORDER_HEADER = 512;
const WAV_HEADER = 44;
const WAV_BYTES_PER_FRAME = 16;
// The largest WAV the page makes: 256 MiB, about 4 hours 39 minutes of
// sound (16000 bytes a second). While it is made the tab holds the input
// (64 MiB for such a WAV from 4-bit codes), the WAV's buffer and, for a
// moment, the WAV's copy in its Blob: about 600 MiB at worst, well below
// what browsers allow one tab. Longer recordings go to the command line.
const WAV_LIMIT = 256 * 1024 * 1024;

// The worker never talks to the network. Without fetch, the module decodes
// its inlined WebAssembly directly instead of first trying to fetch it from
// a data: URL, which the page's policy refuses (and reports) anyway.
self.fetch = undefined;

let output = null;  // the output device
let run = null;     // what the current conversion has printed

// The module, compiled while the page waits for a first file, and made
// again after a crash.
let ready = null;
function startModule() {
  return createTovrik({
    stdout: (code) => printed('stdout', code),
    stderr: (code) => printed('stderr', code),
  }).then((module) => {
    module.FS.mkdir(FOLDER);
    output = makeOutputDevice(module.FS, OUTPUT_PATH);
    return module;
  });
}

// Standard output arrives byte by byte, so the running percentage
// (" Transform  N % End ", rewritten after each carriage return) is passed
// on the moment it is complete.
function printed(stream, code) {
  if (!run) return;
  run[stream].push(code);
  if (stream !== 'stdout') return;
  if (code === 13 || code === 10) {
    run.line = '';
    return;
  }
  run.line += String.fromCharCode(code);
  if (code !== 32) return;
  const match = /^ Transform {2}(\d+) % End $/.exec(run.line);
  if (match) postMessage({ id: run.id, type: 'progress', percent: Number(match[1]) });
}

function codeWidthOf(firstByte) {
  return firstByte === undefined ? 0 : (firstByte << 24) >> 24;  // a signed byte
}

// Exact for plain files; files with FF/REV blocks give fewer frames.
function largestWav(size, width) {
  if (width < 3 || width > 5) return WAV_HEADER;
  return WAV_HEADER + WAV_BYTES_PER_FRAME * Math.ceil(Math.max(0, size - RECORDER_HEADER) / width);
}

// What the command line said after its banner, progress lines left out.
function toolMessage(stdoutText, stderrText) {
  const afterWait = stdoutText.split('Wait pls....\n').slice(1).join('');
  const said = afterWait.split('\r')
    .filter((part) => !/^ Transform {2}\d+ % End $/.test(part))
    .join('').trim();
  return [said, stderrText.trim()].filter(Boolean).join('\n');
}

// [reason, values] for what the command line said.
function explain(said, size, width) {
  if (size === 0) return ['failEmpty', {}];
  if (said.includes('Unknow data format')) {
    return width >= 1 && width <= 16 ? ['failWidth', { width }] : ['failNotWidth', { value: width }];
  }
  if (said.includes('the input file not existing')) return ['failOpen', {}];
  if (said.includes('input file')) return ['failRead', {}];
  if (said.includes('too long for one WAV file')) return ['failTooLongForWav', {}];
  if (said.includes('Write Error')) return ['failWrite', {}];
  return ['failConvert', {}];
}

function fail(id, [reason, values], said = '') {
  postMessage({ id, type: 'failed', reason, values, toolMessage: said });
}

function failInBrowser(id, reason, error) {
  postMessage({ id, type: 'failed', reason, values: {}, browserMessage: String(error) });
}

async function convert(id, file) {
  let firstBytes;
  try {
    firstBytes = new Uint8Array(await file.slice(0, 1).arrayBuffer());
  } catch (error) {
    failInBrowser(id, 'failUnreadable', error);
    return;
  }
  const width = codeWidthOf(firstBytes[0]);
  const wavSize = largestWav(file.size, width);
  if (wavSize > WAV_LIMIT) {
    fail(id, ['failTooLongForPage', {
      size: { bytes: wavSize },
      limit: { bytes: WAV_LIMIT },
      duration: { seconds: (WAV_LIMIT - WAV_HEADER) / 16000 },
      command: `Tovrik "${file.name}" "${stemOf(file.name)}.wav"`,
    }]);
    return;
  }
  const started = performance.now();
  // The input's one copy, handed to the file system without another.
  let input;
  try {
    input = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    failInBrowser(id, 'failUnreadable', error);
    return;
  }
  const read = performance.now();

  let tovrik;
  try {
    tovrik = await ready;
  } catch (error) {
    ready = startModule();
    failInBrowser(id, 'failOldBrowser', error);
    return;
  }
  const FS = tovrik.FS;
  const inputPath = `${FOLDER}/${file.name}`;
  FS.writeFile(inputPath, input, { canOwn: true });
  FS.chdir(FOLDER);
  output.start(wavSize);
  run = { id, stdout: [], stderr: [], line: '' };
  let status;
  try {
    status = tovrik.ccall('tovrikConvert', 'number', ['string', 'string'], [file.name, OUTPUT_PATH]);
  } catch (error) {
    run = null;
    output.discard();
    ready = startModule();  // a trapped module is not trusted again
    failInBrowser(id, 'failStopped', error);
    return;
  }
  FS.unlink(inputPath);
  const converted = performance.now();
  const decoder = new TextDecoder();
  const said = toolMessage(decoder.decode(new Uint8Array(run.stdout)), decoder.decode(new Uint8Array(run.stderr)));
  run = null;
  if (status !== 0) {
    output.discard();
    fail(id, explain(said, file.size, width), said);
    return;
  }
  // The Blob is made here, not in the page, so the page stays responsive
  // while the WAV is copied into it; posting a Blob copies nothing.
  const wav = output.finish();
  const timings = { read: read - started, convert: converted - read, wrap: performance.now() - converted };
  postMessage({ id, type: 'done', wav, timings });
}

ready = startModule();
let queue = Promise.resolve();
onmessage = (event) => {
  const { id, file } = event.data;
  queue = queue.then(() => convert(id, file)).catch((error) => {
    run = null;
    failInBrowser(id, 'failStopped', error);
  });
};
