// The names the WAVs get inside "Download all"'s ZIP (web/names.js): each
// keeps its folder path, and one that another already has, in any case
// (unpacked on Windows or macOS, "Talk.wav" and "talk.wav" are one file),
// gets " (2)", " (3)", ... before its extension.
//
//     node --test tests/page_zip_names_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { uniqueNames } from '../web/names.js';

test('each WAV gets a name no other has, in any case, its folders kept', () => {
  const cases = [
    ['one stem, three recordings (talk.rk, talk.vrx, talk.RK)',
      ['talk.wav', 'talk.wav', 'talk.wav'], ['talk.wav', 'talk (2).wav', 'talk (3).wav']],
    ['names that differ only in case',
      ['Talk.wav', 'talk.wav', 'TALK.WAV'], ['Talk.wav', 'talk (2).wav', 'TALK (3).WAV']],
    ['case in another script', ['Запись.wav', 'запись.wav'], ['Запись.wav', 'запись (2).wav']],
    ['the same name in two folders is no clash',
      ['card/A/talk.wav', 'card/B/talk.wav', 'talk.wav'], ['card/A/talk.wav', 'card/B/talk.wav', 'talk.wav']],
    ['the same path twice', ['card/A/talk.wav', 'card/B/talk.wav', 'card/A/talk.wav'],
      ['card/A/talk.wav', 'card/B/talk.wav', 'card/A/talk (2).wav']],
    ['folders that differ only in case', ['Card/VOICE/R001.wav', 'card/voice/R001.wav'],
      ['Card/VOICE/R001.wav', 'card/voice/R001 (2).wav']],
    ['a recording already named like a second copy, before the clash',
      ['talk.wav', 'talk (2).wav', 'talk.wav'], ['talk.wav', 'talk (2).wav', 'talk (3).wav']],
    ['... and after it', ['talk.wav', 'talk.wav', 'talk (2).wav'], ['talk.wav', 'talk (2).wav', 'talk (2) (2).wav']],
    ['dots in folders and stems: the number goes before the extension',
      ['v1.2/rec.2024.wav', 'v1.2/rec.2024.wav'], ['v1.2/rec.2024.wav', 'v1.2/rec.2024 (2).wav']],
    ['a recording named only ".rk"', ['.rk.wav', '.rk.wav'], ['.rk.wav', '.rk (2).wav']],
    ['no clash: every name as it was', ['a.wav', 'b.wav', 'c/a.wav'], ['a.wav', 'b.wav', 'c/a.wav']],
    ['nothing to name', [], []],
  ];
  for (const [what, names, wanted] of cases) {
    const given = [...names];
    assert.deepEqual(uniqueNames(names), wanted, what);
    assert.deepEqual(names, given, `${what}: the list given is left as it was`);
  }
});

test('a whole folder of clashing names: all distinct in any case, each its own name or numbered', () => {
  const names = [];
  for (let i = 0; i < 40; i++) names.push(['R001.wav', 'r001.wav', 'R001 (2).wav', 'card/R001.wav'][i % 4]);
  const unique = uniqueNames(names);
  assert.equal(unique.length, names.length);
  assert.equal(new Set(unique.map((name) => name.toLowerCase())).size, unique.length);
  unique.forEach((name, i) => {
    const stem = names[i].slice(0, names[i].lastIndexOf('.'));
    const numbered = name.startsWith(stem) && /^ \(\d+\)\.wav$/.test(name.slice(stem.length));
    assert.ok(name === names[i] || numbered, `${names[i]} became ${name}`);
  });
});
