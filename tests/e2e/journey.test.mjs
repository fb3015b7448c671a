// The applicant's journey end to end in the real client under Xvfb, with real X input: a fresh data
// folder; the service page's 投递档案 opens the profile tab, where the profile is typed and saved and
// the AI switch turned off; a PDF résumé and a PNG ID photo go into the library through the service
// page's file choosers; an opening's link opens the employer's element-ui application form in a tab;
// 一键填写 fills it by rules; the attachment cards are confirmed with real clicks and the files reach
// the page byte for byte; the scheduled talks pull reaches the service's import; the window's close
// button ends the client with 0; a second start finds every file of the data folder unchanged.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { SERVICE_PORT, CAREER_PORT } from '../support/ports.mjs';
import { startDisplay, startFixedStandin, ROOT } from './support/client.mjs';
import { countChanged, savePicture } from './support/screen.mjs';
import {
  startJourneyStandins, startJourneyClient, runJourney, journeyFiles, snapshot, secondStart, serviceReports,
  PROFILE, EXPECTED_FORM, UNANSWERED,
} from './support/journey.mjs';

const SHOTS = path.join(ROOT, 'build');
fs.mkdirSync(SHOTS, { recursive: true });

// The form's labels, as the review panel names the fields.
const LABELS = {
  name: '姓名', phone: '手机号码', email: '邮箱', gender: '性别', city: '现居城市', school: '学校', degree: '学历',
  major: '专业', birth: '出生日期', nation: '民族', political: '政治面貌', expected_city: '期望城市', height: '身高',
  period: '在校时间', graduation: '毕业时间',
};
const EMPTY = (v) => v === '' || v === null || (Array.isArray(v) && v.length === 0);
const sha256 = (b) => crypto.createHash('sha256').update(b).digest('hex');
const rowsOf = (panel, key) => panel.rows.filter(([, text]) => text.includes(` · ${LABELS[key]} — `));

let demo;
let display;
let home;

before(async () => {
  demo = await startJourneyStandins({ servicePort: SERVICE_PORT, careerPort: CAREER_PORT, start: startFixedStandin });
  display = await startDisplay({ windowManager: true });
  home = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-journey-'));
});

after(async () => {
  await demo?.close();
  await display?.stop();
  if (home) fs.rmSync(home, { recursive: true, force: true });
});

