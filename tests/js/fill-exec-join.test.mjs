// The bundle join (parts into modules, modules into the bundle) and the run-once guards of
// fill-exec, in a fresh vm context per case.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';
import {
  joinBundle, presentModules, partFiles, MODULES, importFaults, stripModuleSyntax, readManifest, splitImports, floorOf,
} from '../../web/fill/join.mjs';
import { loadFillModule } from './support/load.mjs';

// A bundle source in a temporary folder: for each module its parts in order (head.js first,
// publish.js last, numbered parts between), and the manifest that lists them.
function tempBundle(modules) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-join-'));
  const manifest = {};
  for (const [name, parts] of Object.entries(modules)) {
    fs.mkdirSync(path.join(dir, name));
    manifest[name] = parts.map((text, i) => {
      const file = name + '/' + (i === 0 ? 'head' : i === parts.length - 1 ? 'publish' : 'part' + i) + '.js';
      fs.writeFileSync(path.join(dir, file), text);
      return file;
    });
  }
  fs.writeFileSync(path.join(dir, 'manifest.json'), JSON.stringify(manifest));
  return dir;
}

function runJoined(text, ctx = {}) {
  const context = vm.createContext(ctx);
  context.window = context;
  vm.runInContext(text, context);
  return context;
}

test('modules are joined in the fixed order; absent ones are left out', () => {
  // Listed in another order on purpose; each module records that it ran.
  const dir = tempBundle({
    'fill-entry': ['window.ran.push("entry");', 'window.__ZORVEL_FILL__ = true;'],
    'fill-exec': ['window.ran.push("exec");', 'void 0; // a trailing comment'],
    'fill-core': ['window.ran.push("core");', ''],
  });
  assert.deepEqual(presentModules(dir).map((m) => m.name), ['fill-core', 'fill-exec', 'fill-entry']);
  const text = joinBundle({ dir });
  // As injected: guard prefix, bundle, AI flag and profile call; the trailing comment of a module
  // must not swallow what follows.
  const ctx = runJoined('if(!window.__ZORVEL_FILL__){' + text + '}window.__zorvelAiOn=false;window.ok=1;', { ran: [] });
  assert.deepEqual(ctx.ran, ['core', 'exec', 'entry']);
  assert.equal(ctx.ok, 1);
  assert.equal(ctx.__zorvelAiOn, false);
  assert.deepEqual(runJoined(joinBundle({ dir, modules: ['fill-entry', 'fill-core'] }), { ran: [] }).ran, ['core', 'entry']);
});

test('two modules without semicolons do not run into each other', () => {
  const dir = tempBundle({ 'fill-core': ['window.a = 1', ''], 'fill-ai': ['window.b = 2', ''] });
  const ctx = runJoined(joinBundle({ dir }));
  assert.deepEqual([ctx.a, ctx.b], [1, 2]);
});

test('a part that would continue the statement of the part before it is refused', () => {
  // Without a semicolon, "window.a = 1" and a next part "(f)()" would join into the call 1(f)().
  for (const start of ['(function () {})();', '[1, 2].forEach(String);', '`text`;']) {
    const dir = tempBundle({ 'fill-core': ['window.a = 1', '// a comment first\n\n' + start, ''] });
    assert.throws(() => joinBundle({ dir }), (err) => err instanceof SyntaxError && /fill-core\/part1\.js/.test(err.message), start);
  }
});

