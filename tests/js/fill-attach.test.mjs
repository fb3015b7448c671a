// fill-attach's pure rules (slot kinds, accept and size parsing, fit checks, default choice, size
// texts) and its bridge side (hook addresses, the library list, chunked read-out into a File), in a
// fresh vm context per case with a minimal document that records the hook frames.
import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { loadFillModule } from './support/load.mjs';
import { moduleText } from '../../web/fill/join.mjs';

const MODULE = 'fill-attach';

// Just enough of a document for the hook frames: every frame's address is recorded in `hooks`.
function fakeDocument() {
  const hooks = [];
  function element(tag) {
    const el = {
      tagName: tag.toUpperCase(), style: {}, attrs: {}, children: [], parentNode: null,
      setAttribute(k, v) { this.attrs[k] = String(v); },
      appendChild(c) { c.parentNode = this; this.children.push(c); if (c.tagName === 'IFRAME') hooks.push(c.src); return c; },
      removeChild(c) { this.children = this.children.filter((x) => x !== c); c.parentNode = null; },
      attachShadow(opts) { this.shadowMode = opts.mode; return element('#shadow'); },
    };
    return el;
  }
  const documentElement = element('html');
  const listeners = [];
  const addEventListener = (type, fn, capture) => listeners.push({ type, fn, capture });
  return { hooks, listeners, document: { documentElement, body: null, createElement: element, addEventListener } };
}

function load(extra = {}) {
  const { hooks, listeners, document } = fakeDocument();
  const w = loadFillModule(MODULE, {
    document, atob, File, Uint8Array, location: { href: 'https://jobs.example.com/apply' },
    // Looked up at call time, so that node:test's mocked timers take effect.
    setTimeout: (...a) => setTimeout(...a),
    clearTimeout: (...a) => clearTimeout(...a),
    ...extra,
  });
  // The browser's report of a blocked frame, as the document's listeners receive it.
  const violation = (blockedURI, isTrusted = true) => {
    for (const l of listeners) if (l.type === 'securitypolicyviolation') l.fn({ isTrusted, blockedURI });
  };
  return { w, A: w.__zorvelAttachFill, hooks, document, violation };
}

function hookParams(src) {
  const [pathQuery, fragment = null] = src.split('#');
  const [p, q] = pathQuery.split('?');
  return { path: p, params: [...new URLSearchParams(q)], fragment };
}

const b64 = (s) => Buffer.from(s, 'utf8').toString('base64');
async function bytes(file) { return Buffer.from(await file.arrayBuffer()).toString('utf8'); }

test('slot kinds from label and accept', () => {
  const { A } = load();
  const cases = [
    ['', 'image/*', null],
    ['上传证件照', '', 'photo'],
    ['一寸免冠照片', '', 'photo'],
    ['个人照片', '.pdf', 'photo'],
    ['生活照', 'image/*', 'life'],
    ['近照（全身）', '', 'life'],
    ['资格证书', '', 'cert'],
    ['成绩单扫描件', '', 'cert'],
    ['上传简历', '', 'resume'],
    ['Upload CV', '', 'resume'],
    ['Your Resume (PDF)', '', 'resume'],
    ['cvs and letters', '', null],
    ['上传照片', 'image/*', 'photo'],
    ['上传照片', '.jpg, .png', 'photo'],
    ['上传照片', '.pdf', null],
    ['上传照片', '', null],
    ['其他材料', '', null],
    // The first rule that holds decides: a photo of a certificate is a photo slot.
    ['证书照片/头像', '', 'photo'],
  ];
  for (const [label, accept, kind] of cases) assert.equal(A.classifySlot(label, accept), kind, `${label} / ${accept}`);
});

test('accept lists: image accept and item fit', () => {
  const { A } = load();
  for (const [accept, image] of [['', false], [' , ', false], ['image/*', true], ['.PDF,.JPG', true],
    ['image/png', true], ['application/pdf', false], ['.webp', true], ['jpg', false]]) {
    assert.equal(A.acceptIsImage(accept), image, accept);
  }
  const cv = { name: 'cv.PDF', mime: 'application/pdf' };
  const png = { name: 'me.png', mime: 'image/png' };
  const cases = [
    [cv, '', true],
    [cv, '.pdf', true],
    [cv, ' .Doc , .PDF ', true],
    [cv, '.doc', false],
    [cv, 'application/pdf', true],
    [cv, 'application/*', true],
    [cv, 'image/*', false],
    [cv, 'pdf', true],
    [png, 'image/*', true],
    [png, 'image/jpeg', false],
    [png, '.jpg,.jpeg', false],
    [{ name: 'scan.pdf.png', mime: 'image/png' }, '.pdf', false],
  ];
  for (const [item, accept, fits] of cases) assert.equal(A.acceptFits(item, accept), fits, `${item.name} / ${accept}`);
});

