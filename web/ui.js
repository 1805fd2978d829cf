// The page: recordings chosen (through its own buttons) or dropped, files or
// whole folders, one entry each with its progress, then a button that
// opens a player, a download link and how the file's name had it read, or
// a plain-language failure with the command line's own words tucked under
// it and "Try again"; "Download all" once two or more are done (zip.js),
// "Save all into a folder…" where the browser can write to one
// (save_folder.js), and "Clear the list" for the finished entries. The WAVs
// are kept as each engine keeps them best (wav_store.js). A few files
// convert side by side (ATONCE, each in its own worker: conversion.js), so
// a few inputs and WAVs are in flight at most. Every text comes from the
// language tables (i18n.js); only the command line's and the browser's own
// messages are shown as they are.
import { i18n } from './i18n.js';
import { element, theirWordsBelow } from './dom.js';
import { fromChosenFiles, fromDrop, fromFolderInput, takeDrop, wavPathOf } from './folders.js';
import { canSaveIntoFolder, saveWhenPicked, showSaveAll } from './save_folder.js';
import { hideDownloadAll, showDownloadAll, zipWavs } from './zip.js';
import { convert, letGoOfWorkers } from './conversion.js';
import {
  WAV_ROUTE, addressOfHeldWav, keepWav, letGoOfSpares, letGoOfWav, wavHeld, wavOf, wavStoreHooks,
} from './wav_store.js';

const picker = document.getElementById('recordings');
const folderPicker = document.getElementById('folder');
const resultsSection = document.getElementById('results-section');
const results = document.getElementById('results');
const summary = document.getElementById('summary');
const chooseFiles = document.getElementById('choose-files');

// The page's language: the stored choice, else the browser's.
i18n.use(i18n.stored() || i18n.pick(navigator.languages || [navigator.language]));
i18n.setUpMenu(document.getElementById('language'), () => drawSummary());
document.getElementById('language-choice').hidden = false;  // without scripts it could do nothing

const recordings = [];  // { id, file, path, item, chosenAt, state, wavPath, and the WAV (wav_store.js) }, in the list's order
let lastId = 0;
const waiting = [];
let othersPassedOver = 0;  // files in chosen folders that were not recordings
// Files convert side by side, each in its own worker: short ones spend
// most of their time waiting (on the file, on the browser holding the
// WAV, on the worker's answer), which another file's work fills. As many
// as the device's cores leave room for beside the page, and at least two,
// which on two cores is faster than one at a time. Tests may set how many
// (window.tovrikWorkerHook.atOnce).
const ATONCE = Math.max(2, Math.min(4, (navigator.hardwareConcurrency || 2) - 1));
const atOnce = () => window.tovrikWorkerHook?.atOnce ?? ATONCE;
let converting = 0;  // recordings under way

// The page's state, for tests and anyone looking into the page from the
// browser's console; nothing on the page reads it.
window.tovrikPage = Object.freeze({ recordings, zipWavs, wavOf, wavHeld });

const doneOnes = () => recordings.filter((r) => r.state === 'done');

// chosen: { file, path, open } (folders.js); path: the recording's place
// within its chosen folder, or its own name.
function addRecording({ file, path, open }, chosenAt) {
  const recording = { id: ++lastId, file, open, path, chosenAt };
  const item = element('li');
  item.dataset.recording = path;
  const heading = element('h3');
  heading.append(element('bdi', {}, path));  // a name keeps its own direction
  item.append(heading);
  recording.item = item;
  recordings.push(recording);
  results.append(item);
  toConvert(recording);
  return recording;
}

// In the queue, with its progress at nothing: a new entry, or a failed one
// tried again.
function toConvert(recording) {
  const progressId = `progress-${recording.id}`;
  recording.label = i18n.show(element('label', { htmlFor: progressId, className: 'progress-label' }), 'waiting');
  recording.progress = element('progress', { id: progressId, max: 100, value: 0 });
  recording.item.append(recording.label, recording.progress);
  recording.state = 'converting';
  recording.item.dataset.state = 'converting';
  waiting.push(recording);
}

function next() {
  while (converting < atOnce() && waiting.length > 0) {
    const recording = waiting.shift();
    converting++;
    if (recording.again) {
      makeAgainNow(recording);
    } else if (!recording.file) {
      showProgress(recording, 0);
      openThenConvert(recording);
    } else {
      showProgress(recording, 0);
      convertOne(recording);
    }
  }
}

// A dropped file the browser could not open when it was dropped: opened
// now, or failed alone, by its name, with "Try again".
function openThenConvert(recording) {
  recording.open().then((file) => {
    recording.file = file;
    convertOne(recording);
  }, (error) => ended(() => failed(recording, { reason: 'failUnreadable', values: {}, browserMessage: String(error) })));
}

