// What a file the converter refused plainly is, by its first bytes: a sound
// file any player already plays, or a ZIP archive to unpack first. A
// recorder file's first byte is its code width (3, 4 or 5), which none of
// these begins with; even so only a refused file is looked at, so a
// recording is never taken for something else.

export const FORMAT_HEAD_BYTES = 12;

function bytesSay(head, offset, text) {
  if (head.length < offset + text.length) return false;
  for (let i = 0; i < text.length; i++) if (head[offset + i] !== text.charCodeAt(i)) return false;
  return true;
}

// In the order they are tried: M4A is the MP4 whose brand says so.
const KNOWN_FORMATS = [
  ['WAV', (head) => bytesSay(head, 0, 'RIFF') && bytesSay(head, 8, 'WAVE')],
  // ID3 tags first, or straight into an MPEG audio frame (eleven set bits).
  ['MP3', (head) => bytesSay(head, 0, 'ID3') || (head[0] === 0xff && (head[1] & 0xe0) === 0xe0)],
  ['M4A', (head) => bytesSay(head, 4, 'ftypM4A')],
  ['MP4', (head) => bytesSay(head, 4, 'ftyp')],
  ['Ogg', (head) => bytesSay(head, 0, 'OggS')],
  ['FLAC', (head) => bytesSay(head, 0, 'fLaC')],
  ['ZIP', (head) => bytesSay(head, 0, 'PK\x03\x04')],
];

// head: the file's first FORMAT_HEAD_BYTES bytes (fewer for a shorter
// file). The format's name, or null for none of these.
export function formatOf(head) {
  const found = KNOWN_FORMATS.find(([, test]) => test(head));
  return found ? found[0] : null;
}
