// The demo run without a display (`scripts/run`): the demo build of the client under Xvfb against the
// demo stand-ins, driven through the applicant's journey with real X input, a screenshot of every
// step saved in build/ as run-<n>-<step>.png, taken once the screen shows the step (the journey
// waits for that, not only for the page's DOM). Each run starts from a fresh data folder.
//
//   node tests/e2e/support/demo-run.mjs <client binary> <service port> <career port>
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startDisplay, ROOT } from './client.mjs';
import { startJourneyStandins, startJourneyClient, runJourney, journeyFiles } from './journey.mjs';
import { savePicture } from './screen.mjs';

const [binary, servicePort, careerPort] = process.argv.slice(2);
if (!binary || !Number(servicePort) || !Number(careerPort)) {
  process.stderr.write('usage: node tests/e2e/support/demo-run.mjs <client binary> <service port> <career port>\n');
  process.exit(2);
}

const SAYS = {
  strip: 'the service page with the tab strip',
  profile: 'the profile tab: the profile typed and saved, the AI switch off',
  attachments: 'a résumé and an ID photo uploaded through the service page',
  employer: 'an opening\'s link opened the employer\'s application form in a tab',
  filled: 'the form after 一键填写, with the review panel',
  card: 'the attachment card of the résumé slot',
  'card-2': 'the attachment card of the photo slot',
  placed: 'both files placed after the confirmations',
  talks: 'the career site\'s talks, imported by the service page',
  closed: 'the window closed',
};

const shots = path.join(ROOT, 'build');
fs.mkdirSync(shots, { recursive: true });
for (const f of fs.readdirSync(shots)) if (/^run-\d+-.*\.png$/.test(f)) fs.rmSync(path.join(shots, f));
const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-demo-'));
const demo = await startJourneyStandins({ servicePort: Number(servicePort), careerPort: Number(careerPort) });
const display = await startDisplay({ windowManager: true });
const client = startJourneyClient({ display, dataHome: path.join(home, 'data'), binary: path.resolve(binary) });
let n = 0;
let status = 0;
const started = Date.now();
try {
  await runJourney({
    display, demo, client, files: journeyFiles(path.join(home, 'files')),
    async step(name, facts, picture) {
      const file = path.join(shots, `run-${++n}-${name}.png`);
      if (picture) savePicture(picture, file);
      const at = ((Date.now() - started) / 1000).toFixed(1).padStart(5);
      process.stdout.write(`run: ${at} s  ${SAYS[name] ?? name}${name !== 'closed' ? `  ${path.relative(ROOT, file)}` : ''}\n`);
    },
  });
} catch (e) {
  status = 1;
  const file = path.join(shots, 'run-failed.png');
  await display.screenshot(file).catch(() => {});
  process.stderr.write(`run: the journey stopped: ${e.message.split('\n')[0]} (screen: ${path.relative(ROOT, file)})\n`);
  process.stderr.write(client.lines.filter((l) => l.startsWith('[')).slice(-20).map((l) => `  ${l}\n`).join(''));
} finally {
  await client.stop();
  await display.stop();
  await demo.close();
  fs.rmSync(home, { recursive: true, force: true });
}
process.exit(status);
