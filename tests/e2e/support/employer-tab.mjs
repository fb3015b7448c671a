// The set-up of the end-to-end tests that run the fill in an employer tab: a service page whose one
// large link opens the employer's page as a tab, the employer's stand-in (its page reports what it
// sees to "/report"), the display, and a client whose data folder holds an applicant profile.
import path from 'node:path';
import fs from 'node:fs';
import os from 'node:os';

import { startStandin } from '../../support/standin.mjs';
import { SERVICE_PORT } from '../../support/ports.mjs';
import { startDisplay, startClient, startFixedStandin, until, seedLibrary } from './client.mjs';

export const WIN = { x: 320, y: 120, width: 1280, height: 840 };
export const STRIP_H = 42;

const LINK_COLOUR = '#F2C12E';
const servicePage = (href) => `<!doctype html><html><head><meta charset="utf-8"><title>service</title>
<style>html,body{margin:0;background:#2F6DF6;height:100%}
a{position:absolute;left:0;top:100px;width:600px;height:200px;display:block;background:${LINK_COLOUR}}</style>
</head><body><a id="employer" target="_blank" href="${href}">employer form</a></body></html>`;

/**
 * Starts the employer's stand-in with `routes` (plus "/report" and the hook path), the service's
 * stand-in linking to `pagePath` on it (with `serviceRoutes` beside its page, and `cookie` set by
 * its page when given), and a display with a window manager.
 * Returns { employer, service, display, report(kind), close() }.
 */
export async function startEmployerWorld({ routes, pagePath, serviceRoutes = {}, cookie = '' }) {
  const employer = await startStandin({
    routes: { '/report': { status: 204, body: '' }, '/__desktop_hook__': { status: 204, body: '' }, ...routes },
  });
  const service = await startFixedStandin({
    port: SERVICE_PORT,
    routes: {
      '/': () => ({ body: servicePage(`http://localhost:${employer.port}${pagePath}`),
        headers: cookie ? { 'set-cookie': cookie } : {} }),
      '/__desktop_hook__': { status: 204, body: '' },
      ...serviceRoutes,
    },
  });
  const display = await startDisplay({ windowManager: true });
  return {
    employer, service, display,
    // The page's first report of `kind`, parsed; null until it came.
    report(kind) {
      const r = employer.requests.find((x) => x.path === '/report' && x.query.kind === kind);
      return r ? JSON.parse(r.query.value) : null;
    },
    async close() {
      await service.close();
      await employer.close();
      await display.stop();
    },
  };
}

/**
 * Starts the client with `profileFile` as its stored applicant profile and opens the employer's
 * page as a tab with a real click on the service page's link. Cleans up after the test `t`.
 * The client's data folder is `client.dataDir`; `library` (seedLibrary's entries) is its attachment
 * library when given.
 */
export async function startClientOnEmployer(t, world, profileFile, { library } = {}) {
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvel-e2e-data-'));
  const dataDir = path.join(dataHome, 'com.zorveljobs.desktop');
  fs.mkdirSync(dataDir, { recursive: true });
  fs.copyFileSync(profileFile, path.join(dataDir, 'fill-profile.json'));
  if (library) seedLibrary(dataDir, library);
  const client = startClient({ display: world.display.display, env: { XDG_DATA_HOME: dataHome }, folders: [dataHome] });
  client.dataDir = dataDir;
  t.after(() => client.stop());
  // The link is clicked once the screen shows it there.
  const at = { x: WIN.x + 300, y: WIN.y + STRIP_H + 200 };
  await until(async () => (await world.display.pixel(at.x, at.y)) === LINK_COLOUR, { what: 'the service page\'s link on the screen' });
  await world.display.click(at.x, at.y);
  return client;
}
