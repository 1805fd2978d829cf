// Whole folders out: "Save all into a folder…" writes each WAV into a folder
// the person picks, in the same subfolders as its recording, as soon as it
// is done, streamed from its Blob into the file. Only where the browser can
// write to a picked folder (showDirectoryPicker: Chromium-based browsers).
//
// An existing file is never written over: the WAV takes the first free name
// "talk (2).wav", "talk (3).wav", ... beside it, and the page says so. A
// save that fails takes away what it made, the file and any folder it
// created, so a second try writes the same names.
//
// Tests set window.tovrikPickFolder to a function that resolves to a
// directory handle (one from the origin-private file system), standing in
// for the browser's picker, which no test can click through.
import { i18n } from './i18n.js';
import { element, theirWords, theirWordsBelow } from './dom.js';
import { wavOf } from './wav_store.js';


export function canSaveIntoFolder() {
  return typeof window.tovrikPickFolder === 'function' || typeof window.showDirectoryPicker === 'function';
}

// The folder's handle, or null when the person closed the picker.
async function pickFolder() {
  try {
    if (typeof window.tovrikPickFolder === 'function') return await window.tovrikPickFolder();
    return await window.showDirectoryPicker({ id: 'tovrik-wav', mode: 'readwrite' });
  } catch (error) {
    if (error.name === 'AbortError') return null;
    throw error;
  }
}

// Writes blob at path ("card/A/talk.wav") under folder; resolves to the
// path it was written at, which differs only in the file's name when that
// name was taken. On failure nothing it made is left.
async function saveInto(folder, path, blob) {
  const parts = path.split('/');
  const name = parts.pop();
  const made = [];  // [parent, name] of each folder this save created
  try {
    let here = folder;
    for (const part of parts) here = await folderIn(here, part, made);
    const free = await freeName(here, name);
    const file = await here.getFileHandle(free, { create: true });
    made.push([here, free]);
    const writable = await file.createWritable();
    try {
      await blob.stream().pipeTo(writable);  // closes the file when the stream ends
    } catch (error) {
      await writable.abort().catch(() => {});  // lets go of the file, if the failure did not
      throw error;
    }
    return [...parts, free].join('/');
  } catch (error) {
    for (const [parent, entry] of made.reverse()) await parent.removeEntry(entry).catch(() => {});
    throw error;
  }
}

// The folder name under parent, created (and noted in made) if need be.
async function folderIn(parent, name, made) {
  try {
    return await parent.getDirectoryHandle(name);
  } catch (error) {
    if (error.name !== 'NotFoundError') throw error;
  }
  const created = await parent.getDirectoryHandle(name, { create: true });
  made.push([parent, name]);
  return created;
}

async function freeName(folder, name) {
  const dot = name.lastIndexOf('.');
  const [stem, extension] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
  for (let n = 1; ; n++) {
    const candidate = n === 1 ? name : `${stem} (${n})${extension}`;
    if (!(await exists(folder, candidate))) return candidate;
  }
}

async function exists(folder, name) {
  try {
    await folder.getFileHandle(name);
    return true;
  } catch (error) {
    if (error.name === 'NotFoundError') return false;
    if (error.name === 'TypeMismatchError') return true;  // a folder of that name
    throw error;
  }
}

// "Save all into a folder…": once a folder is picked, every WAV done and to
// come is written there, one at a time; picking again starts over in the
// new folder.
const saveStatus = () => document.getElementById('save-status');
let saveFolder = null;  // { handle, saved }
let saving = Promise.resolve();

// doneOnes() -> the recordings done so far.
export function showSaveAll(doneOnes) {
  const button = i18n.show(element('button', { type: 'button', id: 'save-all' }), 'saveAll');
  button.addEventListener('click', () => chooseSaveFolder(doneOnes));
  document.getElementById('list-actions').prepend(button);
}

let picking = false;
async function chooseSaveFolder(doneOnes) {
  if (picking) return;
  picking = true;
  try {
    const handle = await pickFolder();
    if (!handle) return;
    saveFolder = { handle, saved: 0 };
    i18n.show(saveStatus(), 'savingInto', { folder: handle.name, count: 0 });
    for (const recording of doneOnes()) saveWhenPicked(recording);
  } catch (error) {
    delete saveStatus().dataset.i18n;
    saveStatus().replaceChildren(...theirWords('browserSays', String(error)).childNodes);
  } finally {
    picking = false;
  }
}

// A WAV just done goes into the folder, if one was picked.
export function saveWhenPicked(recording) {
  const folder = saveFolder;
  if (folder) saving = saving.then(() => saveOne(folder, recording));
}

async function saveOne(folder, recording) {
  const note = recording.saveNote || element('p', { className: 'save-note' });
  recording.saveNote = note;
  recording.item.append(note);
  if (recording.saveDetail) recording.saveDetail.remove();
  try {
    const path = await saveInto(folder.handle, recording.wavPath, await wavOf(recording));
    folder.saved++;
    if (path === recording.wavPath) {
      i18n.show(note, 'savedAs', { path });
    } else {
      i18n.show(note, 'savedRenamed', { path, name: recording.wavPath.slice(recording.wavPath.lastIndexOf('/') + 1) });
    }
    recording.item.dataset.saved = path;
    if (folder === saveFolder) i18n.show(saveStatus(), 'savingInto', { folder: folder.handle.name, count: folder.saved });
  } catch (error) {
    i18n.show(note, 'saveFailed');
    // A WAV made again whose recording could not be read fails as its
    // conversion did ({ reason, browserMessage, ... }).
    recording.saveDetail = theirWordsBelow('browserSays', String(error.reason ? error.browserMessage || error.toolMessage : error));
    note.after(recording.saveDetail);
    recording.item.dataset.saved = '';
  }
}
