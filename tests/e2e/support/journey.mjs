// The applicant's journey through the real client, step by step, with real X input (xdotool) where
// a person would click or type: the service page opens the profile tab, the profile is typed and
// saved and the AI switch turned off, a résumé and an ID photo go into the library through the
// service page's file choosers, an opening's link opens the employer's application page in a tab,
// 一键填写 is pressed, the attachment cards are confirmed, the talks pull reaches the service's
// import, and the window's close button ends the client. Used by the journey test (which asserts on
// what each step returns) and by `scripts/run` without a display (which saves the screenshots).
//
// The pages' own reporters (added to the demo stand-ins' pages) tell where things are and what the
// pages show; the fill's own elements live in the page's DOM or in closed shadow roots whose hosts
// the page can measure, but none of the fill's globals are in the page's reach.
import fs from 'node:fs';
import path from 'node:path';

import { startDemoStandins } from '../../support/demo-standins.mjs';
import { startClient, until } from './client.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The window: 1280 × 840, centred on the 1920 × 1080 screen by the window manager; a tab's page
// starts under the 42-pixel strip.
export const WIN = { x: 320, y: 120, width: 1280, height: 840 };
export const STRIP_H = 42;

// What the applicant types into the profile tab, in the page's field order (姓名, 手机, 邮箱, 学校,
// 专业, 学历, 城市, 性别). None of it is in the corpus profile the end-to-end build carries.
export const PROFILE = {
  name: '周明远', phone: '13912345678', email: 'mingyuan.zhou@example.cn', school: '东海大学',
  major: '软件工程', degree: '本科', city: '杭州', gender: '男',
};
const PROFILE_ORDER = ['name', 'phone', 'email', 'school', 'major', 'degree', 'city', 'gender'];

// What the element-ui form's model holds once every field the profile answers is filled.
export const EXPECTED_FORM = {
  name: PROFILE.name, phone: PROFILE.phone, email: PROFILE.email, gender: PROFILE.gender,
  city: ['浙江省', '杭州市'], school: PROFILE.school, degree: PROFILE.degree, major: PROFILE.major,
};
// The form's fields the profile cannot answer: they must stay empty.
export const UNANSWERED = {
  birth: '', nation: '', political: '', expected_city: [], height: '', period: null, graduation: '',
};

// The files the applicant uploads: a small PDF résumé and a PNG ID photo, each a pattern no run of
// one byte could pass for.
export function journeyFiles(dir) {
  const pdf = Buffer.alloc(300 * 1024);
  pdf.write('%PDF-1.7\n', 0, 'latin1');
  for (let i = 9; i < pdf.length; i++) pdf[i] = (i * 131 + (i >> 9)) & 255;
  const png = Buffer.alloc(48 * 1024);
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]).copy(png);
  for (let i = 8; i < png.length; i++) png[i] = (i * 71 + (i >> 7)) & 255;
  fs.mkdirSync(dir, { recursive: true });
  const resume = path.join(dir, 'zhou-mingyuan-resume.pdf');
  const photo = path.join(dir, 'zhou-id-photo.png');
  fs.writeFileSync(resume, pdf);
  fs.writeFileSync(photo, png);
  return { resume: { file: resume, bytes: pdf }, photo: { file: photo, bytes: png } };
}

// The service page's reporter: where its buttons, links and the strip's parts are, and what it shows
// (the profile line, the library's size, the imported talks), posted whenever it changes.
export const SERVICE_REPORTER = `<script>
(function () {
  function rect(el) {
    if (!el) return null;
    var r = el.getBoundingClientRect();
    return r.width ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null;
  }
  var last = '';
  setInterval(function () {
    var bar = document.getElementById('zorvel-strip');
    var d = document.documentElement.dataset;
    var state = {
      profile: d.profile || '', files: Number(d.files || -1), talks: Number(d.talks || 0),
      at: { profile: rect(document.getElementById('open-profile')),
        resume: rect(document.querySelector('label[for=up-resume]')), photo: rect(document.querySelector('label[for=up-photo]')),
        job: rect(document.querySelector('.job a')),
        close: rect(bar && bar.querySelector('.zorvel-cap[data-action="win-close"]')) },
      tabs: bar ? Array.prototype.map.call(bar.querySelectorAll('.tab'), function (t) {
        return { label: t.dataset.label, active: t.classList.contains('active'), at: rect(t) };
      }) : [],
    };
    var text = JSON.stringify(state);
    if (text === last) return;
    last = text;
    fetch('/report', { method: 'POST', body: text });
  }, 250);
})();
</script>`;

