// What the worker (web/worker.js) calls on the converter's module, against
// what web/CMakeLists.txt has the module export: emscripten adds to the
// module only what it is asked for (some versions add a few helpers
// unasked, later ones do not), so every function and runtime method the
// worker names must be on the lists.
//
//     node --test tests/page_worker_exports_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

const read = (name) => fs.readFileSync(new URL(`../web/${name}`, import.meta.url), 'utf8');
const worker = read('worker.js');
const build = read('CMakeLists.txt');

const listed = (pattern) => {
  const found = pattern.exec(build);
  assert.ok(found, `web/CMakeLists.txt has no ${pattern}`);
  return found[1].split(/[\s,]+/).filter(Boolean);
};
const functions = new Set(listed(/set\(tovrik_exports([^)]*)\)/).map((name) => `_${name}`));
const runtime = new Set(listed(/-sEXPORTED_RUNTIME_METHODS=([\w,]+)/));

test('every name the worker calls on the module is exported', () => {
  const named = new Set([...worker.matchAll(/\btovrik\.(\w+)/g)].map((m) => m[1]));
  const called = new Set([...worker.matchAll(/\bccall\('(\w+)'/g)].map((m) => `_${m[1]}`));
  assert.ok(named.size >= 10 && called.size >= 3, 'the worker calls the module as it always has');
  for (const name of named) {
    assert.ok(name.startsWith('_') ? functions.has(name) : runtime.has(name), `tovrik.${name} is not exported`);
  }
  for (const name of called) assert.ok(functions.has(name), `ccall('${name.slice(1)}') is not exported`);
});
