// What the page calls a file the converter refused (web/formats.js), by its
// first bytes: each format's own opening, a recording's never.
//
//     node --test tests/page_formats_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { formatOf, FORMAT_HEAD_BYTES } from '../web/formats.js';

const bytes = (...pieces) => Uint8Array.from(pieces.flatMap((p) => (typeof p === 'string' ? [...p].map((c) => c.charCodeAt(0)) : p)));
const head = (array) => array.slice(0, FORMAT_HEAD_BYTES);

test('each format by its own first bytes', () => {
  const cases = [
    [bytes('RIFF', [0x24, 0, 0, 0], 'WAVEfmt '), 'WAV'],
    [bytes('ID3', [4, 0, 0, 0, 0, 0, 0]), 'MP3'],
    [bytes([0xff, 0xfb, 0x90, 0x64]), 'MP3'],  // an MPEG-1 Layer III frame
    [bytes([0xff, 0xf3, 0x64, 0xc4]), 'MP3'],  // MPEG-2
    [bytes([0xff, 0xe3, 0x18, 0xc4]), 'MP3'],  // MPEG-2.5
    [bytes([0, 0, 0, 0x20], 'ftypM4A ', [0, 0, 0, 0]), 'M4A'],
    [bytes([0, 0, 0, 0x18], 'ftypisom', [0, 0, 2, 0]), 'MP4'],
    [bytes('OggS', [0, 2, 0, 0]), 'Ogg'],
    [bytes('fLaC', [0, 0, 0, 0x22]), 'FLAC'],
    [bytes('PK', [3, 4, 20, 0]), 'ZIP'],
  ];
  for (const [opening, format] of cases) assert.equal(formatOf(head(opening)), format, format);
});

// A recording whose header happened to hold "ftyp" at offset 4 would match
// here: the page asks only once the converter has refused a file, and the
// browser test converts such a recording.
test('a recording, a near miss or too few bytes is none of them', () => {
  const cases = [
    bytes([3], new Array(11).fill(0)),
    bytes([4], 'RIFF', 'WAVE', [0, 0, 0]),  // a recording whose header holds the words, not at the start
    bytes('RIFF', [0, 0, 0, 0], 'AVI '),    // RIFF, but a video
    bytes([0xff, 0xd8, 0xff, 0xe0]),        // a JPEG: 0xFF, then no frame sync
    bytes('PK', [5, 6]),                    // an empty ZIP's end record: nothing to unpack
    bytes('RIF'),
    bytes([0xff]),
    bytes(),
  ];
  for (const opening of cases) assert.equal(formatOf(head(opening)), null, `${[...opening]}`);
});
