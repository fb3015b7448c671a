// Loads fill-bundle modules (joined from their parts in web/fill, as the bundle carries them) into a
// fresh vm context for node:test.
//
// Each call builds a new context in which `window === globalThis`, so a module's
// `window.__zorvelX = ...` lands on the returned object and nothing leaks between tests.
// URL and URLSearchParams are handed over from Node; String.prototype.normalize and the
// rest of the language come with the context's own built-ins.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';
import { MODULES, moduleText } from '../../../web/fill/join.mjs';

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

function resolveFile(file) {
  return path.isAbsolute(file) ? file : path.join(REPO_ROOT, file);
}

// file: a bundle module's name ('fill-core'), joined as the test build carries it (with the
// reach-ins the tests read), or a path of a script (absolute or relative to the
// repository root), or an array of them run in order in the same context (as the joined bundle
// would run them).
// extraGlobals: own properties copied onto the context before any file runs (document,
// stubs, flags such as __zorvelAttachFill).
// Returns the context's window (its global object).
export function loadFillModule(file, extraGlobals = {}) {
  const context = vm.createContext({ URL, URLSearchParams, console });
  const window = vm.runInContext('this', context);
  window.window = window;
  Object.assign(window, extraGlobals);
  for (const f of Array.isArray(file) ? file : [file]) {
    if (MODULES.includes(f)) {
      vm.runInContext(moduleText(f, { test: true }), context, { filename: f + '.js' });
      continue;
    }
    const full = resolveFile(f);
    vm.runInContext(fs.readFileSync(full, 'utf8'), context, { filename: full });
  }
  return window;
}