// The employer page's reporter: the 一键填写 button, the review panel once the fill is over, the
// components' model, the submit and next counters, and the attachment card's host.
export const EMPLOYER_REPORTER = `<script>
(function () {
  function rect(el) {
    if (!el) return null;
    var r = el.getBoundingClientRect();
    return r.width ? { x: r.left + r.width / 2, y: r.top + r.height / 2, left: r.left, top: r.top, right: r.right, bottom: r.bottom } : null;
  }
  var last = '';
  setInterval(function () {
    var b = document.getElementById('zorvel-fill-btn');
    var p = document.getElementById('zorvel-review');
    var t = document.getElementById('zorvel-toast');
    var card = document.querySelector('[role=dialog][aria-label="选择要上传的附件"]');
    var state = {
      button: b && b.style.display !== 'none' ? { at: rect(b), text: b.textContent } : null,
      panel: p && p.querySelector('[data-zorvel-headline]') ? {
        headline: p.querySelector('[data-zorvel-headline]').textContent,
        rows: Array.prototype.map.call(p.querySelectorAll('[data-zorvel-row]'), function (x) { return [x.getAttribute('data-zorvel-row'), x.textContent]; }),
        counts: Array.prototype.map.call(p.querySelectorAll('[data-zorvel-count]'), function (x) { return x.textContent; }),
      } : null,
      toast: t ? t.textContent : '',
      card: rect(card),
      model: window.__model(), clicks: JSON.parse(JSON.stringify(window.__clicks)),
      listed: Array.prototype.map.call(document.querySelectorAll('.el-upload-list__item-name'), function (x) { return x.textContent.trim(); }),
    };
    var text = JSON.stringify(state);
    if (text === last) return;
    last = text;
    fetch('/report', { method: 'POST', body: text });
  }, 250);
})();
</script>`;

const reports = (standin) => standin.requests.filter((x) => x.path === '/report' && x.method === 'POST');

// The page's latest report, of those after the first `since`.
function latestReport(standin, since = 0) {
  const r = reports(standin).slice(since).at(-1);
  return r ? JSON.parse(r.body) : null;
}

// How many reports the service page has sent so far (a later start's reports come after them).
export const serviceReports = (demo) => reports(demo.service).length;

// Starts the stand-ins with the reporters on the ports the client was built for.
export async function startJourneyStandins({ servicePort, careerPort, start }) {
  return startDemoStandins({ servicePort, careerPort, start, serviceScript: SERVICE_REPORTER, employerScript: EMPLOYER_REPORTER });
}

// Types text with real key presses. xdotool types a character that the keyboard map lacks (every
// Chinese one) by binding a spare key code to it for the press and unbinding it after the release;
// a client that reads the press only after the unbinding (a busy machine) sees no character. Such
// characters go one at a time, with a long press.
async function typeText(display, text) {
  for (const run of text.match(/[\x20-\x7e]+|[^\x20-\x7e]/g) ?? []) {
    if (run.charCodeAt(0) <= 0x7e) {
      await display.type(run);
    } else {
      await display.type(run, 600);
      await sleep(150);
    }
  }
}

// One run of the client for the journey: the data folder is `dataHome` (kept between runs).
export function startJourneyClient({ display, dataHome, binary }) {
  return startClient({
    display: display.display, binary,
    // GSETTINGS_BACKEND: the file chooser keeps its settings in memory (no session bus here).
    env: { XDG_DATA_HOME: dataHome, GSETTINGS_BACKEND: 'memory' },
  });
}

