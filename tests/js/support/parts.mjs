// The fill bundle's parts as node imports them, without the join: partsOf('fill-core') is every
// export of the module's parts (its shared parts included) under one object, in the order the
// manifest lists them. The parts are ES modules; the frames (head.js, publish.js) stay out, but
// for the module that reads another one's publication: fill-ai's head takes fill-core's handle
// from window, so partsOf('fill-ai') first publishes fill-core from its own parts.
//
// window is node's global object here, as it is the page's in the bundle: the parts that read a
// module's publication at call time (fill-core looks for the attachment module) find it there.
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { readManifest } from '../../../web/fill/join.mjs';
import { REPO_ROOT } from './load.mjs';

const DIR = path.join(REPO_ROOT, 'web/fill');
// What a module needs published before its parts load, and whether its own head holds its handle.
const NEEDS = { 'fill-ai': ['fill-core'] };
const WITH_HEAD = { 'fill-ai': true };

if (!Object.prototype.hasOwnProperty.call(globalThis, 'window')) globalThis.window = globalThis;

function partUrl(rel) { return pathToFileURL(path.join(DIR, rel)).href; }

/** The exports of the parts of `module`, merged into one object. */
export async function partsOf(module) {
  const parts = readManifest(DIR)[module];
  if (!parts) throw new Error(`no module ${module} in the manifest`);
  for (const need of NEEDS[module] || []) {
    const listed = readManifest(DIR)[need];
    await import(partUrl(listed[listed.length - 1]));
  }
  const out = {};
  for (const rel of parts) {
    const frame = /(?:^|\/)(?:head|publish)\.js$/.test(rel);
    if (frame && !(WITH_HEAD[module] && rel.endsWith('head.js'))) continue;
    Object.assign(out, await import(partUrl(rel)));
  }
  return out;
}
