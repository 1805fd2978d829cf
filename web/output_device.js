// The WAV's destination inside the worker: a character device whose writes
// land in one buffer allocated up front at the WAV's full size, so the
// output never grows by copying. It seeks, so the writer can go back and
// fill in the size fields. Being a device rather than a regular file, it is
// written directly, as the converter writes any device named as its output.
//
// (Streaming the WAV into many small Blob parts instead would keep less in
// memory, but Chromium makes each Blob part slowly: twice the time of one
// Blob made from one buffer.)
'use strict';

const ERRNO_INVALID = 28;   // EINVAL
const ERRNO_NO_SPACE = 51;  // ENOSPC

// Registers the device at path. Returns { start(size), finish(), discard() }:
// start before each run with room for the largest WAV it can make; finish
// gives the Blob of what was written, discard forgets it; both let the
// buffer go.
function makeOutputDevice(FS, path) {
  let buffer = new Uint8Array(0);
  let length = 0;  // one past the furthest byte written

  const device = FS.makedev(99, 0);
  FS.registerDevice(device, {
    write(stream, heap, offset, count, position) {
      if (position + count > buffer.length) throw new FS.ErrnoError(ERRNO_NO_SPACE);
      // The same element type on both sides, so the copy is one block move.
      buffer.set(new Uint8Array(heap.buffer, heap.byteOffset + offset, count), position);
      length = Math.max(length, position + count);
      return count;
    },
    llseek(stream, offset, whence) {
      const base = whence === 1 ? stream.position : whence === 2 ? length : 0;
      const position = base + offset;
      if (position < 0) throw new FS.ErrnoError(ERRNO_INVALID);
      return position;
    },
  });
  FS.mkdev(path, device);

  return {
    start(size) {
      buffer = new Uint8Array(size);
      length = 0;
    },
    finish() {
      const blob = new Blob([buffer.subarray(0, length)], { type: 'audio/wav' });
      buffer = new Uint8Array(0);
      return blob;
    },
    discard() {
      buffer = new Uint8Array(0);
    },
  };
}