test('size hints', () => {
  const { A } = load();
  const cases = [
    ['大小不超过500KB', { bytes: 512000, text: '500KB' }],
    ['不超过 2 M', { bytes: 2097152, text: '2MB' }],
    ['文件最大1.5mb，格式PDF', { bytes: 1572864, text: '1.5MB' }],
    ['≤ 0.5 m', { bytes: 524288, text: '0.5MB' }],
    ['小于 300k', { bytes: 307200, text: '300KB' }],
    ['上限 2.50 MB', { bytes: 2621440, text: '2.5MB' }],
    // A keyword without a number is passed over for a later one.
    ['最大尺寸 300x300，大小不超过 1M', { bytes: 1048576, text: '1MB' }],
    ['500KB以内', null],
    ['不超过 500', null],
    ['不超过五兆', null],
    ['', null],
  ];
  for (const [text, want] of cases) assert.deepEqual(JSON.parse(JSON.stringify(A.parseSizeHint(text))), want, text);
});

test('fit checks: format first, then the page limit', () => {
  const { A } = load();
  const limit = A.parseSizeHint('大小不超过500KB');
  const photo = { id: 'p', name: 'photo.jpg', mime: 'image/jpeg', size: 600 * 1024 };
  const cases = [
    [photo, { accept: 'image/*', limit }, { ok: false, reason: '超过页面上限500KB' }],
    [photo, { accept: '.pdf', limit }, { ok: false, reason: '格式不符合页面要求' }],
    [photo, { accept: '   ', limit: null }, { ok: true, reason: '' }],
    [{ ...photo, size: 512000 }, { accept: '', limit }, { ok: true, reason: '' }],
    [{ ...photo, size: 512001 }, { accept: '', limit }, { ok: false, reason: '超过页面上限500KB' }],
  ];
  for (const [item, slot, want] of cases) assert.deepEqual({ ...A.fitCheck(item, slot) }, want, JSON.stringify(slot));
});

test('default choice by page language, else the newest', () => {
  const { A } = load();
  const zh = { id: 'a', note: '中文版' };
  const en = { id: 'b', note: 'Resume EN' };
  const english = { id: 'c', note: '英文简历' };
  const plain = { id: 'd', note: '' };
  const newest = { id: 'e', note: 'latest' };
  const cases = [
    [[plain, en, zh, newest], 'en', 'b'],
    [[plain, english, en], 'en', 'c'],
    [[plain, en, zh, newest], 'zh', 'a'],
    [[plain, en, newest], 'zh', 'e'],
    // "en" counts only as a word of its own.
    [[plain, zh, { id: 'f', note: 'enclosed' }], 'en', 'f'],
    [[{ id: 'g', note: 'open' }, plain], 'en', 'd'],
    [[], 'zh', undefined],
  ];
  for (const [list, lang, want] of cases) assert.equal(A.pickDefault(list, lang)?.id, want, `${lang} ${list.map((x) => x.id)}`);
});

test('size texts', () => {
  const { A } = load();
  const cases = [[0, '0B'], [1023, '1023B'], [1024, '1.0KB'], [1536, '1.5KB'], [10239, '10.0KB'],
    [10240, '10KB'], [512000, '500KB'], [1048575, '1024KB'], [1048576, '1.0MB'], [1101005, '1.1MB'],
    [20 * 1048576, '20.0MB']];
  for (const [n, want] of cases) assert.equal(A.fmtSize(n), want, String(n));
});

test('hook frames: action first, the hook token in the fragment only, inside a closed shadow root', async () => {
  const { w, A, hooks, document } = load({ __zorvelHookToken: 'f00dfeed' });
  A.fetchFile('id&1=2').catch(() => {});
  assert.equal(hooks.length, 1);
  const h = hookParams(hooks[0]);
  assert.equal(h.path, '/__desktop_hook__');
  assert.deepEqual(h.params, [['action', 'attach-get'], ['id', 'id&1=2'], ['req', 'att1']]);
  assert.equal(h.fragment, 'zt=f00dfeed');
  assert.ok(!hooks[0].split('#')[0].includes('f00dfeed'));
  const host = document.documentElement.children[0];
  assert.equal(host.shadowMode, 'closed');
  assert.equal(host.attrs['data-zorvel-ui'], '1');
  w.__zorvelAttachData({ req: 'att1', ok: false, msg: 'x' });
});

