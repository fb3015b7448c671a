// The module loader: each load is a fresh context whose global object is `window`.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { loadFillModule } from './support/load.mjs';

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zv-load-'));
const mod = path.join(dir, 'mod.js');
fs.writeFileSync(mod, `(function(){ 'use strict';
  window.__probe = { same: window === globalThis, url: new URL('https://a.test/p?q=1').searchParams.get('q'),
    nfkc: 'ＡＢ'.normalize('NFKC'), extra: typeof window.__extra, runs: (window.__probe ? window.__probe.runs : 0) + 1 };
})();`);

test('a loaded module sees window as its global, with URL and normalize', () => {
  const w = loadFillModule(mod, { __extra: 1 });
  assert.deepEqual({ ...w.__probe }, { same: true, url: '1', nfkc: 'AB', extra: 'number', runs: 1 });
});

test('every load starts from a fresh context; a list of files runs in one context', () => {
  loadFillModule(mod);
  assert.equal(loadFillModule(mod).__probe.runs, 1);
  assert.equal(loadFillModule([mod, mod]).__probe.runs, 2);
});