test('a module is its parts in one function: the head comment above it, strict mode and guard inside', () => {
  const dir = tempBundle({
    'fill-core': [
      '// fill-core: the header comment.\n//\n// Second paragraph.\n\'use strict\';\nexport function skipModule() { return !!window.__seen; }\n',
      '\n\nfunction twice(x) {\n  return 2 * x;\n}\n\n\n',
      'var strict = (function () { return this === undefined; })();\n',
      'window.__seen = { twice: twice(21), strict: strict };\n',
    ],
  });
  const text = joinBundle({ dir });
  assert.equal(text, "// fill-core: the header comment.\n//\n// Second paragraph.\n(function () {\n  'use strict';\n" +
    '  function skipModule() { return !!window.__seen; }\n\n  if (skipModule()) return;\n\n  function twice(x) {\n    return 2 * x;\n  }\n\n' +
    '  var strict = (function () { return this === undefined; })();\n\n  window.__seen = { twice: twice(21), strict: strict };\n})();\n;\n');
  // The parts share the module's scope, and nothing of it leaks onto the page.
  const ctx = runJoined(text);
  assert.deepEqual({ ...ctx.__seen }, { twice: 42, strict: true });
  assert.equal(ctx.twice, undefined);
  // The guard in the head stops a second run.
  const again = runJoined(text + text.replace('twice(21)', 'twice(1)'));
  assert.equal(again.__seen.twice, 42);
});

test('no part holds a top-level return, the head neither: the guard is the wrapper\'s', () => {
  for (const [head, part] of [['if (window.__seen) return;\n', 'var a = 1;\n'], ['', 'if (window.x) return;\nvar a = 1;\n']]) {
    const dir = tempBundle({ 'fill-core': [head, part, ''] });
    assert.throws(() => joinBundle({ dir }), (err) => err instanceof SyntaxError && /fill-core\/(head|part1)\.js/.test(err.stack), head || part);
  }
  // A return inside a function of a part is the function's own.
  const fine = tempBundle({ 'fill-core': ['', 'function f() {\n  return 1;\n}\nwindow.f = f;\n', ''] });
  assert.doesNotThrow(() => joinBundle({ dir: fine }));
});

test('a part with a syntax error fails the join and is named with its line', () => {
  const dir = tempBundle({ 'fill-exec': ['', 'var fine = 1;\nvar = 2;', ''] });
  assert.throws(() => joinBundle({ dir }),
    (err) => err instanceof SyntaxError && /fill-exec\/part1\.js:2/.test(err.stack));
  // Strict mode holds for every part on its own: an octal literal is refused in a middle part.
  const octal = tempBundle({ 'fill-core': ['', 'var n = 010;', ''] });
  assert.throws(() => joinBundle({ dir: octal }), (err) => err instanceof SyntaxError && /part1\.js/.test(err.stack));
});

test('a name declared twice among the parts of a module is refused, naming both parts', () => {
  // One scope for all parts: a later declaration would silently replace an earlier one (a shared
  // helper and a module's own of the same name). Each row: the two declarations.
  const rows = [
    ['function txt(v) { return String(v); }', 'function txt(v) { return v; }'],
    ['var MARK = {};', 'async function MARK() {}'],
    ['const LIMIT = 1;', 'var LIMIT = 2;'],
  ];
  for (const [a, b] of rows) {
    const dir = tempBundle({ 'fill-exec': ['', a, 'function inner() {\n  var ok = 1;\n}', b, ''] });
    assert.throws(() => joinBundle({ dir }), (err) => /fill-exec\/part3\.js: \w+ is declared already in .*fill-exec\/part1\.js/.test(err.message), a);
  }
  // Names inside a function are its own, not the module's.
  const fine = tempBundle({ 'fill-exec': ['', 'function a() {\n  var x = 1;\n}', 'function b() {\n  var x = 2;\n}', ''] });
  assert.doesNotThrow(() => joinBundle({ dir: fine }));
});

test('the manifest names known modules, each from a head.js to a publish.js', () => {
  assert.throws(() => joinBundle({ dir: tempBundle({ 'fill-nothing': ['', ''] }) }), /no such module: fill-nothing/);
  // The guard must come first and the publication last: a module could publish before its guard
  // otherwise. A list that is no list of files is refused too.
  const dir = tempBundle({ 'fill-core': ['', ''] });
  const manifest = JSON.parse(fs.readFileSync(path.join(dir, 'manifest.json'), 'utf8'));
  for (const parts of [['fill-core/publish.js', 'fill-core/head.js'], ['fill-core/head.js'], [], 'fill-core/head.js']) {
    fs.writeFileSync(path.join(dir, 'manifest.json'), JSON.stringify({ ...manifest, 'fill-core': parts }));
    assert.throws(() => joinBundle({ dir }), /fill-core must/, JSON.stringify(parts));
  }
});

