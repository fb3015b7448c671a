// Loaded into the realforms corpus's run.mjs (node --import) by tests/bench/fill-realforms.mjs: just
// before run.mjs closes its browser, reads the timing book of the fill (the test build's
// window.__zorvelExec._timing(), in whatever script world the bundle runs) and writes it as JSON to
// $ZORVEL_TIMING_OUT. run.mjs itself is not changed: its chromium.launch is wrapped, in the
// playwright-core that run.mjs loads from its own folder.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const OUT = process.env.ZORVEL_TIMING_OUT;
const require = createRequire(path.join(process.cwd(), 'run.mjs'));
const { chromium } = require('playwright-core');

const READ = 'window.__zorvelExec && typeof window.__zorvelExec._timing === "function" ? JSON.stringify(window.__zorvelExec._timing()) : null';

async function readTiming(page) {
  const cdp = await page.context().newCDPSession(page);
  const ids = [];
  cdp.on('Runtime.executionContextCreated', (e) => ids.push(e.context.id));
  await cdp.send('Runtime.enable');
  for (const contextId of ids) {
    const r = await cdp.send('Runtime.evaluate', { expression: READ, contextId, returnByValue: true }).catch(() => null);
    if (r && r.result && typeof r.result.value === 'string') return JSON.parse(r.result.value);
  }
  return null;
}

if (OUT) {
  const launch = chromium.launch.bind(chromium);
  chromium.launch = async (...args) => {
    const browser = await launch(...args);
    const close = browser.close.bind(browser);
    browser.close = async (...a) => {
      let timing = null;
      for (const context of browser.contexts()) {
        for (const page of context.pages()) {
          timing = timing || await readTiming(page).catch((e) => ({ error: String(e && e.message || e) }));
        }
      }
      fs.writeFileSync(OUT, JSON.stringify(timing) + '\n');
      return close(...a);
    };
    return browser;
  };
}
