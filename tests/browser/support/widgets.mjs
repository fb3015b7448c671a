// Harness for the runner on pages built with the real component libraries: serves the repository
// root (so the pages load their libraries from node_modules, as browser builds), injects the
// joined bundle, scans, and runs actions on fields found by their labels.
import fs from 'node:fs';
import path from 'node:path';
import { newPage, REPO_ROOT } from '../../support/chromium.mjs';
import { injectionScript } from './fill-page.mjs';

export const WIDGETS_DIR = 'tests/browser/fixtures/widgets';
export const PROFILE = JSON.parse(fs.readFileSync(path.join(REPO_ROOT, 'tests/browser/fixtures/profile.json'), 'utf8'));

/** Opens widgets/<lib>/page.html with the bundle injected; waits for the page's `window.app`. */
export async function openWidgets(browser, lib, { viewport } = {}) {
  const t = await newPage(browser, { dir: '.', path: `/${WIDGETS_DIR}/${lib}/page.html`, viewport: viewport ?? { width: 1200, height: 900 } });
  await t.page.waitForFunction(() => !!window.app);
  await t.page.addScriptTag({ content: injectionScript({}) });
  return t;
}

/**
 * Runs actions in the page: each names its field by label (the scan's label, or "label#n" for the
 * n-th field with that label) instead of a wid. Returns the step results in order.
 */
export async function runByLabel(page, actions, profile = PROFILE) {
  return page.evaluate(async ({ actions, profile }) => {
    const exec = window.__zorvelExec;
    const { fields } = exec.scan();
    exec._runner.setRawProfile(profile);
    // The native side of this platform answers every admissible request so.
    window.__nativeAsked = window.__nativeAsked || [];
    window.__zorvelNativeStub = (q) => { window.__nativeAsked.push(Object.fromEntries(q)); return { ok: false, msg: 'unsupported-platform' }; };
    const out = [];
    for (const a of actions) {
      const [label, nth] = a.label.split('#');
      const hits = fields.filter((f) => f.label === label);
      const f = hits[Number(nth || 0)];
      if (!f) { out.push({ ok: false, reason: 'no field ' + a.label, labels: fields.map((x) => x.label) }); continue; }
      const { label: _l, ...rest } = a;
      const r = await exec.run({ fieldId: f.id, field: f, ...rest }, profile);
      delete r.dlg;
      out.push(r);
    }
    return out;
  }, { actions, profile });
}

/** The page's model (`window.app.form` or the app's `form` state), as JSON. */
export async function model(page) {
  return page.evaluate(() => JSON.parse(JSON.stringify(window.appForm ? window.appForm() : window.app.form)));
}

export async function pressed(page) {
  return page.evaluate(() => ({ submit: window.__pressed.submit, next: window.__pressed.next }));
}