function convertOne(recording) {
  convert(recording.file, {
    progress: (percent) => showProgress(recording, percent),
    waitingForStorage: (waits) => {
      recording.waitsForStorage = waits;
      showProgress(recording, recording.percent);
    },
    done: (result) => ended(() => done(recording, result)),
    failed: (message) => ended(() => failed(recording, message)),
  });
}

// However drawing the entry's end goes (a browser may lack what it uses),
// the queue moves on.
function ended(draw) {
  try {
    draw();
  } finally {
    finished();
  }
}

// Drawn at most once a frame, however often the worker reports; the end
// at once, since the entry may be done before the next frame.
function showProgress(recording, percent) {
  recording.percent = percent;
  if (percent === 100) {
    cancelAnimationFrame(recording.drawing);
    drawProgress(recording);
  } else if (!recording.drawing) {
    recording.drawing = requestAnimationFrame(() => drawProgress(recording));
  }
}

function drawProgress(recording) {
  recording.drawing = 0;
  if (recording.state !== 'converting') return;
  recording.progress.value = recording.percent;
  const key = recording.waitsForStorage ? 'waitingForStorage' : 'converting';
  i18n.show(recording.label, key, { percent: { percent: recording.percent } });
}

// result: { wav (wav_store.js's keepWav takes it), reading: { key, values },
// timings }.
function done(recording, result) {
  const { wav } = result;
  const wavPath = wavPathOf(recording.path);
  const wavName = wavPath.slice(wavPath.lastIndexOf('/') + 1);
  const { item } = recording;
  recording.label.remove();
  recording.progress.remove();
  recording.wavPath = wavPath;
  keepWav(recording, wav);
  // A player is made only when asked for: hundreds of entries then cost
  // no more than their words.
  const listen = i18n.show(element('button', { type: 'button', className: 'listen secondary' }), 'play', { name: wavName });
  listen.addEventListener('click', () => openPlayer(recording));
  // A WAV without a Blob yet has no address: the link takes it when followed.
  const link = i18n.show(element('a', { href: recording.url || '', download: wavName }), 'download', { name: wavName });
  link.addEventListener('click', (event) => {
    const address = addressOfHeldWav(recording);  // used now: kept longest
    if (address) {
      link.href = address;
      return;
    }
    event.preventDefault();
    withWav(recording, () => link.click());
  });
  Object.assign(recording, { listen, link });
  const details = element('p', { className: 'details' });
  if (wav.size > 44) {
    i18n.show(details, 'details', { duration: { seconds: (wav.size - 44) / 16000 }, size: { bytes: wav.size } });
  } else {
    i18n.show(details, 'noSound');
  }
  // The name decides whether FF/REV blocks are stepped over; saying which
  // way it went shows a renamed file for what it is.
  const reading = i18n.show(element('p', { className: 'details reading' }), result.reading.key, result.reading.values);
  const linkLine = element('p');
  linkLine.append(link);
  item.append(details, reading, listen, linkLine);
  recording.state = 'done';
  item.dataset.state = 'done';
  saveWhenPicked(recording);
  recordTimings(recording, result.timings, performance.now());
}

// The player, in place of its button, playing.
async function openPlayer(recording) {
  await withWav(recording, () => {
    const audio = i18n.show(element('audio', { controls: true, src: recording.url }),
      'play', { name: recording.link.download }, 'aria-label');
    recording.listen.replaceWith(audio);
    recording.player = audio;
    audio.play().catch(() => {});  // a browser may want a second press
    audio.focus();
  });
}

// A WAV let go (wav_store.js): its player, if open, gives way to its
// button again; the link stays, and makes the WAV again when followed.
wavStoreHooks.letGo = (recording) => {
  if (!recording.player) return;
  recording.player.removeAttribute('src');
  recording.player.load();
  recording.player.replaceWith(recording.listen);
  recording.player = null;
};

// Runs use() once the recording's WAV is kept again; when its recording
// can no longer be read, the entry says so, with "Try again".
async function withWav(recording, use) {
  if (recording.wavProblem) return;
  try {
    await wavOf(recording);
  } catch (message) {
    if (recording.state === 'done') showWavProblem(recording, message, use);
    return;
  }
  if (recording.state === 'done') use();
}

function showWavProblem(recording, message, use) {
  const problem = i18n.show(element('p', { className: 'problem' }), 'failMadeAgain');
  const words = message.toolMessage || message.browserMessage;
  const detail = words ? theirWordsBelow(message.toolMessage ? 'commandLineSays' : 'browserSays', words) : '';
  const again = i18n.show(element('button', { type: 'button', className: 'try-again secondary' }), 'tryAgain');
  again.addEventListener('click', () => {
    for (const node of [problem, detail, again]) if (node) node.remove();
    recording.wavProblem = null;
    withWav(recording, use);
  });
  recording.wavProblem = problem;
  recording.item.append(problem, detail, again);
}

