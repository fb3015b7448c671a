// A small form of form items written inline, filled by the whole one-click fill: the page, its form
// items, the forbidden buttons (their presses counted in window.__clicks), and the fill of such a
// page with the bundle injected as the client injects it.
import { newPage } from '../../support/chromium.mjs';
import { injectionScript } from './fill-page.mjs';
import { pressAndWait, NATIVE_STUB } from './fill-corpus.mjs';
import { joinBundle, MODULES } from '../../../web/fill/join.mjs';

export const formPage = (body, script = '') => `<!doctype html><meta charset="utf-8"><style>
  body{font:14px sans-serif;margin:20px} .form-item{display:flex;margin:6px 0;position:relative} .form-item label{width:110px}
</style><body>${body}<script>window.__clicks={submit:0,next:0};${script}</script></body>`;
export const item = (label, input = '<input type="text">') => `<div class="form-item"><label>${label}</label>${input}</div>`;
export const BUTTONS = '<button type="button" onclick="__clicks.next++">下一步</button><button type="submit" onclick="__clicks.submit++;return false">提交</button>';
// The bundle without the per-field agent: what the rules alone do.
export const RULES_ONLY = joinBundle({ modules: MODULES.filter((name) => name !== 'fill-agent'), test: true });

/** Fills body (inside a form, before the forbidden buttons) with profile; answers the page and what the fill left. */
export async function fillForm(browser, body, script, profile, bundle = undefined) {
  const t = await newPage(browser, { pages: { '/apply.html': formPage('<form>' + body + BUTTONS + '</form>', script) }, path: '/apply.html' });
  await t.page.addScriptTag({ content: injectionScript(profile, bundle) + NATIVE_STUB });
  const got = await pressAndWait(t.page, 90000).catch(async (e) => { await t.close(); throw e; });
  return { t, got };
}

/** The panel row of a label. */
export const rowOf = (got, label) => got.rows.find((r) => r.text.includes(label + ' — '));