test('every script under web/fill is a part the manifest lists, or the page-world script', () => {
  const root = path.resolve('web/fill');
  const listed = partFiles(root).map((f) => path.relative(root, f));
  const onDisk = fs.readdirSync(root, { recursive: true }).filter((f) => f.endsWith('.js')).sort();
  assert.deepEqual(onDisk.filter((f) => !listed.includes(f)), ['fill-page-world.js']);
  assert.deepEqual(listed.filter((f) => !onDisk.includes(f)), []);
  // Each module of the repository has its head and its publication.
  assert.deepEqual(presentModules(root).map((m) => m.name), MODULES);
});

// What each module publishes in the shipped bundle: the members the other modules, the page entry
// and the client use, and nothing else.
const PUBLISHED = {
  __zorvelCore: ['isSubmitLike', 'isFreeTextQuestion', 'classifyField', 'resolveRef', 'present', 'leafKey',
    'customEntries', 'customNorm', 'customMatch', 'deriveProfile', 'synNorm', 'synSameGroup', 'canon', 'hintMatch',
    'SECTIONS', 'VALUE_HINTS', 'SYN_GROUPS', 'CUSTOM_SYN', 'NATIVE', 'isDropdownLike', 'matchOption', 'formatDate',
    'dateNumEquiv', 'matchDateOption', 'isDateValue', 'validateAction', 'readBackMatches', 'formatCheck',
    'buildPlan', 'planField', 'hardRuleConflict', 'uninformative', 'annotateFields', 'canonRef', 'countSegments', 'orderedItem',
    'dedupeSameSection', 'onePersonPerKey', 'reviewSummary', 'COLORS', 'FIXED_KEYS'],
  __zorvelAI: ['ENUMS', 'FORMATS', 'profileSchema', 'profileValues', 'redactor', 'buildOutline', 'outlineFingerprint',
    'fingerprint', 'validatePlan', 'acceptPlan', 'itemsById', 'extendItems', 'mergePlan'],
  __zorvelAgent: ['parseQuantity', 'parseBucket', 'pickBucket', 'splitMulti', 'dateParts', 'optionMatches', 'planField',
    'allowedTypeTexts', 'guardAction', 'isIdentityTask', 'maskPII', 'prefixOther', 'buildStepRequest',
    'parseStepResponse', 'makeHybridDecide', 'snapshotVisible', 'watchAdded', 'findCandidates', 'observe',
    'makeRuleDecide', 'runField'],
  __zorvelExec: ['scan', 'run', 'fillPage', 'requestPlan', 'selftest', 'find', 'describe', 'renderReview', '_notice',
    '_date', '_modal'],
  '__zorvelExec._date': ['datePartsOf', 'datePanels', 'panelCells', 'panelView', 'panelHeads', 'pickUnit', 'panelPick',
    'findDatePager', 'dateNumEquiv'],
  '__zorvelExec._modal': ['dialogRoot', 'modalSaveButton', 'presentBoxes', 'iconAddCount'],
  __zorvelAttachFill: ['run', 'scanSlots', 'classifySlot', 'fitCheck', 'parseSizeHint', 'acceptFits', 'acceptIsImage',
    'pickDefault', 'fmtSize', 'fetchFile', 'inject', 'confirmUI', 'appendReview'],
};
// Page callbacks defined for the native side.
const CALLBACKS = ['__zorvelNativeDone', '__zorvelAiDone', '__zorvelAttachMeta', '__zorvelAttachData'];

function published(test) {
  const text = joinBundle({ test, modules: ['fill-core', 'fill-ai', 'fill-agent', 'fill-exec', 'fill-attach'] });
  const w = runJoined(text, { URL, URLSearchParams, setTimeout, clearTimeout });
  const keys = (at) => Object.keys(at.split('.').reduce((o, k) => o[k], w)).sort();
  return { w, keys };
}

