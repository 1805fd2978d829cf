// The page's language tables (web/strings/*.js) against English: the same
// keys, no empty text, the same placeholders, every plural form the
// language has; and the page's code asks only for texts that exist.
//
//     node --test tests/page_strings_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { LANGUAGES, TABLES, i18n } from '../web/i18n.js';

const web = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'web');
const read = (name) => fs.readFileSync(path.join(web, name), 'utf8');

const languageFiles = fs.readdirSync(path.join(web, 'strings')).filter((f) => f.endsWith('.js')).sort();
const english = TABLES.en;

const placeholders = (text) => new Set([...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]));
const forms = (value) => (typeof value === 'object' ? Object.entries(value) : [['other', value]]);
const sorted = (set) => [...set].sort();

test('every language the page offers has a table, and every table is offered', () => {
  assert.deepEqual([...LANGUAGES].sort(), languageFiles.map((f) => f.replace(/\.js$/, '')).sort());
  assert.equal(LANGUAGES.length, 10);
});

for (const tag of LANGUAGES) {
  test(`${tag}: the keys of English, no empty text, English's placeholders`, () => {
    const table = TABLES[tag];
    assert.deepEqual(Object.keys(table).sort(), Object.keys(english).sort());
    const categories = new Intl.PluralRules(tag).resolvedOptions().pluralCategories;
    for (const [key, value] of Object.entries(table)) {
      const wanted = new Set(forms(english[key]).flatMap(([, text]) => [...placeholders(text)]));
      assert.ok(typeof value === 'string' || typeof value === 'object', `${tag}.${key}`);
      if (typeof value === 'object') {
        assert.equal(typeof english[key], 'object', `${tag}.${key}: English does not count here`);
        assert.deepEqual(Object.keys(value).sort(), [...categories].sort(),
          `${tag}.${key}: one form for each of the language's plural categories`);
      }
      for (const [form, text] of forms(value)) {
        assert.equal(typeof text, 'string', `${tag}.${key}.${form}`);
        assert.notEqual(text.trim(), '', `${tag}.${key}.${form} is empty`);
        const has = placeholders(text);
        // A form for one exact number may say it in words ("one file").
        if (form === 'other') {
          assert.deepEqual(sorted(has), sorted(wanted), `${tag}.${key}: placeholders`);
        } else {
          for (const name of has) assert.ok(wanted.has(name), `${tag}.${key}.${form}: unknown {${name}}`);
        }
      }
    }
    assert.ok(['ltr', 'rtl'].includes(table.direction), `${tag}: direction`);
  });
}

test('Arabic is laid out right to left, the others left to right', () => {
  for (const tag of LANGUAGES) assert.equal(TABLES[tag].direction, tag === 'ar' ? 'rtl' : 'ltr', tag);
});

// README, "Limit": in 5-bit recordings no block is ever skipped, whatever
// the name. The line a 5-bit card shows says so, and gives no name as the
// reason, in every language.
test('the 5-bit reading line says no block was skipped, in every language', () => {
  for (const tag of LANGUAGES) {
    const table = TABLES[tag];
    // "5-bit", "5-Bit", "5 bits", "5-бит", "5 位", "5비트": as the table itself
    // writes the recorder's code widths.
    const fiveBit = /5[\s\u00a0-]*\p{L}{1,3}/u.exec(table.failNotWidth)[0];
    assert.ok(table.readFiveBit.includes(fiveBit), `${tag}.readFiveBit does not speak of ${fiveBit} recordings`);
    assert.notEqual(table.readFiveBit, table.readBlocks, `${tag}.readFiveBit`);
    assert.doesNotMatch(table.readFiveBit, /rk/i, `${tag}.readFiveBit: the name is no reason here`);
    assert.match(table.readBlocks, /rk/i, `${tag}.readBlocks`);
  }
});

test('the page asks only for texts that exist, and every text is asked for', () => {
  const code = fs.readdirSync(web).filter((f) => f.endsWith('.js')).map(read).join('\n');
  const html = read('page.html');
  const asked = new Set([
    ...[...html.matchAll(/data-i18n="(\w+)"/g)].map((m) => m[1]),
    ...[...code.matchAll(/i18n\.t\('(\w+)'/g)].map((m) => m[1]),
    ...[...code.matchAll(/'((?:fail|read)[A-Z]\w*)'/g)].map((m) => m[1]),  // the worker's reasons and readings
  ]);
  for (const key of asked) assert.ok(key in english, `the page asks for ${key}, which no table has`);
  const literals = new Set([...code.matchAll(/'(\w+)'/g)].map((m) => m[1]).concat([...asked]));
  for (const key of Object.keys(english)) {
    if (key === 'languageName' || key === 'direction') continue;  // read as properties
    assert.ok(literals.has(key), `no part of the page shows ${key}`);
  }
});

test('the browser\'s languages choose the page\'s: exact, then the same language elsewhere', () => {
  const cases = [
    [['de-AT', 'en'], 'de'],
    [['zh-CN'], 'zh-Hans'],
    [['zh-Hans-CN'], 'zh-Hans'],
    [['ZH-hans'], 'zh-Hans'],
    [['pt-PT', 'en'], 'pt-BR'],
    [['pt-BR'], 'pt-BR'],
    [['nl', 'fr-CA', 'en'], 'fr'],
    [['ar-EG'], 'ar'],
    [['nl', 'sv'], 'en'],
    [[], 'en'],
  ];
  for (const [preferred, wanted] of cases) assert.equal(i18n.pick(preferred), wanted, preferred.join(','));
});

test('counts, sizes and durations come out in each language\'s own way', () => {
  const cases = [
    ['en', 'summaryOthers', { count: 1 }, '1 other file was not a recording'],
    ['en', 'summaryOthers', { count: 12 }, '12 other files were not recordings'],
    ['ru', 'summaryOthers', { count: 3 }, 'ещё 3 файла не являются записями'],
    ['ru', 'summaryOthers', { count: 5 }, 'ещё 5 файлов не являются записями'],
    ['ru', 'summaryOthers', { count: 21 }, 'ещё 21 файл не является записью'],
    ['de', 'details', { duration: { seconds: 3725 }, size: { bytes: 1536 * 1024 } }, null],
    ['fr', 'converting', { percent: { percent: 45 } }, null],
  ];
  for (const [tag, key, values, wanted] of cases) {
    i18n.language = tag;
    const text = i18n.t(key, values);
    if (wanted) assert.equal(text, wanted);
    assert.doesNotMatch(text, /\{|\}|NaN|undefined/, `${tag}.${key}: ${text}`);
  }
  i18n.language = 'de';
  assert.match(i18n.size(1536 * 1024), /^1,5\sMB$/);
  i18n.language = 'en';
  assert.equal(i18n.size(1536 * 1024), '1.5 MB');
  assert.equal(i18n.size(100), '1 kB');
  assert.equal(i18n.duration(3725), '1 hour, 2 minutes');
  assert.equal(i18n.duration(12), '12 seconds');
  assert.equal(i18n.duration(60), '1 minute');
  i18n.language = 'fr';
  assert.match(i18n.t('converting', { percent: { percent: 45 } }), /^Conversion\u00a0: 45\s%$/);
});
