// The messages between the page (conversion.js) and the worker (worker.js),
// written once for both. Every message names the conversion it belongs to
// by id, so a late answer about one conversion can never touch another.
//
// Page to worker:
//   start  { id, name, size }: a recording to convert, by its own file name
//          (which the FF/REV rule reads) and its size in bytes;
//   slice  { id, buffer, last }: its bytes, in order, last with the final ones;
//   buffer { id, buffer }: a part's buffer back, once the browser holds the part.
// Worker to page:
//   took     { id }: a slice's bytes are taken (the page may send another);
//   progress { id, percent };
//   part     { id, buffer, length }: the next part of the WAV's samples;
//   done     { id, header, reading: { key, values }, timings }: the WAV's
//            44-byte header and how the name rule read the file;
//   failed   { id, reason, values, toolMessage | browserMessage }: the key
//            of the page's plain words and the values that fill them in, and
//            the command line's own words (the converter refused the file) or
//            the browser's (it broke). The worker does not know the person's
//            language; the page does.

export const MESSAGE = Object.freeze({
  start: 'start',
  slice: 'slice',
  buffer: 'buffer',
  took: 'took',
  progress: 'progress',
  part: 'part',
  done: 'done',
  failed: 'failed',
});
