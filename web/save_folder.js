// Whole folders out: "Save all into a folder…" writes each WAV into a folder
// the person picks, in the same subfolders as its recording, as soon as it
// is done, streamed from its Blob into the file. Only where the browser can
// write to a picked folder (showDirectoryPicker: Chromium-based browsers).
//
// An existing file is never written over: the WAV takes the first free name
// "talk (2).wav", "talk (3).wav", ... beside it, and the page says so.
//
// Tests set window.tovrikPickFolder to a function that resolves to a
// directory handle (one from the origin-private file system), standing in
// for the browser's picker, which no test can click through.
'use strict';

function canSaveIntoFolder() {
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
// name was taken.
async function saveInto(folder, path, blob) {
  const parts = path.split('/');
  const name = parts.pop();
  let here = folder;
  for (const part of parts) here = await here.getDirectoryHandle(part, { create: true });
  const free = await freeName(here, name);
  const file = await here.getFileHandle(free, { create: true });
  const writable = await file.createWritable();
  await blob.stream().pipeTo(writable);  // closes the file when the stream ends
  return [...parts, free].join('/');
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
