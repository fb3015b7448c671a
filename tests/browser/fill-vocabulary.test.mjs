// The classifier's vocabulary in real Chromium: labels of the same meaning in other words (synonyms
// and common compounds) name the same profile key, and every label of the corpora we have is read
// through the page scan and the classifier, with what stays unknown written out as a report.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser, newPage, REPO_ROOT } from '../support/chromium.mjs';
import { injectionScript } from './support/fill-page.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Classifies descriptors with the bundle's classifier on a blank page: [label, section, placeholder]
// rows in, refs out (null for an unknown label).
async function classifyAll(rows) {
  const t = await newPage(browser, { pages: { '/blank.html': '<!doctype html><meta charset="utf-8"><body>' }, path: '/blank.html' });
  try {
    await t.page.addScriptTag({ content: injectionScript({}) });
    return await t.page.evaluate((rs) => rs.map(([label, section, placeholder]) =>
      window.__zorvelCore.classifyField({ id: 'f', kind: 'text', label, section: section || '', placeholder: placeholder || '' }).ref), rows);
  } finally {
    await t.close();
  }
}

describe('labels of one meaning name one key', () => {
  // [label, section, the ref it must name]: synonyms and compounds a form uses for a profile key.
  const cases = [
    ['电话', '基本信息', 'phone'],
    ['现住址', '基本信息', 'address'],
    ['现居住地址', '', 'address'],
    ['工作地点', '求职意向', 'expected_city'],
    ['期望地点', '', 'expected_city'],
    ['婚姻状态', '', 'marital'],
    ['婚姻', '', 'marital'],
    ['政治身份', '', 'political'],
    ['手机号码（必填）', '', 'phone'],
    ['Email地址', '', 'email'],
    ['出生年月日', '', 'birth'],
    ['所学专业', '', 'major'],
    ['就读院校', '', 'school'],
    ['学院', '', 'college'],
    ['院系', '', 'college'],
    ['所在院系', '教育经历', 'education[0].college'],
    ['院系', '教育经历', 'education[0].college'],
    ['年级排名', '教育经历', 'education[0].rank_pct'],
    ['实习单位', '实习经历', 'internships[0].company'],
    ['实习岗位', '实习经历', 'internships[0].role'],
    // Words that must keep naming nothing of the applicant's.
    ['紧急联系人电话', '', 'emergency[0].phone'],
    ['学院地址', '', null],
    ['单位电话', '', null],
  ];
  test('each label names its key', async () => {
    const got = await classifyAll(cases.map(([l, s]) => [l, s]));
    assert.deepEqual(cases.map(([l, s], i) => [l, s, got[i]]), cases);
  });
});

// ---- The corpora's labels ----------------------------------------------------------------------
// Every page of ../shared/corpus/<set>/pages is scanned with the bundle; the fields whose label the
// classifier knows nothing of (no ref, not a free-text question, not hidden) are listed in
// $TMPDIR/unknown-labels.txt (tests/browser/fixtures/reach/unknown-labels.txt keeps a copy, for
// reading which words the vocabulary lacks). No count is asserted: a page may ask what no profile holds.
const CORPUS_ROOT = path.resolve(REPO_ROOT, '..', 'shared', 'corpus');
const corpusPages = () => {
  if (!fs.existsSync(CORPUS_ROOT)) return [];
  return fs.readdirSync(CORPUS_ROOT).sort().flatMap((set) => {
    const dir = path.join(CORPUS_ROOT, set, 'pages');
    if (!fs.existsSync(dir)) return [];
    return fs.readdirSync(dir).filter((p) => fs.existsSync(path.join(dir, p, 'index.html'))).sort().map((p) => [set, p]);
  });
};

// A corpus page loads its libraries from the set's own node_modules: the set is served from a view
// of symbolic links, its folders beside the checkout's node_modules (or $CORPUS_NODE_MODULES, a
// folder holding all of the set's packages). A page whose libraries are missing is named in the
// report as not loaded.
function corpusView(set) {
  const view = fs.mkdtempSync(path.join(process.env.TMPDIR || os.tmpdir(), `corpus-${set}-`));
  for (const name of fs.readdirSync(path.join(CORPUS_ROOT, set))) fs.symlinkSync(path.join(CORPUS_ROOT, set, name), path.join(view, name));
  fs.symlinkSync(process.env.CORPUS_NODE_MODULES || path.join(REPO_ROOT, 'node_modules'), path.join(view, 'node_modules'));
  return view;
}

test('the corpora\'s labels through the classifier (report of the unknown ones)', { skip: !corpusPages().length && 'no corpora beside the checkout' }, async (tt) => {
  const lines = [], views = {};
  for (const [set, p] of corpusPages()) {
    views[set] = views[set] || corpusView(set);
    const t = await newPage(browser, { dir: views[set], path: `/pages/${p}/index.html`, loadTimeout: 120000 });
    try {
      // The corpus marks its rendered blocks with data-qa: their presence is the page's readiness.
      const ready = await t.page.waitForSelector('[data-qa]', { timeout: 60000 }).then(() => true, () => false);
      if (!ready) { lines.push(`# ${set}/${p}: not loaded (no [data-qa] block within 60 s; its libraries may be missing)`); continue; }
      await t.page.addScriptTag({ content: injectionScript({}) });
      const unknown = await t.page.evaluate(() => {
        const core = window.__zorvelCore;
        const scan = window.__zorvelExec.scan();
        return scan.fields.map((f) => [f, core.classifyField(f)])
          .filter(([f, c]) => !c.ref && !c.freeText && c.scope !== 'hidden' && !f.hidden)
          .map(([f]) => [f.section || '', f.label || '', f.placeholder || '', f.kind || '']);
      });
      assert.ok(Array.isArray(unknown));
      for (const [section, label, placeholder, kind] of unknown) {
        lines.push([set + '/' + p, section, label, placeholder, kind].join('\t'));
      }
    } finally {
      await t.close();
    }
  }
  for (const v of Object.values(views)) fs.rmSync(v, { recursive: true, force: true });
  const out = path.join(process.env.TMPDIR || os.tmpdir(), 'unknown-labels.txt');
  fs.writeFileSync(out, '# page\tsection\tlabel\tplaceholder\tkind\n' + lines.join('\n') + '\n');
  tt.diagnostic(`${lines.length} fields with an unknown label, listed in ${out}`);
});