// The journey. `step(name, facts)` is called after each step, with what the step saw, before the
// next one starts (the test asserts there; the demo saves a screenshot). Returns the facts of all.
export async function runJourney({ display, demo, client, files, step = async () => {} }) {
  const facts = {};
  const page = () => latestReport(demo.service);
  const tab = () => latestReport(demo.employer);
  const onMain = (p) => ({ x: WIN.x + p.x, y: WIN.y + p.y });
  const onTab = (p) => ({ x: WIN.x + p.x, y: WIN.y + STRIP_H + p.y });
  const click = (p) => display.click(p.x, p.y);
  const seeMain = async () => {
    const main = page().tabs.find((t) => t.label === 'main');
    if (!main.active) await click(onMain(main.at));
    await until(() => page().tabs.find((t) => t.label === 'main')?.active, { what: 'the service page in front' });
    await sleep(400);
  };

  // 1. The service page with the strip.
  const first = await until(() => {
    const p = page();
    return p && p.at.profile && p.at.close && p.files >= 0 && p.tabs.length ? p : null;
  }, { what: 'the service page and its strip' });
  facts.strip = { tabs: first.tabs.map((t) => t.label), profile: first.profile, files: first.files };
  await step('strip', facts.strip);

  // 2. 投递档案 opens the profile tab; the profile is typed and saved, and the AI switch turned off.
  await click(onMain(first.at.profile));
  await client.waitForLine('[desktop] open_profile_tab');
  // The page asks for the stored profile 300 ms after its load.
  await sleep(2000);
  await display.click(WIN.x + 40, WIN.y + 600);  // the page's margin: the keyboard goes to the page
  for (const key of PROFILE_ORDER) {
    await display.key('Tab');
    await display.key('ctrl+a');
    await typeText(display, PROFILE[key]);
  }
  await display.key('Tab');  // "保存"
  await display.key('Return');
  facts.profileSaved = await until(() => {
    const p = page();
    return p && p.profile.startsWith(PROFILE.name) ? p.profile : null;
  }, { what: 'the saved profile pushed to the service page' }).catch(() => null);
  await display.key('Tab');  // the AI switch
  await display.key('space');
  await sleep(600);
  await step('profile', { profileLine: facts.profileSaved });

  // 3. The résumé and the ID photo go into the library through the service page's file choosers.
  await seeMain();
  facts.uploads = [];
  for (const [which, want] of [['resume', 1], ['photo', 2]]) {
    const behind = await display.activeWindowName();
    await click(onMain(page().at[which]));
    // The file chooser is in front (the keys go to it) once another window than the client's is active.
    await until(async () => {
      const now = await display.activeWindowName();
      return now && now !== behind;
    }, { what: `the file chooser for the ${which}`, intervalMs: 200 });
    await display.key('ctrl+l');  // the chooser's location entry: the path typed in whole
    await typeText(display, files[which].file);
    await sleep(500);
    await display.key('Return');
    // The first Return may only take the entry's completion (when the chooser lists recent files).
    let listed = await until(() => page().files >= want, { what: `the ${which} listed`, timeoutMs: 3000 }).catch(() => false);
    if (!listed) {
      await display.key('Return');
      listed = await until(() => page().files >= want, { what: `the ${which} listed` }).catch(() => false);
    }
    facts.uploads.push(listed ? which : null);
  }
  await step('attachments', { files: page().files, uploads: facts.uploads });

  // 4. An opening's link opens the employer's application page in a tab.
  await click(onMain(page().at.job));
  const button = await until(() => tab()?.button?.at && tab().button, { what: 'the 一键填写 button' });
  facts.employerTab = { tabs: page().tabs.map((t) => t.label), button: button.text };
  await step('employer', facts.employerTab);

  // 5. 一键填写: the fill by rules, the review panel.
  await sleep(500);
  await click(onTab(tab().button.at));
  const done = await until(() => {
    const s = tab();
    // Attachment cards come once the panel is up, while the button still says the fill runs.
    return s && s.panel && (s.card || s.button?.text === '一键填写') ? s : null;
  }, { what: 'the review panel', timeoutMs: 240000, intervalMs: 500 });
  facts.fill = { panel: done.panel, toast: done.toast, model: done.model, clicks: done.clicks };
  await step('filled', facts.fill);

  // 6. The attachment cards: each confirmed with a real click on 用这个上传 (bottom right of the card).
  facts.placed = [];
  for (let n = 0; n < 2; n++) {
    const card = await until(() => tab()?.card, { what: 'an attachment card' }).catch(() => null);
    if (!card) break;
    await step(n === 0 ? 'card' : 'card-2', { card });
    const before = demo.uploads().length;
    await click(onTab({ x: card.right - 16 - 40, y: card.bottom - 14 - 14 }));
    const sent = await until(() => demo.uploads().length > before && demo.uploads().at(-1), { what: 'the file reaching the page' }).catch(() => null);
    facts.placed.push(sent ? { slot: sent.query.slot, name: sent.query.name, bytes: sent.raw } : null);
    await sleep(800);  // the next slot's card, if any, takes the same place
  }
  facts.afterPlacement = { toast: tab().toast, listed: tab().listed, clicks: tab().clicks, panel: tab().panel };
  await step('placed', facts.afterPlacement);

  // 7. The talks pull (30 s after start) reaches the service's import; the service page lists them.
  await seeMain();
  facts.talks = await until(() => page().talks > 0 && page().talks, { what: 'the imported talks' }).catch(() => 0);
  await sleep(500);
  await step('talks', { talks: facts.talks, imported: demo.imported.length });

  // 8. The window's close button ends the client.
  const closedAt = Date.now();
  await click(onMain(page().at.close));
  facts.exit = await Promise.race([client.exited, sleep(10000).then(() => ({ code: 'still running' }))]);
  facts.exitAfterMs = Date.now() - closedAt;
  await step('closed', facts.exit);
  return facts;
}

// The data folder's files, as bytes by relative path (for the comparison across a restart).
export function snapshot(dir) {
  const out = {};
  const walk = (d) => {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      const p = path.join(d, e.name);
      if (e.isDirectory()) walk(p);
      else out[path.relative(dir, p)] = fs.readFileSync(p);
    }
  };
  if (fs.existsSync(dir)) walk(dir);
  return out;
}

// A second start on the same data folder: the service page shows the profile and the library.
export async function secondStart({ demo, since }) {
  return until(() => {
    const s = latestReport(demo.service, since);
    return s && s.files >= 0 && s.profile && s.at.close ? s : null;
  }, { what: 'the service page of the second start' }).catch(() => latestReport(demo.service, since));
}
