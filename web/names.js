// The WAVs' names: a WAV is named like its recording with ".wav" in place
// of the extension, as a user would name it on the command line
// ("talk.vrx" gives "talk.wav", "ab" gives "ab.wav").

export function stemOf(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

// Two recordings may share a stem (talk.rk and talk.vrx): the second becomes
// "talk (2).wav" inside the ZIP. Names may hold folders ("card/A/talk.wav").
export function uniqueNames(names) {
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
