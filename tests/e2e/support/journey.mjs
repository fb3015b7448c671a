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
import { VARS_LIGHT } from '../../../web/fill/attach/tables.js';
import { COLORS } from '../../../web/fill/shared/review-states.js';
import { COLOR_OK } from '../../../web/fill/entry/tables.js';
import { startClient, until } from './client.mjs';
import { inputTopAt, waitForScreen } from './screen.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The window: 1280 × 840, centred on the 1920 × 1080 screen by the window manager; a tab's page
// starts under the 42-pixel strip.
export const WIN = { x: 320, y: 120, width: 1280, height: 840 };
export const STRIP_H = 42;
// Where the service page (the whole window, the strip its top) and a tab's page are on the screen.
const WINDOW = { left: WIN.x, top: WIN.y, right: WIN.x + WIN.width, bottom: WIN.y + WIN.height };
const VIEW = { ...WINDOW, top: WIN.y + STRIP_H };

// What the applicant types into the profile tab, in the page's field order (姓名, 手机, 邮箱, 学校,
// 专业, 学历, 城市, 性别). None of it is in the corpus profile the end-to-end build carries.
export const PROFILE = {
  name: '周明远', phone: '13912345678', email: 'mingyuan.zhou@example.cn', school: '东海大学',
  major: '软件工程', degree: '本科', city: '杭州', gender: '男',
};
const PROFILE_ORDER = ['name', 'phone', 'email', 'school', 'major', 'degree', 'city', 'gender'];
// The profile page's inputs: their border, and its colour while an input has the focus (web/profile.html).
const PROFILE_INPUT = { border: '#dadce0', focus: '#1a73e8' };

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
    return r.width ? { x: r.left + r.width / 2, y: r.top + r.height / 2, left: r.left, top: r.top, right: r.right, bottom: r.bottom } : null;
  }
  var last = '';
  setInterval(function () {
    var bar = document.getElementById('zorvel-strip');
    var d = document.documentElement.dataset;
    var open = document.getElementById('open-profile');
    var state = {
      profile: d.profile || '', files: Number(d.files || -1), talks: Number(d.talks || 0),
      box: { files: rect(document.getElementById('files')), talks: rect(document.getElementById('talks')) },
      colour: { profile: open ? getComputedStyle(open).backgroundColor : '' },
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
// components' model, the submit and next counters, the attachment card's host and how many cards
// have come so far (each slot's card is a new one), the names the upload lists show and where.
export const EMPLOYER_REPORTER = `<script>
(function () {
  function rect(el) {
    if (!el) return null;
    var r = el.getBoundingClientRect();
    return r.width ? { x: r.left + r.width / 2, y: r.top + r.height / 2, left: r.left, top: r.top, right: r.right, bottom: r.bottom } : null;
  }
  var last = '';
  var cards = 0;
  var lastCard = null;
  setInterval(function () {
    var b = document.getElementById('zorvel-fill-btn');
    var p = document.getElementById('zorvel-review');
    var t = document.getElementById('zorvel-toast');
    var card = document.querySelector('[role=dialog][aria-label="选择要上传的附件"]');
    if (card && card !== lastCard) cards++;
    lastCard = card;
    var names = document.querySelectorAll('.el-upload-list__item-name');
    var state = {
      button: b && b.style.display !== 'none' ? { at: rect(b), text: b.textContent, colour: getComputedStyle(b).backgroundColor } : null,
      panel: p && p.querySelector('[data-zorvel-headline]') ? {
        box: rect(p),
        headline: p.querySelector('[data-zorvel-headline]').textContent,
        rows: Array.prototype.map.call(p.querySelectorAll('[data-zorvel-row]'), function (x) { return [x.getAttribute('data-zorvel-row'), x.textContent]; }),
        counts: Array.prototype.map.call(p.querySelectorAll('[data-zorvel-count]'), function (x) { return x.textContent; }),
      } : null,
      toast: t ? t.textContent : '',
      card: rect(card), cards: cards,
      model: window.__model(), clicks: JSON.parse(JSON.stringify(window.__clicks)),
      listed: Array.prototype.map.call(names, function (x) { return x.textContent.trim(); }),
      listedAt: Array.prototype.map.call(names, rect),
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

// Types text with real key presses: printable ASCII as xdotool types it, any other character by the
// key `keys` bound to it (see `bindKeys`).
async function typeText(display, keys, text) {
  for (const run of text.match(/[\x20-\x7e]+|[^\x20-\x7e]/g) ?? []) {
    if (run.charCodeAt(0) <= 0x7e) await display.type(run);
    else if (keys.has(run)) await display.key(keys.get(run));
    else throw new Error(`no key bound to "${run}"`);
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

// The journey. `step(name, facts, picture)` is called after each step, with what the step saw and
// the screen once it shows the step (every step but the last, see `waitForScreen`), before the next
// one starts (the test asserts there; the demo saves the picture). Returns the facts of all. Every
// wait has a bound and ends the journey with what it waited for.
export async function runJourney({ display, demo, client, files, step = async () => {} }) {
  const facts = {};
  const pictures = {};
  // Every character the journey types that the keyboard lacks gets a key of its own, up front.
  const keys = await display.bindKeys([...Object.values(PROFILE).join('') + files.resume.file + files.photo.file]
    .filter((c) => c.charCodeAt(0) > 0x7e));
  const page = () => latestReport(demo.service);
  const tab = () => latestReport(demo.employer);
  const onMain = (p) => ({ x: WIN.x + p.x, y: WIN.y + p.y });
  const onTab = (p) => ({ x: WIN.x + p.x, y: WIN.y + STRIP_H + p.y });
  // A box of a page on the screen, cut to the view it is in (null when the view does not show it).
  const inView = (box, view) => {
    if (!box) return null;
    const b = { left: Math.max(view.left + box.left, view.left), top: Math.max(view.top + box.top, view.top),
      right: Math.min(view.left + box.right, view.right), bottom: Math.min(view.top + box.bottom, view.bottom) };
    return b.right > b.left && b.bottom > b.top ? b : null;
  };
  const mainBox = (box) => inView(box, WINDOW);
  const tabBox = (box) => inView(box, VIEW);
  const click = (p) => display.click(p.x, p.y);
  // What each step's picture must show, drawn by the client (not only held by the page's DOM).
  const serviceInFront = () => ({
    what: 'the service page in front (its 投递档案 button)', box: mainBox(page().at.profile), colour: page().colour.profile,
    atLeast: 200, tolerance: 6 });
  const viewChanged = (from, what) => ({ what, box: VIEW, changedFrom: from, atLeast: 5000 });
  const shown = async (name, stepFacts, checks) => {
    const picture = await waitForScreen(display.display, () => checks().filter((c) => c.box), { what: `the step "${name}"` });
    pictures[name] = picture;
    await step(name, stepFacts, picture);
  };
  const seeMain = async () => {
    const main = page().tabs.find((t) => t.label === 'main');
    if (!main.active) await click(onMain(main.at));
    await until(() => page().tabs.find((t) => t.label === 'main')?.active, { what: 'the service page in front' });
    // A click meant for the page must not reach the tab that is still drawn over it.
    await waitForScreen(display.display, () => [serviceInFront()], { what: 'the service page in front' });
  };

  // 1. The service page with the strip.
  const first = await until(() => {
    const p = page();
    return p && p.at.profile && p.at.close && p.files >= 0 && p.tabs.length ? p : null;
  }, { what: 'the service page and its strip' });
  facts.strip = { tabs: first.tabs.map((t) => t.label), profile: first.profile, files: first.files };
  await shown('strip', facts.strip, () => [serviceInFront()]);

  // 2. 投递档案 opens the profile tab; the profile is typed and saved, and the AI switch turned off.
  await click(onMain(first.at.profile));
  await client.waitForLine('[desktop] open_profile_tab');
  const profileTab = () => page().tabs.find((t) => t.label === 'profile');
  await until(() => profileTab()?.active, { what: 'the profile tab in front' });
  // The keys go to the page once it is drawn, into its first input (姓名) once that is drawn with
  // the focus: the first line in the inputs' border colour down the middle of the page.
  const column = WIN.x + WIN.width / 2;
  const inputTop = (picture) => inputTopAt(picture, column, VIEW, PROFILE_INPUT.border);
  const blank = await waitForScreen(display.display, () => [viewChanged(pictures.strip, 'the profile tab\'s page'),
    { what: 'an input of the profile tab', box: VIEW, found: inputTop }], { what: 'the profile tab\'s page' });
  const nameTop = inputTop(blank);
  await display.click(column, nameTop + 12);
  await waitForScreen(display.display, () => [{ what: 'the focused 姓名 input', box: { left: column, top: nameTop, right: column + 1,
    bottom: nameTop + 1 }, colour: PROFILE_INPUT.focus, atLeast: 1, tolerance: 12 }], { what: 'the focus in the 姓名 input' });
  for (const [i, key] of PROFILE_ORDER.entries()) {
    if (i > 0) await display.key('Tab');
    await display.key('ctrl+a');
    await typeText(display, keys, PROFILE[key]);
  }
  await display.key('Tab');  // "保存"
  await display.key('Return');
  facts.profileSaved = await until(() => {
    const p = page();
    return p && p.profile.startsWith(PROFILE.name) ? p.profile : null;
  }, { what: `the saved profile pushed to the service page (it shows "${page()?.profile}")` });
  await display.key('Tab');  // the AI switch
  await display.key('space');
  await shown('profile', { profileLine: facts.profileSaved }, () => [
    { what: 'the typed profile', box: VIEW, changedFrom: blank, atLeast: 500 },
    { what: 'the profile tab in the strip', box: mainBox(profileTab()?.at), changedFrom: pictures.strip, atLeast: 20 },
  ]);

  // 3. The résumé and the ID photo go into the library through the service page's file choosers.
  await seeMain();
  facts.uploads = [];
  for (const [which, want] of [['resume', 1], ['photo', 2]]) {
    const behind = await display.activeWindowName();
    await click(onMain(page().at[which]));
    // The file chooser is in front (the keys go to it) once another window than the client's is active.
    const chooser = await until(async () => {
      const now = await display.activeWindowName();
      return now && now !== behind && now;
    }, { what: `the file chooser for the ${which}`, intervalMs: 200 });
    await display.key('ctrl+l');  // the chooser's location entry: the path typed in whole
    await typeText(display, keys, files[which].file);
    await sleep(500);
    await display.key('Return');
    // The first Return may only take the entry's completion (when the chooser lists recent files):
    // while the chooser stays in front and the file is not listed, Return again, now and then.
    let pressed = Date.now();
    await until(async () => {
      if (page().files >= want) return true;
      if (Date.now() - pressed > 3000 && await display.activeWindowName() === chooser) {
        await display.key('Return');
        pressed = Date.now();
      }
      return false;
    }, { what: `the ${which} listed on the service page`, intervalMs: 200 });
    facts.uploads.push(which);
  }
  await shown('attachments', { files: page().files, uploads: facts.uploads }, () => [
    serviceInFront(),
    { what: 'the library\'s two files', box: mainBox(page().box.files), changedFrom: pictures.strip, atLeast: 300 },
  ]);

  // 4. An opening's link opens the employer's application page in a tab.
  await click(onMain(page().at.job));
  const button = await until(() => tab()?.button?.at && tab().button, { what: 'the 一键填写 button' });
  facts.employerTab = { tabs: page().tabs.map((t) => t.label), button: button.text };
  // The button is drawn in a closed root of the client's own, which the page's reporter cannot
  // look into: its colour is the one the client draws it in.
  const fillButton = () => ({ what: 'the 一键填写 button', box: tabBox(tab().button?.at), colour: COLOR_OK,
    atLeast: 200, tolerance: 6 });
  await shown('employer', facts.employerTab, () => [viewChanged(pictures.attachments, 'the employer\'s page'), fillButton()]);

  // 5. 一键填写: the fill by rules, the review panel.
  await sleep(500);
  await click(onTab(tab().button.at));
  const done = await until(() => {
    const s = tab();
    // Attachment cards come once the panel is up, while the button still says the fill runs.
    return s && s.panel && (s.card || s.button?.text === '一键填写') ? s : null;
  }, { what: 'the review panel', timeoutMs: 240000, intervalMs: 500 });
  facts.fill = { panel: done.panel, toast: done.toast, model: done.model, clicks: done.clicks };
  // The panel's 已填 dots (and the outlines of the fields it lists) in the panel's green.
  await shown('filled', facts.fill, () => [
    { what: 'the review panel', box: tabBox(tab().panel?.box), colour: COLORS['已填'], atLeast: 30, tolerance: 40 }]);

  // 6. The attachment cards: each confirmed with a real click on 用这个上传 (bottom right of the card).
  facts.placed = [];
  let lastCard = null;
  const placing = reports(demo.employer).length;
  for (let n = 0; n < 2; n++) {
    const card = await until(() => tab()?.cards > n && tab().card, { what: `the attachment card of slot ${n + 1}` });
    const name = n === 0 ? 'card' : 'card-2';
    await shown(name, { card }, () => [
      { what: 'the card\'s 用这个上传', box: tabBox(tab().card), colour: VARS_LIGHT['--zv-btnbg'], atLeast: 300, tolerance: 6 },
      ...(n > 0 ? [{ what: 'the next slot\'s card', box: tabBox(tab().card), changedFrom: pictures.card, atLeast: 100 }] : []),
    ]);
    lastCard = card;
    const before = demo.uploads().length;
    await click(onTab({ x: card.right - 16 - 40, y: card.bottom - 14 - 14 }));
    const sent = await until(() => demo.uploads().length > before && demo.uploads().at(-1), { what: `the file of slot ${n + 1} reaching the page` });
    facts.placed.push({ slot: sent.query.slot, name: sent.query.name, bytes: sent.raw });
  }
  await until(() => !tab().card && tab().listed.length >= 2 && tab().button?.text === '一键填写',
    { what: 'the card gone, both files listed and the fill over' });
  // The toast of the placement, as the page last showed it (it goes after a while).
  const toasts = reports(demo.employer).slice(placing).map((r) => JSON.parse(r.body).toast).filter(Boolean);
  facts.afterPlacement = { toast: toasts.at(-1) ?? '', listed: tab().listed, clicks: tab().clicks, panel: tab().panel };
  await shown('placed', facts.afterPlacement, () => [
    { what: 'no attachment card', box: tabBox(lastCard), colour: VARS_LIGHT['--zv-btnbg'], fewerThan: 50, tolerance: 6 },
    // The first picture of the panel showed the button while the fill still ran.
    ...(done.button?.text !== '一键填写'
      ? [{ what: 'the button back at 一键填写', box: tabBox(tab().button?.at), changedFrom: pictures.filled, atLeast: 30 }] : []),
    ...tab().listed.map((name, i) => ({ what: `${name} listed`, box: tabBox(tab().listedAt[i]), changedFrom: pictures.filled, atLeast: 30 })),
  ]);

  // 7. The talks pull (30 s after start) reaches the service's import; the service page lists them.
  await seeMain();
  facts.talks = await until(() => page().talks > 0 && page().talks, { what: 'the imported talks' });
  await shown('talks', { talks: facts.talks, imported: demo.imported.length }, () => [
    serviceInFront(),
    // The first picture showed the list empty when the page had no talks then.
    ...(first.talks === 0 ? [{ what: 'the talks listed', box: mainBox(page().box.talks), changedFrom: pictures.strip, atLeast: 300 }] : []),
  ]);

  // 8. The window's close button ends the client (its exit is held back 1.5 s; the bound only ends
  // a client that does not exit).
  const closedAt = Date.now();
  await click(onMain(page().at.close));
  facts.exit = await Promise.race([client.exited, sleep(120000).then(() => ({ code: 'still running 120 s after the close' }))]);
  facts.exitAfterMs = Date.now() - closedAt;
  await step('closed', facts.exit);
  return facts;
}

// The data folder's files, as bytes by relative path (for the comparison across a restart). The
// socket a running client answers a second start on holds no data and is left out.
export function snapshot(dir) {
  const out = {};
  const walk = (d) => {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      const p = path.join(d, e.name);
      if (e.isDirectory()) walk(p);
      else if (e.isFile()) out[path.relative(dir, p)] = fs.readFileSync(p);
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
  }, { what: 'the service page of the second start, with the profile and the library' });
}
