// The page: recordings chosen (through its own buttons) or dropped, files or
// whole folders, one entry each with its progress, then a player, a
// download link and how the file's name had it read, or a plain-language
// failure with the command line's own words tucked under it; "Download all"
// once two or more are done, "Save all into a folder…" where the browser
// can write to one, and "Clear the list" for the finished entries.
// Conversions run in the worker, one at a time, so at most one input and
// one WAV are in flight. Every text comes from the language tables
// (i18n.js); only the command line's and the browser's own messages are
// shown as they are.
'use strict';

const picker = document.getElementById('recordings');
const folderPicker = document.getElementById('folder');
const resultsSection = document.getElementById('results-section');
const results = document.getElementById('results');
const summary = document.getElementById('summary');
const downloadAllArea = document.getElementById('download-all-area');
const zipStatus = document.getElementById('zip-status');
const listActions = document.getElementById('list-actions');
const saveStatus = document.getElementById('save-status');
const chooseFiles = document.getElementById('choose-files');

// The page's language: the stored choice, else the browser's.
i18n.use(i18n.stored() || i18n.pick(navigator.languages || [navigator.language]));
i18n.setUpMenu(document.getElementById('language'), () => drawSummary());
document.getElementById('language-choice').hidden = false;  // without scripts it could do nothing

const recordings = [];  // { id, file, path, item, chosenAt, state, blob, url, wavPath }, in the list's order
const byId = new Map();  // the worker's answers name their recording by id
let lastId = 0;
const waiting = [];
let othersPassedOver = 0;  // files in chosen folders that were not recordings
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
    if (converting) failed(converting, { reason: 'failStopped', browserMessage: event.message });
  };
  return started;
}

function element(tag, properties = {}, text = '') {
  const made = Object.assign(document.createElement(tag), properties);
  if (text) made.textContent = text;
  return made;
}

// path: the recording's place within its chosen folder, or its own name.
function addRecording(file, path, chosenAt) {
  const recording = { id: ++lastId, file, path, chosenAt, state: 'converting' };
  const item = element('li');
  item.dataset.recording = path;
  item.dataset.state = 'converting';
  const progressId = `progress-${recording.id}`;
  const label = i18n.show(element('label', { htmlFor: progressId, className: 'progress-label' }), 'waiting');
  const progress = element('progress', { id: progressId, max: 100, value: 0 });
  const heading = element('h3');
  heading.append(element('bdi', {}, path));  // a name keeps its own direction
  item.append(heading, label, progress);
  Object.assign(recording, { item, label, progress });
  recordings.push(recording);
  byId.set(recording.id, recording);
  results.append(item);
  waiting.push(recording);
  return recording;
}

// The page reads the recording, a slice at a time, and hands each slice's
// bytes to the worker (transferred, not copied): a worker cannot be trusted
// to read a File itself (WebKit refuses that to a worker started from a
// blob: URL in a page opened from disk). While the worker decodes one slice
// the page reads the next; at most SLICES_AHEAD wait for it.
const SLICE_BYTES = 4 * 1024 * 1024;
const SLICES_AHEAD = 2;

function next() {
  if (converting || waiting.length === 0) return;
  converting = waiting.shift();
  i18n.show(converting.label, 'converting', { percent: { percent: 0 } });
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
      if (recording === converting) failed(recording, { reason: 'failUnreadable', browserMessage: String(error) });
      return;
    }
    if (recording !== converting) return;
    recording.slicesOut++;
    worker.postMessage({ type: 'slice', id, buffer, last: end === file.size }, [buffer]);
    offset = end;
  } while (offset < file.size);
}

function received(message) {
  const recording = byId.get(message.id);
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
    i18n.show(recording.label, 'converting', { percent: { percent } });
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
    if (recording === converting) failed(recording, { reason: 'failUnkept', browserMessage: String(error) });
    throw error;
  });
  recording.allHeld = Promise.all([recording.allHeld, held]);
}

