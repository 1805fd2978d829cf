// The page: recordings chosen or dropped, one entry each with its progress,
// then a player and a download link or a plain-language failure, and
// "Download all" once two or more are done. Conversions run in the worker,
// one at a time, so at most one input and one WAV are in flight.
'use strict';

const picker = document.getElementById('recordings');
const resultsSection = document.getElementById('results-section');
const results = document.getElementById('results');
const summary = document.getElementById('summary');
const downloadAllArea = document.getElementById('download-all-area');
const zipStatus = document.getElementById('zip-status');

const recordings = [];  // { id, file, item, chosenAt, state, blob, wavName }
const waiting = [];
let converting = null;
let worker = startWorker();
let zipUrl = null;

function startWorker() {
  const source = document.getElementById('worker-source').textContent;
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const started = new Worker(url);
  URL.revokeObjectURL(url);
  started.onmessage = (event) => received(event.data);
  // A worker that dies (out of memory, say) takes only its current file.
  started.onerror = (event) => {
    event.preventDefault();
    started.terminate();
    worker = startWorker();
    if (converting) failed(converting, { message: 'The converter stopped unexpectedly.', browserMessage: event.message });
  };
  return started;
}

function sizeText(bytes) {
  if (bytes < 1024 * 1024) return `${Math.max(1, Math.round(bytes / 1024))} KiB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MiB`;
}

function durationText(wavBytes) {
  const seconds = Math.round((wavBytes - 44) / 16000);
  if (seconds < 60) return `${seconds} s`;
  const minutes = Math.floor(seconds / 60);
  return minutes < 60 ? `${minutes} min ${seconds % 60} s` : `${Math.floor(minutes / 60)} h ${minutes % 60} min`;
}

function element(tag, properties = {}, text = '') {
  const made = Object.assign(document.createElement(tag), properties);
  if (text) made.textContent = text;
  return made;
}

function addRecording(file, chosenAt) {
  const recording = { id: recordings.length + 1, file, chosenAt, state: 'converting' };
  const item = element('li');
  item.dataset.recording = file.name;
  item.dataset.state = 'converting';
  const progressId = `progress-${recording.id}`;
  const label = element('label', { htmlFor: progressId, className: 'progress-label' }, 'Waiting to convert');
  const progress = element('progress', { id: progressId, max: 100, value: 0 });
  item.append(element('h3', {}, file.name), label, progress);
  Object.assign(recording, { item, label, progress });
  recordings.push(recording);
  results.append(item);
  waiting.push(recording);
}

// The page reads the recording, a slice at a time, and hands each slice's
// bytes to the worker (transferred, not copied): a worker cannot be trusted
// to read a File itself (WebKit refuses that to a worker started from a
// blob: URL in a page opened from disk). While the worker decodes one slice
// the page reads the next; at most SLICES_AHEAD wait for it.
const SLICE_BYTES = 4 * 1024 * 1024;
const SLICES_AHEAD = 2;
const UNREADABLE = 'The browser could not read this file. If it was moved or changed, choose it again.';

function next() {
  if (converting || waiting.length === 0) return;
  converting = waiting.shift();
  converting.label.textContent = 'Converting: 0 %';
  const { id, file } = converting;
  Object.assign(converting, { parts: [], partsTime: 0, partsInFlight: 0, heldBuffers: [], allHeld: Promise.resolve() });
  worker.postMessage({ type: 'start', id, name: file.name, size: file.size });
  feed(converting);
}