test('chunked read-out', async (t) => {
  await t.test('chunks in any order give the bytes in seq order, with name and type from the messages', async () => {
    const { w, A } = load();
    const p = A.fetchFile('r1');
    w.__zorvelAttachData({ req: 'att1', seq: 2, b64: b64('CC'), last: false, name: 'cv.pdf', mime: 'application/pdf' });
    w.__zorvelAttachData({ req: 'att1', seq: 0, b64: b64('AAA'), last: false, name: '', mime: '' });
    w.__zorvelAttachData({ req: 'att1', seq: 1, b64: b64('B'), last: true, name: 'cv.pdf', mime: 'application/pdf' });
    const f = await p;
    assert.equal(f.name, 'cv.pdf');
    assert.equal(f.type, 'application/pdf');
    assert.equal(await bytes(f), 'AAABCC');
  });

  await t.test('interleaved requests are told apart by their ids; strangers are ignored', async () => {
    const { w, A, hooks } = load();
    const one = A.fetchFile('a');
    const two = A.fetchFile('b');
    assert.deepEqual(hooks.map((s) => hookParams(s).params.find((x) => x[0] === 'req')[1]), ['att1', 'att2']);
    w.__zorvelAttachData({ req: 'att2', seq: 0, b64: b64('two-'), last: false, name: 'b.jpg', mime: 'image/jpeg' });
    w.__zorvelAttachData({ req: 'att1', seq: 0, b64: b64('one-'), last: false, name: 'a.pdf', mime: 'application/pdf' });
    w.__zorvelAttachData({ req: 'att9', seq: 1, b64: b64('evil'), last: true });
    w.__zorvelAttachData({ seq: 1, b64: b64('evil'), last: true });
    w.__zorvelAttachData(null);
    w.__zorvelAttachData({ req: 'att1', seq: 1, b64: b64('end'), last: true, name: 'a.pdf', mime: 'application/pdf' });
    w.__zorvelAttachData({ req: 'att2', seq: 1, b64: b64('end'), last: true, name: 'b.jpg', mime: 'image/jpeg' });
    assert.deepEqual([await bytes(await one), await bytes(await two)], ['one-end', 'two-end']);
    // A finished request takes no more chunks.
    w.__zorvelAttachData({ req: 'att1', seq: 2, b64: b64('late'), last: true });
  });

  await t.test('an empty file, default name and type, binary bytes intact', async () => {
    const { w, A } = load();
    const empty = A.fetchFile('e');
    w.__zorvelAttachData({ req: 'att1', seq: 0, b64: '', last: true });
    const f = await empty;
    assert.deepEqual([f.name, f.type, f.size], ['attachment', 'application/octet-stream', 0]);
    const raw = Buffer.from([0, 255, 128, 10, 13, 0xe4, 0xbd]);
    const bin = A.fetchFile('b');
    w.__zorvelAttachData({ req: 'att2', seq: 0, b64: raw.toString('base64'), last: true, name: 'x.bin' });
    assert.deepEqual(Buffer.from(await (await bin).arrayBuffer()), raw);
  });

  await t.test('native failures and broken base64 fail that one request', async () => {
    const { w, A } = load();
    const denied = A.fetchFile('a');
    const noMsg = A.fetchFile('b');
    const broken = A.fetchFile('c');
    w.__zorvelAttachData({ req: 'att1', ok: false, msg: '标签未激活' });
    w.__zorvelAttachData({ req: 'att2', ok: false });
    w.__zorvelAttachData({ req: 'att3', seq: 0, b64: '%%%not base64', last: true });
    await assert.rejects(denied, /^Error: 标签未激活$/);
    await assert.rejects(noMsg, /^Error: 读取失败$/);
    await assert.rejects(broken);
  });

  await t.test('a missing last chunk fails after 20 s; one that ends in time does not', async () => {
    mock.timers.enable({ apis: ['setTimeout'] });
    try {
      const { w, A } = load();
      const stuck = A.fetchFile('a');
      const quick = A.fetchFile('b');
      let failed = null;
      stuck.catch((e) => { failed = e.message; });
      w.__zorvelAttachData({ req: 'att1', seq: 0, b64: b64('half'), last: false });
      mock.timers.tick(19999);
      await Promise.resolve();
      assert.equal(failed, null);
      w.__zorvelAttachData({ req: 'att2', seq: 0, b64: b64('ok'), last: true });
      mock.timers.tick(1);
      await assert.rejects(stuck, { message: '附件读取超时（20 秒）' });
      assert.equal(await bytes(await quick), 'ok');
      // A chunk after the limit changes nothing.
      w.__zorvelAttachData({ req: 'att1', seq: 1, b64: b64('late'), last: true });
    } finally {
      mock.timers.reset();
    }
  });
});

