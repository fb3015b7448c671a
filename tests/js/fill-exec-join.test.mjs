// The bundle join and the run-once guards of fill-exec, in a fresh vm context per case.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import vm from 'node:vm';
import { joinBundle, presentModules, MODULES } from '../../web/fill/join.mjs';
import { loadFillModule } from './support/load.mjs';

function tempModules(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-join-'));
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name + '.js'), text);
  return dir;
}

test('modules are joined in the fixed order; absent ones are left out', () => {
  // Written in another order on purpose; each module records that it ran.
  const dir = tempModules({
    'fill-entry': '(function(){ window.ran.push("entry"); window.__ZORVEL_FILL__ = true; })()',
    'fill-exec': '(function(){ window.ran.push("exec"); })() // a trailing comment',
    'fill-core': '(function(){ window.ran.push("core"); })()',
  });
  assert.deepEqual(presentModules(dir).map((m) => m.name), ['fill-core', 'fill-exec', 'fill-entry']);
  const text = joinBundle(dir);
  const ctx = vm.createContext({ ran: [] });
  ctx.window = ctx;
  // As injected: guard prefix, bundle, AI flag and profile call; the trailing comment of a module
  // must not swallow what follows.
  vm.runInContext('if(!window.__ZORVEL_FILL__){' + text + '}window.__zorvelAiOn=false;window.ok=1;', ctx);
  assert.deepEqual(ctx.ran, ['core', 'exec', 'entry']);
  assert.equal(ctx.ok, 1);
  assert.equal(ctx.__zorvelAiOn, false);
});

test('two modules without semicolons do not run into each other', () => {
  const dir = tempModules({
    'fill-core': '(function(){ window.a = 1 })()',
    'fill-ai': '(function(){ window.b = 2 })()',
  });
  const ctx = vm.createContext({});
  ctx.window = ctx;
  vm.runInContext(joinBundle(dir), ctx);
  assert.deepEqual([ctx.a, ctx.b], [1, 2]);
});

test('a module with a syntax error fails the join and is named', () => {
  const dir = tempModules({ 'fill-exec': '(function(){ if ( })()' });
  assert.throws(() => joinBundle(dir), (err) => err instanceof SyntaxError && /fill-exec\.js/.test(err.stack));
});

test('the command writes the joined bundle of the repository', async () => {
  const { execFileSync } = await import('node:child_process');
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-join-')), 'sub', 'bundle.js');
  execFileSync(process.execPath, [path.resolve('web/fill/join.mjs'), out]);
  assert.equal(fs.readFileSync(out, 'utf8'), joinBundle());
  assert.ok(MODULES.indexOf('fill-exec') > MODULES.indexOf('fill-core'));
});

test('fill-exec does nothing without fill-core', () => {
  const w = loadFillModule('web/fill/fill-exec.js');
  assert.equal(w.__zorvelExec, undefined);
});

test('fill-exec keeps the executor an earlier run published', () => {
  const earlier = { scan() {} };
  const w = loadFillModule('web/fill/fill-exec.js', { __zorvelCore: {}, __zorvelExec: earlier });
  assert.equal(w.__zorvelExec, earlier);
  const fresh = loadFillModule(['web/fill/fill-exec.js', 'web/fill/fill-exec.js'], { __zorvelCore: {} });
  assert.equal(typeof fresh.__zorvelExec.scan, 'function');
});
