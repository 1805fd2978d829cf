// The page's texts in English, the table every other language follows: the
// same keys, the same placeholders. A counting text has one form per plural
// category of its language (Intl.PluralRules).
'use strict';
var TOVRIK_STRINGS = TOVRIK_STRINGS || {};
TOVRIK_STRINGS.en = {
  languageName: 'English',
  direction: 'ltr',
  title: 'Tovrik: recorder files to WAV',
  languageLabel: 'Language',
  intro: 'Turns the voice recorder\'s .rk and .vrx files into WAV files you can play anywhere.',
  privacy: 'Everything happens on this device: nothing is uploaded, and the page works offline.',
  chooseHeading: 'Choose recordings',
  chooseHelp: 'Pick one or more files or a whole folder, or drop them anywhere on this page. ' +
    'In a folder, every .rk and .vrx file is converted, in all its subfolders. ' +
    'Keep each file\'s name as the recorder gave it: the name tells whether the file holds fast-forward blocks.',
  filesLabel: 'Recordings to convert',
  folderLabel: 'Choose a folder',
  folderNote: 'Your browser may ask whether to “upload” the folder\'s files: they stay on this device; the page only reads them.',
  resultsHeading: 'Converted files',
  footerCommandLine: 'The same conversion runs on the command line too:',
  waiting: 'Waiting to convert',
  converting: 'Converting: {percent}',
  details: '{duration} of sound, {size}',
  noSound: 'This recording holds no sound: the WAV file is empty.',
  play: 'Play {name}',
  download: 'Download {name}',
  commandLineSays: 'The command line says:',
  browserSays: 'The browser says:',
  convertingCount: { one: 'Converting {count} file.', other: 'Converting {count} files.' },
  summaryConverted: { one: '{count} converted', other: '{count} converted' },
  summaryFailed: { one: '{count} could not be converted', other: '{count} could not be converted' },
  summaryToGo: { one: '{count} still to go', other: '{count} still to go' },
  summaryOthers: { one: '{count} other file was not a recording', other: '{count} other files were not recordings' },
  listSeparator: ', ',
  sentenceEnd: '.',
  downloadAll: 'Download all as one ZIP file',
  makingZip: 'Making the ZIP file…',
  zipHolds: { one: '{name} holds {count} WAV file.', other: '{name} holds {count} WAV files.' },
  saveAll: 'Save all into a folder…',
  savingInto: { one: 'Saving into the folder “{folder}”: {count} saved.', other: 'Saving into the folder “{folder}”: {count} saved.' },
  savedAs: 'Saved in the folder as {path}.',
  savedRenamed: 'Saved in the folder as {path}: a file named {name} was already there and is left as it was.',
  saveFailed: 'This WAV file could not be saved in the folder.',
  failWavLimit: 'This recording holds more sound than one WAV file can: a WAV file stops at {size}, about {duration} of sound.',
  failUnkept: 'The browser could not keep the WAV file: this device may be short of memory or disk space. ' +
    'Close other tabs or free some space, then choose the file again.',
  zipFailed: 'The browser could not make the ZIP file: this device may be short of memory or disk space. ' +
    'Download the WAV files one by one instead.',
  failEmpty: 'The file is empty.',
  failWidth: 'This is not a recorder file: its first byte says {width}-bit codes. Recorder files use 3-, 4- or 5-bit codes.',
  failNotWidth: 'This is not a recorder file: its first byte is {value}, not a code width. Recorder files use 3-, 4- or 5-bit codes.',
  failUnreadable: 'The browser could not read this file. If it was moved or changed, choose it again.',
  failOldBrowser: 'This browser cannot run the converter. Any browser from 2023 on can: please update it.',
  failStopped: 'The converter stopped unexpectedly.',
};
