// Joins the fill bundle's modules, in their fixed order, into the one script that the client embeds
// and injects into employer tabs.
//
//   node web/fill/join.mjs <out>        writes the joined bundle to <out>
//   node web/fill/join.mjs <out> --profile <file.json>
//                                       the same, followed by the profile hand-over that every
//                                       injection ends with (the end-to-end build, whose tabs have
//                                       no profile store behind them yet)
//   import { joinBundle } from '.../join.mjs'; joinBundle()  gives the joined text (tests)
//
// A module that does not exist yet is left out; nothing stands in for it. Each module is one
// function expression that runs at once and carries its own guard, so the join adds no code of its
// own, only a separator that keeps one module's last line from running into the next one.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath, pathToFileURL } from 'node:url';

const HERE = path.dirname(fileURLToPath(import.meta.url));

// The order is fixed: fill-core comes first (fill-ai and fill-exec start only when it exists), the
// page entry last (it sets the run-once guard as the bundle's last statement).
export const MODULES = ['fill-core', 'fill-ai', 'fill-agent', 'fill-exec', 'fill-attach', 'fill-entry'];

/** The modules present in `dir`, in bundle order, as { name, file }. */
export function presentModules(dir = HERE) {
  return MODULES.map((name) => ({ name, file: path.join(dir, name + '.js') }))
    .filter((m) => fs.existsSync(m.file));
}

/**
 * The joined bundle text. Every module is compiled on its own first, so that a syntax error names
 * its module instead of surfacing as a broken bundle at injection time. The text ends with a line
 * break: the injection script appends "}window.__zorvelAiOn=..." right after it, which a module's
 * trailing line comment must not swallow.
 */
export function joinBundle(dir = HERE) {
  let out = '';
  for (const m of presentModules(dir)) {
    const text = fs.readFileSync(m.file, 'utf8');
    new vm.Script(text, { filename: m.file });
    out += text.replace(/\s+$/, '') + '\n;\n';
  }
  return out;
}

/**
 * The fill's part in the page's own script world (fill-page-world.js): not a module of the bundle,
 * which runs in a world of its own; the client adds it to employer tabs as a page-world script.
 */
export function pageWorldScript(dir = HERE) {
  const file = path.join(dir, 'fill-page-world.js');
  const text = fs.readFileSync(file, 'utf8');
  new vm.Script(text, { filename: file });
  return text;
}

/** The hand-over of a profile as the injection script ends with it. */
export function profileHandOver(profile) {
  return 'window.__zorvelSetProfile&&window.__zorvelSetProfile(' + JSON.stringify(profile) + ');\n';
}

function main(argv) {
  const target = argv[2];
  const at = argv.indexOf('--profile');
  if (!target || target.startsWith('--') || (at >= 0 && !argv[at + 1])) {
    process.stderr.write('usage: node web/fill/join.mjs <out> [--profile <file.json>]\n');
    return 2;
  }
  let text = joinBundle();
  if (at >= 0) {
    let profile;
    try {
      profile = JSON.parse(fs.readFileSync(argv[at + 1], 'utf8'));
    } catch (e) {
      process.stderr.write(`join: cannot read the profile ${argv[at + 1]}: ${e.message}\n`);
      return 1;
    }
    text += profileHandOver(profile);
  }
  fs.mkdirSync(path.dirname(path.resolve(target)), { recursive: true });
  fs.writeFileSync(target, text);
  return 0;
}

if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) {
  process.exitCode = main(process.argv);
}
