// "Download all": one ZIP of the finished WAV files, made with fflate. The
// entries are stored as they are (decoded speech hardly shrinks), read from
// their Blobs piece by piece, and the ZIP is gathered into Blob parts as it
// comes, so no WAV and no ZIP is ever held whole in the page's memory.
'use strict';

// ZIP files without the 64-bit extension stop at 4 GiB.
const ZIP_LIMIT = 4 * 1024 * 1024 * 1024 - 1024 * 1024;
const ZIP_PART_BYTES = 8 * 1024 * 1024;

// Two recordings may share a stem (talk.rk and talk.vrx): the second becomes
// "talk (2).wav" inside the ZIP. Names may hold folders ("card/A/talk.wav").
function uniqueNames(names) {
  const seen = new Set();
  return names.map((name) => {
    let candidate = name;
    const dot = name.lastIndexOf('.');
    for (let n = 2; seen.has(candidate.toLowerCase()); n++) {
      candidate = `${name.slice(0, dot)} (${n})${name.slice(dot)}`;
    }
    seen.add(candidate.toLowerCase());
    return candidate;
  });
}

// entries: [{ name, blob }] -> a Blob holding the ZIP.
async function zipWavs(entries) {
  const total = entries.reduce((sum, entry) => sum + entry.blob.size, 0);
  if (total > ZIP_LIMIT) {
    // The page words it in the person's language.
    throw Object.assign(new Error('zipTooLarge'), { reason: 'zipTooLarge', values: { size: { bytes: 4 * 1024 ** 3 } } });
  }
  const parts = [];
  let pending = [];
  let pendingBytes = 0;
  let failure = null;
  const zip = new fflate.Zip((error, chunk, final) => {
    if (error) {
      failure = error;
      return;
    }
    pending.push(chunk);
    pendingBytes += chunk.length;
    if (pendingBytes >= ZIP_PART_BYTES || final) {
      parts.push(new Blob(pending));
      pending = [];
      pendingBytes = 0;
    }
  });
  const names = uniqueNames(entries.map((entry) => entry.name));
  for (let i = 0; i < entries.length; i++) {
    const member = new fflate.ZipPassThrough(names[i]);
    zip.add(member);
    const reader = entries[i].blob.stream().getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      member.push(value);
    }
    member.push(new Uint8Array(0), true);
  }
  zip.end();
  if (failure) throw failure;
  return new Blob(parts, { type: 'application/zip' });
}
