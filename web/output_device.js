// The WAV's destination inside the worker: a character device whose writes
// land in one buffer allocated up front, so the output never grows by
// copying. It seeks, so the writer can go back and fill in the size fields.
// Being a device rather than a regular file, the converter writes to it
// directly, as it writes to any device named as its output.
'use strict';

const ERRNO_INVALID = 28;   // EINVAL
const ERRNO_NO_SPACE = 51;  // ENOSPC

// Registers the device at path; returns the object whose .buffer (a
// Uint8Array) receives the bytes and whose .length tracks the furthest
// byte written.
function makeOutputDevice(FS, path) {
  const target = { buffer: new Uint8Array(0), length: 0 };
  const device = FS.makedev(99, 0);
  FS.registerDevice(device, {
    write(stream, heap, offset, length, position) {
      if (position + length > target.buffer.length) throw new FS.ErrnoError(ERRNO_NO_SPACE);
      target.buffer.set(heap.subarray(offset, offset + length), position);
      target.length = Math.max(target.length, position + length);
      return length;
    },
    llseek(stream, offset, whence) {
      const base = whence === 1 ? stream.position : whence === 2 ? target.length : 0;
      const position = base + offset;
      if (position < 0) throw new FS.ErrnoError(ERRNO_INVALID);
      return position;
    },
  });
  FS.mkdev(path, device);
  return target;
}