function done(recording, message) {
  const blob = new Blob([message.header, ...recording.parts], { type: 'audio/wav' });
  recording.parts = [];
  const url = URL.createObjectURL(blob);
  const wavPath = wavPathOf(recording.path);
  const wavName = wavPath.slice(wavPath.lastIndexOf('/') + 1);
  const { item } = recording;
  recording.label.remove();
  recording.progress.remove();
  const audio = i18n.show(element('audio', { controls: true, preload: 'metadata', src: url }),
    'play', { name: wavName }, 'aria-label');
  const link = i18n.show(element('a', { href: url, download: wavName }), 'download', { name: wavName });
  const details = element('p', { className: 'details' });
  if (blob.size > 44) {
    i18n.show(details, 'details', { duration: { seconds: (blob.size - 44) / 16000 }, size: { bytes: blob.size } });
  } else {
    i18n.show(details, 'noSound');
  }
  // The name decides whether FF/REV blocks are stepped over; saying which
  // way it went shows a renamed file for what it is.
  const reading = i18n.show(element('p', { className: 'details reading' }), message.reading.key, message.reading.values);
  const linkLine = element('p');
  linkLine.append(link);
  item.append(details, reading, audio, linkLine);
  Object.assign(recording, { state: 'done', blob, url, wavPath });
  item.dataset.state = 'done';
  if (saveFolder) queueSave(saveFolder, recording);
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
  item.append(i18n.show(element('p', { className: 'problem' }), message.reason, message.values));
  const [who, words] = message.toolMessage
    ? ['commandLineSays', message.toolMessage]
    : ['browserSays', message.browserMessage];
  if (words) item.append(theirWordsBelow(who, words));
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

// "The command line says: …" or "The browser says: …": their own words, as
// they said them, in their own direction.
function theirWords(who, words) {
  const line = element('p', { className: 'tool-message' });
  line.append(i18n.show(element('span'), who), ' ', element('samp', { dir: 'auto' }, words));
  return line;
}

// The same under an entry's plain explanation: a detail to open, for
// whoever is asked to help.
function theirWordsBelow(who, words) {
  const detail = element('details', { className: 'tool-message' });
  detail.append(i18n.show(element('summary'), who), element('samp', { dir: 'auto' }, words));
  return detail;
}

function finished() {
  converting = null;
  const doneCount = recordings.filter((r) => r.state === 'done').length;
  summaryStarted = true;
  drawSummary();
  if (doneCount >= 2 && downloadAllArea.hidden) showDownloadAll();
  next();
}

// "Converting 5 files." at first, then "3 converted, 1 could not be
// converted, 1 still to go, 12 other files were not recordings."
let summaryStarted = false;
function drawSummary() {
  if (resultsSection.hidden) return;
  const count = (state) => recordings.filter((r) => r.state === state).length;
  if (!summaryStarted) {
    summary.textContent = i18n.t('convertingCount', { count: waiting.length + (converting ? 1 : 0) });
    return;
  }
  const parts = [i18n.t('summaryConverted', { count: count('done') })];
  if (count('failed')) parts.push(i18n.t('summaryFailed', { count: count('failed') }));
  const toGo = waiting.length + (converting ? 1 : 0);
  if (toGo) parts.push(i18n.t('summaryToGo', { count: toGo }));
  if (othersPassedOver) parts.push(i18n.t('summaryOthers', { count: othersPassedOver }));
  const sentence = parts.join(i18n.t('listSeparator')) + i18n.t('sentenceEnd');
  summary.textContent = sentence.charAt(0).toLocaleUpperCase(i18n.language) + sentence.slice(1);
}

// found: { recordings: [{ file, path }], others } (folders.js).
function choose(found, chosenAt) {
  if (found.recordings.length === 0 && found.others === 0) return;
  const firstChoice = resultsSection.hidden;
  resultsSection.hidden = false;
  if (canSaveIntoFolder() && !document.getElementById('save-all')) showSaveAll();
  othersPassedOver += found.others;
  const added = found.recordings.map(({ file, path }) => addRecording(file, path, chosenAt));
  if (found.recordings.length === 0) summaryStarted = true;  // nothing to wait for
  drawSummary();
  bringIntoView(firstChoice || added.length === 0 ? resultsSection : added[0].item);
  next();
}

// What was just chosen is shown, unless it already is: on a phone the list
// starts below the fold. Without animation for those who asked for none.
function bringIntoView(target) {
  const top = target.getBoundingClientRect().top;
  if (top >= 0 && top < window.innerHeight * 0.6) return;
  const still = window.matchMedia('(prefers-reduced-motion: reduce)').matches;
  target.scrollIntoView({ block: 'start', behavior: still ? 'auto' : 'smooth' });
}

// The page's own buttons open the hidden pickers.
chooseFiles.addEventListener('click', () => picker.click());
document.getElementById('choose-folder').addEventListener('click', () => folderPicker.click());

picker.addEventListener('change', (event) => {
  const files = Array.from(picker.files);
  picker.value = '';  // the same file may be chosen again
  choose(fromChosenFiles(files), event.timeStamp);
});

folderPicker.addEventListener('change', (event) => {
  const files = Array.from(folderPicker.files);
  folderPicker.value = '';
  choose(fromFolderInput(files), event.timeStamp);
});

// Dropped files anywhere on the page; the browser must not open them itself.
// While something is dragged over the page, the drop box lights up.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  // Dropped folders are read after the event, from what it gave
  // (folders.js); should that fail, the dropped files alone are taken.
  const files = Array.from(event.dataTransfer.files);
  fromDrop(takeDrop(event.dataTransfer))
    .catch(() => fromChosenFiles(files))
    .then((found) => choose(found, event.timeStamp));
});

// "Clear the list" takes away the finished entries, done or failed, and
// lets go of their WAVs; a conversion under way and those waiting stay, so
// it is never disabled. With nothing left, the page is as it was at first
// and the keyboard's focus goes back to the first button.
document.getElementById('clear-list').addEventListener('click', clearFinished);