async function feed(recording) {
  const { id, file } = recording;
  recording.slicesOut = 0;
  let offset = 0;
  do {
    while (recording.slicesOut >= SLICES_AHEAD) {
      await new Promise((resolve) => { recording.sliceTaken = resolve; });
    }
    if (recording !== converting) return;  // the worker has finished with it
    const end = Math.min(file.size, offset + SLICE_BYTES);
    let buffer;
    try {
      // An empty slice is never read, so a file that seems empty is read
      // whole: Chromium gives a file gone since it was chosen size 0, and
      // only reading it tells that from an empty file.
      buffer = await (file.size === 0 ? file : file.slice(offset, end)).arrayBuffer();
    } catch (error) {
      if (recording === converting) failed(recording, { message: UNREADABLE, browserMessage: String(error) });
      return;
    }
    if (recording !== converting) return;
    recording.slicesOut++;
    worker.postMessage({ type: 'slice', id, buffer, last: end === file.size }, [buffer]);
    offset = end;
  } while (offset < file.size);
}

function received(message) {
  const recording = recordings[message.id - 1];
  if (message.type === 'part') {
    keepPart(recording, message);
    return;
  }
  if (!recording || recording !== converting) return;
  if (message.type === 'took') {
    recording.slicesOut--;
    if (recording.sliceTaken) recording.sliceTaken();
  } else if (message.type === 'progress') {
    const percent = Math.min(100, message.percent);
    recording.progress.value = percent;
    recording.label.textContent = `Converting: ${percent} %`;
  } else if (message.type === 'done') {
    recording.allHeld.then(() => done(recording, message), () => {});
  } else {
    failed(recording, message);
  }
}

// A part of the WAV's samples: its bytes become a Blob (which copies them,
// here, while the worker decodes on) and the buffer goes back for the next.
// The browser takes each part in on its own time; reading a part's last
// byte waits for that. At most PARTS_IN_FLIGHT may wait at once: past that
// the buffer is held back, which pauses the worker, because a browser
// flooded with parts faster than it can store them breaks them (Chromium
// does past 500 MiB in its first seconds). A part it could not keep fails
// the recording here, and the link appears only once every part is held.
const PARTS_IN_FLIGHT = 8;
const UNKEPT = 'The browser could not keep the WAV file: this device may be short of memory or disk space. ' +
  'Close other tabs or free some space, then choose the file again.';

function giveBack(buffer) {
  worker.postMessage({ type: 'buffer', buffer }, [buffer]);
}

function keepPart(recording, message) {
  const { buffer } = message;
  if (!recording || recording !== converting) {
    giveBack(buffer);
    return;
  }
  const started = performance.now();
  const part = new Blob([new Uint8Array(buffer, 0, message.length)]);
  recording.parts.push(part);
  recording.partsTime += performance.now() - started;
  recording.partsInFlight++;
  if (recording.partsInFlight > PARTS_IN_FLIGHT) recording.heldBuffers.push(buffer);
  else giveBack(buffer);
  const held = part.slice(part.size - 1).arrayBuffer().then(() => {
    recording.partsInFlight--;
    if (recording.heldBuffers.length) giveBack(recording.heldBuffers.shift());
  }, (error) => {
    recording.heldBuffers.splice(0).forEach(giveBack);
    if (recording === converting) failed(recording, { message: UNKEPT, browserMessage: String(error) });
    throw error;
  });
  recording.allHeld = Promise.all([recording.allHeld, held]);
}

function done(recording, message) {
  const blob = new Blob([message.header, ...recording.parts], { type: 'audio/wav' });
  recording.parts = [];
  const url = URL.createObjectURL(blob);
  const wavName = `${stemOf(recording.file.name)}.wav`;
  const { item } = recording;
  recording.label.remove();
  recording.progress.remove();
  const audio = element('audio', { controls: true, preload: 'metadata', src: url });
  audio.setAttribute('aria-label', `Play ${wavName}`);
  const link = element('a', { href: url, download: wavName }, `Download ${wavName}`);
  const details = blob.size > 44
    ? `${durationText(blob.size)} of sound, ${sizeText(blob.size)}`
    : 'This recording holds no sound: the WAV file is empty.';
  const linkLine = element('p');
  linkLine.append(link);
  item.append(element('p', { className: 'details' }, details), audio, linkLine);
  Object.assign(recording, { state: 'done', blob, wavName });
  item.dataset.state = 'done';
  const ready = performance.now();
  recordTimings(recording, { ...message.timings, parts: recording.partsTime }, ready);
  finished();
}

