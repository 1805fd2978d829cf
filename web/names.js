// Naming shared by the page and the worker: a WAV is named like its
// recording with ".wav" in place of the extension, as a user would name it
// on the command line ("talk.vrx" gives "talk.wav", "ab" gives "ab.wav").
'use strict';

function stemOf(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}
