// The fill at the page's pace in Chromium: popups that take seconds to close, as an engine that
// draws slowly shows them (or a page that fades its popups in script). A date panel still fading
// over the next field is waited for before that field is judged covered, and a select list still
// closing after its option was picked is waited for before the pick counts as failed.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { launchBrowser } from '../support/chromium.mjs';
import { fillForm, item, rowOf } from './support/form-fill.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// A fade driven by the page's own script, a frame at a time (as jQuery's animations draw one): no
// CSS animation runs, the page changes the popup's opacity every frame (easing in steeply, so the
// popup stays opaque for most of it, as a slow engine shows it) and hides it at the end.
const SCRIPT_FADE = `window.__fade=function(d,ms,done){var t0=performance.now();(function step(now){var k=Math.min(1,(now-t0)/ms);
  d.style.opacity=String(1-0.9*Math.pow(k,12));if(k<1)requestAnimationFrame(step);else{d.style.display='none';d.style.opacity='1';if(done)done();}})(t0);};`;
// A CSS fade of ms that draws nothing new until its end, hidden at its end.
const CSS_FADE = `window.__cssFade=function(d,ms){void d.offsetWidth;d.style.transition='opacity '+ms+'ms steps(1,end)';d.style.opacity='0.99';
  d.addEventListener('transitionend',function(){d.style.display='none';d.style.transition='none';d.style.opacity='1';},{once:true});};`;

// The test build's timing book holds the wait at the page's pace under the function that asked
// for it: the seconds of a slow close show where they went.
async function assertPaceWaitBooked(page, site) {
  const waits = await page.evaluate(() => window.__zorvelExec._timing().waits);
  assert.ok(waits[site]?.n >= 1 && waits[site].ms > 0, site + ' not in the timing book: ' + JSON.stringify(waits));
}

describe('a date panel that takes seconds to close over the next field: the field under it is filled', () => {
  const PROFILE = { name: '林晓舟', birth: '2002-03-14', phone: '13800001234' };
  const model = "window.__model=function(){var v=function(id){return document.getElementById(id).value;};return {name:v('name'),birth:v('birth'),phone:v('phone')};};";
  const fields = item('姓名', '<input id="name">') + item('出生日期', '<input id="birth" placeholder="YYYY-MM-DD">') +
    item('手机号码', '<input id="phone">');
  // The birth box opens a calendar panel over the phone box; once it loses the focus the panel
  // fades out over ms (the page's own frame-by-frame fade, or a CSS fade that shows nothing new
  // until its end) and only then goes.
  const panel = (fade, ms) => `var b=document.getElementById('birth'),p=document.getElementById('phone').getBoundingClientRect();
    var d=document.createElement('div');d.className='date-picker-panel';
    d.style.cssText='position:absolute;left:'+(p.left+scrollX-4)+'px;top:'+(p.top+scrollY-4)+'px;width:'+(p.width+60)+'px;height:'+(p.height+40)+'px;background:#fff;border:1px solid #ccc;display:none';
    d.innerHTML='<table><tr><td>1</td><td>2</td><td>3</td></tr></table>';document.body.appendChild(d);
    b.addEventListener('focus',function(){d.style.transition='none';d.style.opacity='1';d.style.display='block';});
    b.addEventListener('blur',function(){${fade}(d,${ms});});`;
  // [case, the page's fade function, its length (ms)]
  const cases = [
    ['faded in script over 3 s', '__fade', 3000],
    ['a CSS fade of 3 s', '__cssFade', 3000],
  ];
  for (const [name, fade, ms] of cases) {
    test(`${name}: the phone box under it is filled and 已填`, async () => {
      const { t, got } = await fillForm(browser, fields, model + SCRIPT_FADE + CSS_FADE + panel(fade, ms), PROFILE);
      try {
        assert.deepEqual(got.model, PROFILE, JSON.stringify(got.rows));
        assert.deepEqual(['姓名', '出生日期', '手机号码'].map((l) => rowOf(got, l)?.state), ['已填', '已填', '已填'], JSON.stringify(got.rows));
        assert.deepEqual(got.clicks, { submit: 0, next: 0 });
        await assertPaceWaitBooked(t.page, 'coverGone');
      } finally { await t.close(); }
    });
  }
});

describe('a select list that takes seconds to close after its pick: the pick is 已填 without trusted input', () => {
  const PROFILE = { name: '林晓舟', political: '共青团员', phone: '13800001234' };
  const model = "window.__model=function(){return {name:document.getElementById('name').value,political:document.getElementById('pol').value,phone:document.getElementById('phone').value};};";
  const fields = item('姓名', '<input id="name">') +
    item('政治面貌', '<div class="my-select" id="sel"><input id="pol" readonly placeholder="请选择"></div>') + item('手机号码', '<input id="phone">');
  // A list of options under the select; a pick writes the box at once and the list fades out over
  // ms before it goes. The page counts the trusted input the fill asks the native side for.
  const list = (fade, ms) => `var s=document.getElementById('sel'),inp=document.getElementById('pol');
    var ul=document.createElement('ul');ul.className='select-dropdown';ul.style.cssText='position:absolute;margin:0;padding:4px;list-style:none;background:#fff;border:1px solid #ccc;display:none;z-index:10';
    ['中共党员','共青团员','群众'].forEach(function(n){var li=document.createElement('li');li.className='select-option';li.textContent=n;
      li.addEventListener('click',function(ev){ev.stopPropagation();inp.value=n;inp.dispatchEvent(new Event('input',{bubbles:true}));${fade}(ul,${ms});});ul.appendChild(li);});
    document.body.appendChild(ul);
    s.addEventListener('click',function(){var r=s.getBoundingClientRect();ul.style.left=(r.left+scrollX)+'px';ul.style.top=(r.bottom+scrollY)+'px';
      ul.style.transition='none';ul.style.opacity='1';ul.style.display='block';});
    window.__trusted=0;var stub;Object.defineProperty(window,'__zorvelNativeStub',{configurable:true,get:function(){return stub&&function(){__trusted++;return stub.apply(this,arguments);};},set:function(f){stub=f;}});`;
  const cases = [
    ['faded in script over 3 s', '__fade', 3000],
    ['a CSS fade of 3 s', '__cssFade', 3000],
  ];
  for (const [name, fade, ms] of cases) {
    test(`${name}: 共青团员 is picked once and 已填`, async () => {
      const { t, got } = await fillForm(browser, fields, model + SCRIPT_FADE + CSS_FADE + list(fade, ms), PROFILE);
      try {
        assert.deepEqual(got.model, PROFILE, JSON.stringify(got.rows));
        assert.deepEqual(['姓名', '政治面貌', '手机号码'].map((l) => rowOf(got, l)?.state), ['已填', '已填', '已填'], JSON.stringify(got.rows));
        assert.equal(await t.page.evaluate(() => window.__trusted), 0, 'trusted input asked for');
        await assertPaceWaitBooked(t.page, 'clickStep');
      } finally { await t.close(); }
    });
  }
});

describe('a date panel that redraws over several frames after each page turn: the pick lands on the date', () => {
  // The panel opens two years and two months off; the fill pages it by its own pagers and picks the
  // day. A turn drawn in steps must not be read halfway: a day cell left over from the month before
  // carries that month's date. A click the panel ignores ends its wait at the old bound.
  const PROFILE = { name: '林晓舟', birth: '2002-03-14' };
  const PICKER = fs.readFileSync(new URL('./fixtures/pace/redrawing-date-panel.js', import.meta.url), 'utf8');
  const fields = item('姓名', '<input id="name">') + item('出生日期', '<input id="birth" readonly placeholder="请选择日期">');
  const model = "window.__model=function(){return {name:document.getElementById('name').value,birth:document.getElementById('birth').value};};";
  // [case, how a page turn draws]
  const cases = [
    ['the title at once, the cells two frames later', 'heads-first'],
    ['the table emptied at once, the cells two frames later', 'two-steps'],
    ['each pager ignores its first click', 'deaf-once'],
  ];
  for (const [name, redraw] of cases) {
    test(`${name}: 2002-03-14 is picked and 已填`, async () => {
      const { t, got } = await fillForm(browser, fields, `window.__redraw=${JSON.stringify(redraw)};` + model + PICKER, PROFILE);
      try {
        assert.deepEqual(got.model, PROFILE, JSON.stringify(got.rows));
        assert.equal(rowOf(got, '出生日期')?.state, '已填', JSON.stringify(got.rows));
      } finally { await t.close(); }
    });
  }
});