function clearFinished() {
  const finishedOnes = recordings.filter((r) => r.state !== 'converting');
  for (const recording of finishedOnes) {
    // A player still reading its WAV is stopped first, not left to fail.
    for (const audio of recording.item.querySelectorAll('audio')) {
      audio.removeAttribute('src');
      audio.load();
    }
    if (recording.url) URL.revokeObjectURL(recording.url);
    recording.item.remove();
    byId.delete(recording.id);
    recordings.splice(recordings.indexOf(recording), 1);
  }
  othersPassedOver = 0;
  if (zipUrl) URL.revokeObjectURL(zipUrl);
  zipUrl = null;
  if (recordings.filter((r) => r.state === 'done').length < 2) hideDownloadAll();
  if (recordings.length === 0) {
    resultsSection.hidden = true;
    summary.textContent = '';
    summaryStarted = false;
    chooseFiles.focus();
  } else {
    drawSummary();
  }
}

// "Download all" exists once two files are done, and until the list is
// cleared below two.
function showDownloadAll() {
  hideDownloadAll();  // a ZIP made before a clearing no longer speaks for the list
  const button = i18n.show(element('button', { type: 'button', id: 'download-all' }), 'downloadAll');
  button.addEventListener('click', () => downloadZip(button));
  downloadAllArea.prepend(button);
  downloadAllArea.hidden = false;
}

function hideDownloadAll() {
  const button = document.getElementById('download-all');
  if (button) button.remove();
  delete zipStatus.dataset.i18n;
  zipStatus.replaceChildren();
  downloadAllArea.hidden = true;
}

// The button stays enabled while the ZIP is made (a disabled button would
// drop the keyboard focus); a second press meanwhile does nothing.
let zipping = false;
async function downloadZip(button) {
  if (zipping) return;
  zipping = true;
  button.setAttribute('aria-busy', 'true');
  const finishedOnes = recordings.filter((r) => r.state === 'done');
  i18n.show(zipStatus, 'makingZip');
  try {
    // The folders ride along inside the ZIP: unpacked, the WAVs lie as
    // their recordings did.
    const zip = await zipWavs(finishedOnes.map((r) => ({ name: r.wavPath, blob: r.blob })));
    if (zipUrl) URL.revokeObjectURL(zipUrl);
    zipUrl = URL.createObjectURL(zip);
    const link = element('a', { href: zipUrl, download: 'recordings.zip', hidden: true });
    document.body.append(link);
    link.click();
    link.remove();
    i18n.show(zipStatus, 'zipHolds', { name: 'recordings.zip', count: finishedOnes.length });
  } catch (error) {
    delete zipStatus.dataset.i18n;
    zipStatus.replaceChildren(i18n.show(element('span'), 'zipFailed'), ' ',
      ...theirWords('browserSays', String(error)).childNodes);
  } finally {
    zipping = false;
    button.removeAttribute('aria-busy');
  }
}

// "Save all into a folder…": once a folder is picked, every WAV done and to
// come is written there, one at a time; picking again starts over in the
// new folder.
let saveFolder = null;  // { handle, saved }
let saving = Promise.resolve();

function showSaveAll() {
  const button = i18n.show(element('button', { type: 'button', id: 'save-all' }), 'saveAll');
  button.addEventListener('click', () => chooseSaveFolder());
  listActions.prepend(button);
}

let picking = false;
async function chooseSaveFolder() {
  if (picking) return;
  picking = true;
  try {
    const handle = await pickFolder();
    if (!handle) return;
    saveFolder = { handle, saved: 0 };
    i18n.show(saveStatus, 'savingInto', { folder: handle.name, count: 0 });
    for (const recording of recordings) if (recording.state === 'done') queueSave(saveFolder, recording);
  } catch (error) {
    delete saveStatus.dataset.i18n;
    saveStatus.replaceChildren(...theirWords('browserSays', String(error)).childNodes);
  } finally {
    picking = false;
  }
}

function queueSave(folder, recording) {
  saving = saving.then(() => saveOne(folder, recording));
}

async function saveOne(folder, recording) {
  const note = recording.saveNote || element('p', { className: 'save-note' });
  recording.saveNote = note;
  recording.item.append(note);
  try {
    const path = await saveInto(folder.handle, recording.wavPath, recording.blob);
    folder.saved++;
    if (path === recording.wavPath) {
      i18n.show(note, 'savedAs', { path });
    } else {
      i18n.show(note, 'savedRenamed', { path, name: recording.wavPath.slice(recording.wavPath.lastIndexOf('/') + 1) });
    }
    recording.item.dataset.saved = path;
    if (folder === saveFolder) i18n.show(saveStatus, 'savingInto', { folder: folder.handle.name, count: folder.saved });
  } catch (error) {
    i18n.show(note, 'saveFailed');
    note.after(theirWordsBelow('browserSays', String(error)));
    recording.item.dataset.saved = '';
  }
}