test('the applicant\'s journey, from a fresh data folder to a second start', async (t) => {
  const dataHome = path.join(home, 'data');
  const dataDir = path.join(dataHome, 'com.zorveljobs.desktop');
  const files = journeyFiles(path.join(home, 'files'));
  const readJson = (name) => JSON.parse(fs.readFileSync(path.join(dataDir, name), 'utf8'));
  const client = startJourneyClient({ display, dataHome });
  t.after(() => client.stop());
  const startedAt = Date.now();

  const checks = {
    strip(f) {
      assert.deepEqual(f.tabs, ['main'], 'the strip shows the service page alone');
      assert.equal(f.files, 0, 'a fresh library is empty');
      assert.equal(f.profile, '', 'no profile yet');
    },
    profile(f) {
      assert.deepEqual(readJson('fill-profile.json'), PROFILE, 'the typed profile is stored as typed');
      assert.deepEqual(readJson('settings.json'), { fill_ai: false });
      assert.equal(f.profileLine, `${PROFILE.name} · ${PROFILE.school} · ${PROFILE.major}`, 'the service page got the saved profile');
    },
    attachments(f) {
      assert.deepEqual(f.uploads, ['resume', 'photo']);
      const index = readJson('attachments/index.json');
      assert.deepEqual(index.map((e) => [e.kind, e.name, e.size, e.sha256]), [
        ['resume', path.basename(files.resume.file), files.resume.bytes.length, sha256(files.resume.bytes)],
        ['photo', path.basename(files.photo.file), files.photo.bytes.length, sha256(files.photo.bytes)],
      ]);
      for (const [e, want] of [[index[0], files.resume.bytes], [index[1], files.photo.bytes]]) {
        const stored = fs.readFileSync(path.join(dataDir, 'attachments', `${e.id}.${e.name.split('.').pop()}`));
        assert.ok(stored.equals(want), `${e.name} stored byte for byte`);
      }
    },
    employer(f) {
      assert.deepEqual(f.tabs, ['main', 'profile', 'web-0'], 'the job link opened an employer tab');
      assert.equal(f.button, '一键填写');
    },
    filled(f) {
      for (const [state, text] of f.panel.rows) t.diagnostic(`  ${state} ${text}`);
      assert.deepEqual(f.clicks, { submit: 0, next: 0 }, 'no submit or next-step control was clicked');
      assert.match(f.panel.headline, /AI 未启用，按规则填写。/, 'the AI switch saved off holds');
      const model = f.model.form;
      // No trusted input on this platform: the native side answers "unsupported-platform", the fill
      // remembers that and goes on by script events; nothing pauses. A field whose script path would
      // have needed trusted input stays empty and is listed with its reason; no field holds a wrong
      // value, and the text fields (script events alone) hold the profile's.
      assert.doesNotMatch(f.panel.headline, /已暂停/);
      for (const key of ['name', 'phone', 'email', 'school', 'major']) assert.deepEqual(model[key], EXPECTED_FORM[key], key);
      for (const [key, want] of Object.entries(EXPECTED_FORM)) {
        const rows = rowsOf(f.panel, key);
        if (EMPTY(model[key])) {
          assert.ok(rows.length && rows.every(([s, text]) => s !== '已填' && /（.+）/.test(text)),
            `${LABELS[key]} left empty and listed with its reason: ${JSON.stringify(rows)}`);
        } else {
          assert.deepEqual(model[key], want, `${LABELS[key]} reads back as the profile says`);
          assert.ok(rows.some(([s]) => s === '已填'), `${LABELS[key]} listed as 已填: ${JSON.stringify(rows)}`);
        }
      }
      for (const [key, want] of Object.entries(UNANSWERED)) {
        assert.deepEqual(model[key], want, `${LABELS[key]}: the profile cannot answer it, so it stays empty`);
        const rows = rowsOf(f.panel, key);
        assert.ok(rows.length && rows.every(([s]) => s === '未填'), `${LABELS[key]} listed as 未填: ${JSON.stringify(rows)}`);
      }
      assert.deepEqual(f.model.internships, [], 'the profile has no internships: no entry added');
      const filled = f.panel.rows.filter(([s]) => s === '已填').length;
      assert.ok(f.panel.counts.includes(`● 已填 ${filled}`), JSON.stringify(f.panel.counts));
    },
    placed(f) {
      assert.deepEqual(f.clicks, { submit: 0, next: 0 });
      assert.deepEqual(f.listed, [path.basename(files.resume.file), path.basename(files.photo.file)], 'each slot shows its file');
      assert.match(f.toast, /附件 2 个已放入/);
    },
    talks(f) {
      assert.equal(f.imported, 5, 'the five talks of the career site reached the service\'s import');
      assert.equal(f.talks, 5, 'and the service page lists them');
    },
    closed(f) {
      assert.deepEqual(f, { code: 0, signal: null });
    },
  };
  let n = 0;
  const pictures = [];
  const facts = await runJourney({
    display, demo, client, files,
    async step(name, f, picture) {
      if (picture) {
        savePicture(picture, path.join(SHOTS, `e2e-journey-${++n}-${name}.png`));
        pictures.push([name, picture]);
      }
      checks[name]?.(f);
    },
  });
  t.diagnostic(`journey wall time ${((Date.now() - startedAt) / 1000).toFixed(1)} s`);

  // Each step's picture shows that step: no two are the same picture. The first attachment card
  // comes up with the review panel (the fill asks for it as it ends), so one screen can show both
  // of those steps at once; every other pair must differ.
  const mayCoincide = new Set(['filled|card']);
  for (let i = 0; i < pictures.length; i++) {
    for (let j = i + 1; j < pictures.length; j++) {
      if (mayCoincide.has(`${pictures[i][0]}|${pictures[j][0]}`)) continue;
      assert.ok(countChanged(pictures[i][1], pictures[j][1]) > 0, `the pictures of "${pictures[i][0]}" and "${pictures[j][0]}" differ`);
    }
  }

  // The files each confirmation placed reached the employer's page byte for byte.
  assert.deepEqual(facts.placed.map((p) => p && [p.slot, p.name]), [
    ['resume', path.basename(files.resume.file)], ['photo', path.basename(files.photo.file)]]);
  assert.ok(facts.placed[0].bytes.equals(files.resume.bytes), 'the résumé reached the page byte for byte');
  assert.ok(facts.placed[1].bytes.equals(files.photo.bytes), 'the photo reached the page byte for byte');
  assert.deepEqual(demo.imported.map((r) => r.xjhbh), ['demo-1', 'demo-2', 'demo-3', 'demo-4', 'demo-5']);

  // A second start on the same data folder: the page shows the profile and the library, and not one
  // byte of the data folder changed.
  const before = snapshot(dataDir);
  assert.deepEqual(Object.keys(before).filter((k) => !k.startsWith('attachments/')).sort(),
    ['client.lock', 'fill-profile.json', 'settings.json', 'talks-fetch.json']);
  const since = serviceReports(demo);
  const again = startJourneyClient({ display, dataHome });
  t.after(() => again.stop());
  const page = await secondStart({ demo, since });
  await display.screenshot(path.join(SHOTS, `e2e-journey-${++n}-second-start.png`));
  assert.equal(page.profile, `${PROFILE.name} · ${PROFILE.school} · ${PROFILE.major}`);
  assert.equal(page.files, 2);
  const later = snapshot(dataDir);
  assert.deepEqual(Object.keys(later).sort(), Object.keys(before).sort());
  for (const [name, bytes] of Object.entries(before)) assert.ok(later[name].equals(bytes), `${name} unchanged`);
});