test('library list: one shared request, the answer or the empty list', async (t) => {
  await t.test('an answer with no request pending is ignored', async () => {
    const { w, A, hooks } = load();
    w.__zorvelAttachMeta([{ id: 'stale' }]);
    const p = A.getMeta();
    assert.equal(hooks.length, 1);
    w.__zorvelAttachMeta([{ id: 'x' }]);
    assert.deepEqual((await p).map((x) => x.id), ['x']);
  });

  await t.test('no answer within 5 s gives the empty list', async () => {
    mock.timers.enable({ apis: ['setTimeout'] });
    try {
      const { A, hooks } = load();
      const p = A.getMeta();
      const q = A.getMeta();
      assert.equal(hooks.length, 1);
      assert.deepEqual(hookParams(hooks[0]).params, [['action', 'attach-meta']]);
      mock.timers.tick(5000);
      assert.deepEqual([...(await p)], []);
      assert.deepEqual([...(await q)], []);
    } finally {
      mock.timers.reset();
    }
  });

  await t.test('the answer resolves every waiting caller; an error object counts as empty', async () => {
    const { w, A, hooks } = load();
    const list = [{ id: 'x', kind: 'resume', mime: 'application/pdf', name: 'cv.pdf', note: '', size: 3 }];
    const p = A.getMeta();
    const q = A.getMeta();
    w.__zorvelAttachMeta(list);
    assert.deepEqual([await p, await q], [list, list]);
    const r = A.getMeta();
    assert.equal(hooks.length, 2);
    w.__zorvelAttachMeta({ error: 'app data dir unavailable' });
    assert.deepEqual([...(await r)], []);
  });

  await t.test('the test replacement hook answers without any hook frame', async () => {
    const { w, A, hooks } = load();
    w.__zorvelAttachStub = { meta: 'not a list', files: { a: { name: 'a.txt', mime: 'text/plain', b64: b64('hi') } } };
    assert.deepEqual([...(await A.getMeta())], []);
    assert.equal(await bytes(await A.fetchFile('a')), 'hi');
    await assert.rejects(A.fetchFile('zz'), /zz/);
    assert.equal(hooks.length, 0);
  });
});

test('a second evaluation in the same page keeps the first module and its pending reads', async () => {
  const { hooks, document } = fakeDocument();
  const w = loadFillModule([MODULE], { document, atob, File, Uint8Array, setTimeout: (...a) => setTimeout(...a), clearTimeout: (...a) => clearTimeout(...a) });
  const first = w.__zorvelAttachFill;
  const read = first.fetchFile('a');
  // The context's own eval runs the module text again in the same page.
  w.eval(moduleText(MODULE, { test: true }));
  assert.equal(w.__zorvelAttachFill, first);
  w.__zorvelAttachData({ req: 'att1', seq: 0, b64: b64('kept'), last: true });
  assert.equal(await bytes(await read), 'kept');
  assert.equal(hooks.length, 1);
});

test('hook frames the page\'s security policy blocked end their requests at once', async (t) => {
  const settled = async (p) => {
    let v = 'pending';
    p.then((x) => { v = x; }, (e) => { v = e.message; });
    for (let i = 0; i < 5; i++) await Promise.resolve();
    return v;
  };
  const HOOK = 'https://jobs.example.com/__desktop_hook__';

  await t.test('the list: only the browser\'s report of its own hook counts', async () => {
    const { w, A, violation } = load();
    const p = A.getMeta();
    const notOurs = [
      [HOOK + '?action=attach-meta', false],                      // made up by a page script
      ['https://jobs.example.com/other?action=attach-meta', true], // another frame of the page
      [HOOK + '?action=ai-plan', true],                            // another module's request
      ['not a url at all', true],
      [undefined, true],
    ];
    for (const [uri, trusted] of notOurs) violation(uri, trusted);
    assert.equal(await settled(p), 'pending');
    violation(HOOK + '?action=attach-meta', true);
    assert.deepEqual([...(await p)], []);
    // A later answer finds nothing pending; the next request is a new one.
    w.__zorvelAttachMeta([{ id: 'late' }]);
    const q = A.getMeta();
    w.__zorvelAttachMeta([{ id: 'x' }]);
    assert.deepEqual((await q).map((x) => x.id), ['x']);
  });

  await t.test('a file request fails with the reason; the others go on', async () => {
    const { w, A, violation } = load();
    const one = A.fetchFile('a');
    const two = A.fetchFile('b');
    violation(HOOK + '?action=attach-get&id=b&req=att2', false);
    violation(HOOK + '?action=attach-get&id=b&req=att9', true);
    assert.equal(await settled(two), 'pending');
    violation('/__desktop_hook__?action=attach-get&id=b&req=att2', true);
    await assert.rejects(two, { message: '页面的安全策略拦截了附件读取' });
    w.__zorvelAttachData({ req: 'att1', seq: 0, b64: b64('one'), last: true });
    assert.equal(await bytes(await one), 'one');
  });
});