// A WAV let go is made again ahead of the files waiting.
wavStoreHooks.makeAgain = (recording) => new Promise((resolve, reject) => {
  waiting.unshift({ again: recording, resolve, reject });
  next();
});

function makeAgainNow(job) {
  const settle = (then) => (result) => {
    converting--;
    then(result);
    next();
  };
  convert(job.again.file, {
    progress() {},
    waitingForStorage() {},
    done: settle((result) => job.resolve(result.wav)),
    failed: settle((message) => job.reject(message)),
  }, { whole: true });
}

// message: { reason, values, toolMessage | browserMessage }.
function failed(recording, message) {
  const { item } = recording;
  recording.label.remove();
  recording.progress.remove();
  const problem = i18n.show(element('p', { className: 'problem' }), message.reason, message.values);
  const [who, words] = message.toolMessage
    ? ['commandLineSays', message.toolMessage]
    : ['browserSays', message.browserMessage];
  const again = i18n.show(element('button', { type: 'button', className: 'try-again secondary' }), 'tryAgain');
  again.addEventListener('click', () => tryAgain(recording, [problem, detail, again]));
  const detail = words ? theirWordsBelow(who, words) : '';
  item.append(problem, detail, again);
  recording.state = 'failed';
  item.dataset.state = 'failed';
}

// The same file, once its cause is gone (the recorder plugged back in, the
// file moved back, room made): its failure makes way for a new conversion.
function tryAgain(recording, failure) {
  if (recording.state !== 'failed') return;
  failure.forEach((node) => node && node.remove());
  recording.waitsForStorage = false;
  toConvert(recording);
  drawSummary();
  next();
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
  converting--;
  summaryStarted = true;
  next();
  if (converting === 0) drawEnds();
  else drawEndsSoon();
}

// The summary and "Download all" follow the entries at most once a frame,
// however many end in it (hundreds of short files end within a few), and
// at once when the last one ends.
let endsFrame = 0;
function drawEndsSoon() {
  if (!endsFrame) endsFrame = requestAnimationFrame(drawEnds);
}

function drawEnds() {
  cancelAnimationFrame(endsFrame);
  endsFrame = 0;
  drawSummary();
  if (!document.getElementById('download-all') && doneOnes().length >= 2) showDownloadAll(doneOnes);
}

// "Converting 5 files." at first, then "3 converted, 1 could not be
// converted, 1 still to go, 12 other files were not recordings."
let summaryStarted = false;
function drawSummary() {
  if (resultsSection.hidden) return;
  const count = (state) => recordings.filter((r) => r.state === state).length;
  if (!summaryStarted) {
    summary.textContent = i18n.t('convertingCount', { count: count('converting') });
    return;
  }
  const parts = [i18n.t('summaryConverted', { count: count('done') })];
  if (count('failed')) parts.push(i18n.t('summaryFailed', { count: count('failed') }));
  if (count('converting')) parts.push(i18n.t('summaryToGo', { count: count('converting') }));
  if (othersPassedOver) parts.push(i18n.t('summaryOthers', { count: othersPassedOver }));
  const sentence = parts.join(i18n.t('listSeparator')) + i18n.t('sentenceEnd');
  summary.textContent = sentence.charAt(0).toLocaleUpperCase(i18n.language) + sentence.slice(1);
}

// found: { recordings: [{ file, path }], others } (folders.js).
function choose(found, chosenAt) {
  if (found.recordings.length === 0 && found.others === 0) return;
  const firstChoice = resultsSection.hidden;
  resultsSection.hidden = false;
  if (canSaveIntoFolder() && !document.getElementById('save-all')) showSaveAll(doneOnes);
  // Said once, where WAVs are made again from their recordings.
  if (WAV_ROUTE === 'budget') document.getElementById('keep-recordings').hidden = false;
  othersPassedOver += found.others;
  const added = found.recordings.map((chosen) => addRecording(chosen, chosenAt));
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
    letGoOfWav(recording);
    recording.item.remove();
    recordings.splice(recordings.indexOf(recording), 1);
  }
  othersPassedOver = 0;
  // With nothing under way, the workers go too (a worker holds its
  // compiled module and its buffers); the next file starts one.
  if (converting === 0) {
    letGoOfWorkers();
    letGoOfSpares();
  }
  if (doneOnes().length < 2) hideDownloadAll();
  if (recordings.length === 0) {
    resultsSection.hidden = true;
    summary.textContent = '';
    summaryStarted = false;
    chooseFiles.focus();
  } else {
    drawSummary();
  }
}