test('the shipped bundle publishes what the modules promise and nothing else; the test build adds the reach-ins', () => {
  const shipped = published(false);
  for (const [at, want] of Object.entries(PUBLISHED)) assert.deepEqual(shipped.keys(at), [...want].sort(), at);
  for (const name of CALLBACKS) assert.equal(typeof shipped.w[name], 'function', name);
  // The shipped bundle's text holds no part of the test build.
  assert.doesNotMatch(joinBundle(), /Reach-ins for the bundle's tests|_runner|_rules|_dom\b/);
  // The test build keeps every shipped member and adds the internals the tests read.
  const test = published(true);
  for (const [at, want] of Object.entries(PUBLISHED)) {
    const got = test.keys(at);
    assert.deepEqual(want.filter((k) => !got.includes(k)), [], at);
  }
  for (const [at, member] of [['__zorvelExec', '_runner'], ['__zorvelExec', 'agentRoot'], ['__zorvelExec._date', 'clearPick'],
    ['__zorvelCore', 'hardRuleHit'], ['__zorvelAI', 'leakCheck'], ['__zorvelAgent', 'inLoginBox'], ['__zorvelAttachFill', 'getMeta']]) {
    assert.ok(test.keys(at).includes(member), `${at}.${member}`);
  }
});

// The stand-ins of the bridges are the test build's: a shipped bundle that named them would take a
// page element of that name (every world sees the page's named elements on window) for one.
test('the bridges\' test stand-ins are named only in the test build', () => {
  const HOOKS = ['__zorvelAiStub', '__zorvelNativeStub', '__zorvelAttachStub', '__zorvelAttachAutoConfirm', '__zorvelAgentDebug', '__zorvelAgentTrace'];
  const shipped = joinBundle(), test = joinBundle({ test: true });
  assert.deepEqual(HOOKS.filter((h) => shipped.includes(h)), []);
  assert.deepEqual(HOOKS.filter((h) => !test.includes(h)), []);
});

test('the command writes the test build on --test and refuses an unknown option', async () => {
  const { spawnSync } = await import('node:child_process');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-join-'));
  const run = (...args) => spawnSync(process.execPath, [path.resolve('web/fill/join.mjs'), ...args], { encoding: 'utf8' });
  assert.equal(run(path.join(dir, 'test.js'), '--test').status, 0);
  assert.equal(fs.readFileSync(path.join(dir, 'test.js'), 'utf8'), joinBundle({ test: true }));
  const bad = run(path.join(dir, 'x.js'), '--tset');
  assert.equal(bad.status, 2);
  assert.match(bad.stderr, /usage/);
  assert.equal(fs.existsSync(path.join(dir, 'x.js')), false);
});

test('the command writes the joined bundle of the repository', async () => {
  const { execFileSync } = await import('node:child_process');
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-join-')), 'sub', 'bundle.js');
  execFileSync(process.execPath, [path.resolve('web/fill/join.mjs'), out]);
  assert.equal(fs.readFileSync(out, 'utf8'), joinBundle());
  assert.ok(MODULES.indexOf('fill-exec') > MODULES.indexOf('fill-core'));
});

// Parts at named paths: { 'fill-core': { 'core/head.js': text, ... } } and, optionally, test-build
// parts; the manifest lists them in the order given.
function partsAt(modules, testParts = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-imports-'));
  const manifest = {};
  const write = (rel, text) => {
    fs.mkdirSync(path.dirname(path.join(dir, rel)), { recursive: true });
    fs.writeFileSync(path.join(dir, rel), text);
  };
  for (const [name, parts] of Object.entries(modules)) {
    manifest[name] = Object.keys(parts);
    for (const [rel, text] of Object.entries(parts)) write(rel, text);
  }
  for (const [rel, text] of Object.entries(testParts)) write(rel, text);
  fs.writeFileSync(path.join(dir, 'manifest.json'), JSON.stringify(manifest));
  const reach = Object.keys(testParts);
  if (reach.length) fs.writeFileSync(path.join(dir, 'test-reach.json'), JSON.stringify({ 'fill-core': reach }));
  return dir;
}

const FLOOR_TABLE = [['low', ['x/low.js']], ['high', ['x/']]];
const HEAD = "'use strict';\n";

test('the import lines are checked as a linker checks them: each fault refused with what to do', () => {
  const low = 'export function lo() { return 1; }\n';
  const cases = [
    { why: 'sound: a part imports down a floor what the part below exports',
      parts: { 'x/low.js': low, 'x/high.js': "import { lo } from './low.js';\nexport function hi() { return lo(); }\n", 'x/publish.js': "import { hi } from './high.js';\nwindow.hi = hi;\n" },
      faults: [] },
    { why: 'a name that the imported part does not export',
      parts: { 'x/low.js': low, 'x/high.js': "import { lo, nope } from './low.js';\nwindow.a = [lo, nope];\n" },
      faults: [/x\/high\.js: import from '\.\/low\.js': x\/low\.js exports no nope; export it there/] },
    { why: 'a part the module does not list (it lies beside the others, unlisted)',
      extra: { 'x/stray.js': 'export function st() {}\n' },
      parts: { 'x/low.js': low, 'x/high.js': "import { lo } from './low.js';\nimport { st } from './stray.js';\nwindow.a = [lo, st];\n" },
      faults: [/x\/high\.js: import from '\.\/stray\.js': x\/stray\.js is not a part of every module that holds x\/high\.js; list it in manifest\.json/] },
    { why: 'an export that no part imports',
      parts: { 'x/low.js': low + 'export var unused = 2;\n', 'x/high.js': "import { lo } from './low.js';\nwindow.a = lo;\n" },
      faults: [/x\/low\.js: exports unused, which no part imports; drop the export/] },
    { why: 'an import that runs up a floor',
      parts: { 'x/low.js': "import { hi } from './high.js';\nexport function lo() { return hi(); }\n", 'x/high.js': "import { lo } from './low.js';\nexport function hi() { return 2; }\nwindow.a = lo;\n" },
      faults: [/x\/low\.js: import from '\.\/high\.js': runs up from the floor "low" to "high"; move what it uses down/,
        /x\/low\.js: import from a circle x\/high\.js -> x\/low\.js -> x\/high\.js/] },
    { why: 'a circle of imports on one floor, however far round',
      parts: { 'x/a.js': "import { c } from './c.js';\nexport function a() { return c(); }\n", 'x/b.js': "import { a } from './a.js';\nexport function b() { return a(); }\n",
        'x/c.js': "import { b } from './b.js';\nexport function c() { return 1; }\nwindow.b = b;\n" },
      faults: [/x\/b\.js: import from a circle x\/a\.js -> x\/c\.js -> x\/b\.js -> x\/a\.js; move the helper/] },
  ];
  for (const c of cases) {
    const dir = partsAt({ 'fill-core': Object.assign({ 'x/head.js': HEAD }, c.parts, { 'x/publish.js': c.parts['x/publish.js'] || 'void 0;\n' }) }, c.extra);
    if (c.extra) fs.writeFileSync(path.join(dir, 'test-reach.json'), '{}');
    const faults = importFaults(dir, FLOOR_TABLE);
    assert.equal(faults.length, c.faults.length, c.why + ': ' + faults.join(' | '));
    c.faults.forEach((re, i) => assert.match(faults[i], re, c.why));
  }
});

test('a part that assigns to a name it imports is refused; reads, members and look-alikes in text are not', () => {
  const low = 'export var seq = 0;\nexport function bump() { return ++seq; }\n';
  const rows = [
    ['seq = 1;', true], ['++seq;', true], ['seq++;', true], ['seq += 2;', true], ['if (x) seq ??= 3;', true],
    ['o.seq = 1;', false], ['var n = seq === 1 ? seq : bump();', false], ["// seq = 1\nvar t = 'seq = 1';", false],
    ['var f = (seq) => seq;', false], ['var o = { seq: 1 };', false], ['var n = o. seq++;', false],
  ];
  for (const [code, refused] of rows) {
    const dir = partsAt({ 'fill-core': { 'x/head.js': HEAD, 'x/low.js': low,
      'x/high.js': "import { bump, seq } from './low.js';\n\nvar x = 1, o = {};\n" + code + '\nwindow.a = [bump, seq, x, o];\n', 'x/publish.js': 'void 0;\n' } });
    const faults = importFaults(dir, FLOOR_TABLE);
    if (refused) assert.deepEqual(faults, ['x/high.js:4: assigns to seq, which it imports; write it through a function of the part that declares it'], code);
    else assert.deepEqual(faults, [], code);
  }
});

test('the join refuses unsound import lines, and strips sound ones to the parts as they were', () => {
  const bad = partsAt({ 'fill-core': { 'core/head.js': HEAD, 'core/a.js': "import { gone } from './b.js';\nwindow.a = gone;\n", 'core/b.js': 'var x = 1;\n', 'core/publish.js': 'void 0;\n' } });
  assert.throws(() => joinBundle({ dir: bad }), /core\/b\.js exports no gone/);
  const good = partsAt({ 'fill-core': {
    'core/head.js': HEAD,
    'core/a.js': 'export function twice(x) {\n  return 2 * x;\n}\nexport var K = 3, L = 4;\n',
    'core/publish.js': "import {\n  K, L,\n  twice,\n} from './a.js';\n\nwindow.out = twice(K) + L;\n",
  } });
  const ctx = runJoined(joinBundle({ dir: good }));
  assert.equal(ctx.out, 10);
  assert.doesNotMatch(joinBundle({ dir: good }), /import|export/);
  assert.equal(stripModuleSyntax("import { a } from './a.js';\n\nexport const b = a; // export stays in a comment\n"), '\nconst b = a; // export stays in a comment\n');
  // A test-build part may reach into anything; its own names are no exports to account for.
  const reach = partsAt({ 'fill-core': { 'x/head.js': HEAD, 'x/low.js': 'export function lo() {}\n', 'x/publish.js': 'void 0;\n' } },
    { 'test-reach/core.js': "import { lo } from '../x/low.js';\nexport var seen = lo;\n" });
  assert.deepEqual(importFaults(reach, FLOOR_TABLE), []);
});

test('the repository\'s parts have sound import lines', () => {
  assert.deepEqual(importFaults(), []);
});

test('fill-exec\'s folders are its floors: one floor per folder, and no arrow between folders runs back', () => {
  const dir = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../web/fill');
  const parts = readManifest(dir)['fill-exec'].filter((rel) => !/(?:^|\/)(?:head|publish)\.js$/.test(rel));
  const floors = new Map(); // folder -> the floors its parts stand on
  const arrows = new Set();
  for (const rel of parts) {
    const folder = path.posix.dirname(rel);
    floors.set(folder, (floors.get(folder) || new Set()).add(floorOf(rel)));
    for (const { from } of splitImports(fs.readFileSync(path.join(dir, rel), 'utf8')).imports) {
      const to = path.posix.dirname(path.posix.normalize(path.posix.join(folder, from)));
      if (to !== folder && to.startsWith('exec')) arrows.add(folder + ' ' + to);
    }
  }
  for (const [folder, on] of floors) assert.equal(on.size, 1, `${folder} holds parts of ${on.size} floors`);
  for (const arrow of arrows) assert.ok(!arrows.has(arrow.split(' ').reverse().join(' ')), `both ways: ${arrow}`);
});

test('fill-exec does nothing without fill-core', () => {
  const w = loadFillModule('fill-exec');
  assert.equal(w.__zorvelExec, undefined);
});

test('fill-exec keeps the executor an earlier run published', () => {
  const earlier = { scan() {} };
  const w = loadFillModule('fill-exec', { __zorvelCore: {}, __zorvelExec: earlier });
  assert.equal(w.__zorvelExec, earlier);
  const fresh = loadFillModule(['fill-exec', 'fill-exec'], { __zorvelCore: {} });
  assert.equal(typeof fresh.__zorvelExec.scan, 'function');
});
