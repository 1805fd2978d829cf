// Whole folders in: the recordings inside a chosen or dropped folder, at any
// depth, each with its path within the folder ("card/VOICE/A/talk.vrx"),
// and the count of the other files passed over. Files chosen or dropped one
// by one are all taken: the person picked them.
import { stemOf } from './names.js';


function isRecordingName(name) {
  return /\.(rk|vrx)$/i.test(name);
}

// A recording's WAV keeps its folders: "card/A/talk.vrx" gives "card/A/talk.wav".
export function wavPathOf(path) {
  const slash = path.lastIndexOf('/');
  return `${path.slice(0, slash + 1)}${stemOf(path.slice(slash + 1))}.wav`;
}

// found: { recordings: [{ file, path, open }], others: count }; a dropped
// file the browser could not open has no file, only open() (see take).
export function fromFolderInput(files) {
  const found = { recordings: [], others: 0 };
  for (const file of files) {
    if (isRecordingName(file.name)) found.recordings.push({ file, path: file.webkitRelativePath || file.name });
    else found.others++;
  }
  found.recordings.sort((a, b) => comparePaths(a.path, b.path));
  return found;
}

export function fromChosenFiles(files) {
  return { recordings: Array.from(files, (file) => ({ file, path: file.name })), others: 0 };
}

// A drop holds files and folders; what each item offers must be taken
// during the drop event itself, the reading may come after. Chromium's
// handles (getAsFileSystemHandle) read folders from a file:// page too,
// where its entries fail ("EncodingError"); other browsers have the entries
// (webkitGetAsEntry); a browser with neither gives the dropped files alone.
export function takeDrop(dataTransfer) {
  const items = Array.from(dataTransfer.items || []).filter((item) => item.kind === 'file');
  if (items.length === 0) return Array.from(dataTransfer.files || [], (file) => ({ file }));
  return items.map((item) => ({
    handle: item.getAsFileSystemHandle ? item.getAsFileSystemHandle().catch(() => null) : null,
    entry: item.webkitGetAsEntry ? item.webkitGetAsEntry() : null,
    file: item.getAsFile(),
  }));
}

export async function fromDrop(taken) {
  const found = { recordings: [], others: 0 };
  for (const { handle: pending, entry, file } of taken) {
    const handle = await pending;
    if (handle && handle.kind === 'directory') await collectHandles(handle, `${handle.name}/`, found);
    else if (handle) await take(handle.name, () => handle.getFile(), found);
    else if (entry && entry.isDirectory) await collectFolder(entry, found);
    else if (entry) await take(entry.name, () => fileOf(entry), found);
    else if (file) found.recordings.push({ file, path: file.name });
  }
  found.recordings.sort((a, b) => comparePaths(a.path, b.path));
  return found;
}

async function collectHandles(folder, prefix, found) {
  for await (const handle of folder.values()) {
    if (handle.kind === 'directory') {
      await collectHandles(handle, `${prefix}${handle.name}/`, found);
    } else if (isRecordingName(handle.name)) {
      await take(prefix + handle.name, () => handle.getFile(), found);
    } else {
      found.others++;
    }
  }
}

async function collectFolder(folder, found) {
  for (const entry of await allEntries(folder)) {
    if (entry.isDirectory) {
      await collectFolder(entry, found);
    } else if (isRecordingName(entry.name)) {
      await take(entry.fullPath.replace(/^\//, ''), () => fileOf(entry), found);
    } else {
      found.others++;
    }
  }
}

// A file the folder lists but the browser cannot open (a card pulled out,
// a file locked or gone): its entry alone fails, by its name, and opening
// it is tried again on "Try again"; the others convert. Found with no file
// but open().
async function take(path, open, found) {
  try {
    found.recordings.push({ file: await open(), path });
  } catch {
    found.recordings.push({ file: null, open, path });
  }
}

// readEntries gives a folder's entries a batch at a time (100 in
// Chromium), and an empty batch at the end.
async function allEntries(folder) {
  const reader = folder.createReader();
  const all = [];
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) return all;
    all.push(...batch);
  }
}

function fileOf(entry) {
  return new Promise((resolve, reject) => entry.file(resolve, reject));
}

// Folders in the order a file manager lists them: by name, numbers by
// value ("2" before "10").
function comparePaths(a, b) {
  return a.localeCompare(b, undefined, { numeric: true, sensitivity: 'base' });
}