function failed(recording, message) {
  const { item } = recording;
  recording.label.remove();
  recording.progress.remove();
  recording.parts = [];
  if (recording.sliceTaken) recording.sliceTaken();  // its reading loop ends
  item.append(element('p', { className: 'problem' }, message.message));
  const [who, words] = message.toolMessage
    ? ['The command line says: ', message.toolMessage]
    : ['The browser says: ', message.browserMessage];
  if (words) {
    const said = element('p', { className: 'tool-message' }, who);
    said.append(element('samp', {}, words));
    item.append(said);
  }
  recording.state = 'failed';
  item.dataset.state = 'failed';
  finished();
}

// Where the time went, for anyone profiling the page (User Timing): from
// the choice to the link, the worker's time taking in the slices (decoding)
// and the page's putting the WAV's parts into Blobs (durations only: the
// worker's clock has its own origin).
function recordTimings(recording, timings, ready) {
  const name = recording.file.name;
  performance.measure(`tovrik total ${name}`, { start: recording.chosenAt, end: ready });
  performance.measure(`tovrik convert ${name}`, { start: recording.chosenAt, duration: timings.convert });
  performance.measure(`tovrik parts ${name}`, { start: recording.chosenAt, duration: timings.parts });
}

function finished() {
  converting = null;
  const count = (state) => recordings.filter((r) => r.state === state).length;
  const doneCount = count('done');
  const parts = [`${doneCount} converted`];
  if (count('failed')) parts.push(`${count('failed')} could not be converted`);
  if (waiting.length) parts.push(`${waiting.length} still to go`);
  summary.textContent = parts.join(', ') + '.';
  if (doneCount >= 2 && downloadAllArea.hidden) showDownloadAll();
  next();
}

function choose(files, chosenAt) {
  if (files.length === 0) return;
  resultsSection.hidden = false;
  for (const file of files) addRecording(file, chosenAt);
  summary.textContent = `Converting ${waiting.length} file${waiting.length === 1 ? '' : 's'}.`;
  next();
}

picker.addEventListener('change', (event) => {
  const files = Array.from(picker.files);
  picker.value = '';  // the same file may be chosen again
  choose(files, event.timeStamp);
});

// Dropped files anywhere on the page; the browser must not open them itself.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  choose(Array.from(event.dataTransfer.files), event.timeStamp);
});

// "Download all" exists only once two files are done, and stays: the count
// of finished files never falls.
function showDownloadAll() {
  const button = element('button', { type: 'button', id: 'download-all' }, 'Download all as one ZIP file');
  button.addEventListener('click', () => downloadZip(button));
  downloadAllArea.prepend(button);
  downloadAllArea.hidden = false;
}

// The button stays enabled while the ZIP is made (a disabled button would
// drop the keyboard focus); a second press meanwhile does nothing.
let zipping = false;
async function downloadZip(button) {
  if (zipping) return;
  zipping = true;
  button.setAttribute('aria-busy', 'true');
  const finishedOnes = recordings.filter((r) => r.state === 'done');
  zipStatus.textContent = 'Making the ZIP file…';
  try {
    const zip = await zipWavs(finishedOnes.map((r) => ({ name: r.wavName, blob: r.blob })));
    if (zipUrl) URL.revokeObjectURL(zipUrl);
    zipUrl = URL.createObjectURL(zip);
    const link = element('a', { href: zipUrl, download: 'recordings.zip', hidden: true });
    document.body.append(link);
    link.click();
    link.remove();
    zipStatus.textContent = `recordings.zip holds ${finishedOnes.length} WAV files.`;
  } catch (error) {
    zipStatus.textContent = 'The browser could not make the ZIP file: this device may be short of memory or ' +
      `disk space. Download the WAV files one by one instead. The browser says: ${error}`;
  } finally {
    zipping = false;
    button.removeAttribute('aria-busy');
  }
}
