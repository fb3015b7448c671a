// Joins the fill bundle's modules, in their fixed order, into the one script that the client embeds
// and injects into employer tabs.
//
//   node web/fill/join.mjs <out>        writes the joined bundle to <out>
//   node web/fill/join.mjs <out> --profile <file.json>
//                                       the same, followed by the profile hand-over that every
//                                       injection ends with (the end-to-end build, whose tabs have
//                                       no profile store behind them yet)
//   node web/fill/join.mjs <out> --test the test build (below)
//   import { joinBundle } from '.../join.mjs'; joinBundle()  gives the joined text (tests)
//
// The source of a module is a list of part files, one role each, named in manifest.json beside this
// file. The join wraps a module's parts into one function expression that runs at once: its first
// part, head.js, opens with the module's header comment (which the join puts above the function)
// followed by strict mode and the module's guard; its last part publishes what the module offers.
// Parts are written flush left; inside the function the join indents them by two spaces and puts
// one blank line between two parts. A module the manifest does not name is left out; nothing stands
// in for it. The join adds no code of its own beyond the wrapper and a separator that keeps one
// module's last line from running into the next one.
//
// The test build (joinBundle({ test: true }), --test) appends to a module, after its publication,
// the parts test-reach.json names for it: they hand the tests the module's internals. The shipped
// bundle, which the client embeds, never carries them.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath, pathToFileURL } from 'node:url';

const HERE = path.dirname(fileURLToPath(import.meta.url));
export const MANIFEST = 'manifest.json';
export const TEST_MANIFEST = 'test-reach.json';

// The order is fixed: fill-core comes first (fill-ai and fill-exec start only when it exists), the
// page entry last (it sets the run-once guard as the bundle's last statement).
export const MODULES = ['fill-core', 'fill-ai', 'fill-agent', 'fill-exec', 'fill-attach', 'fill-entry'];

const INDENT = '  ';

/** The manifest of `dir`: module name -> its part files, relative to `dir`. */
export function readManifest(dir = HERE) {
  const file = path.join(dir, MANIFEST);
  const manifest = JSON.parse(fs.readFileSync(file, 'utf8'));
  for (const [name, parts] of Object.entries(manifest)) {
    if (!MODULES.includes(name)) throw new Error(`${file}: no such module: ${name}`);
    if (!Array.isArray(parts) || !parts.length || parts.some((p) => typeof p !== 'string')) {
      throw new Error(`${file}: ${name} must list its part files`);
    }
    if (path.basename(parts[0]) !== 'head.js' || path.basename(parts[parts.length - 1]) !== 'publish.js') {
      throw new Error(`${file}: ${name} must begin with a head.js and end with a publish.js`);
    }
  }
  return manifest;
}

/** The test build's parts of `dir`: module name -> the parts appended after its publication. */
export function readTestManifest(dir = HERE) {
  const file = path.join(dir, TEST_MANIFEST);
  if (!fs.existsSync(file)) return {};
  const manifest = JSON.parse(fs.readFileSync(file, 'utf8'));
  for (const [name, parts] of Object.entries(manifest)) {
    if (!MODULES.includes(name)) throw new Error(`${file}: no such module: ${name}`);
    if (!Array.isArray(parts) || parts.some((p) => typeof p !== 'string')) throw new Error(`${file}: ${name} must list part files`);
  }
  return manifest;
}

/**
 * The modules the manifest of `dir` names, in bundle order, as { name, parts } (absolute paths);
 * with test set, each with the test build's parts after its own.
 */
export function presentModules(dir = HERE, { test = false } = {}) {
  const manifest = readManifest(dir);
  const extra = test ? readTestManifest(dir) : {};
  return MODULES.filter((name) => manifest[name])
    .map((name) => ({ name, parts: manifest[name].concat(extra[name] || []).map((p) => path.join(dir, p)) }));
}

/** Every part file of the bundle, test build included, once each (what a build depends on). */
export function partFiles(dir = HERE) {
  return [...new Set(presentModules(dir, { test: true }).flatMap((m) => m.parts))];
}

// A part opens with the import lines of what it uses of other parts of its module, and marks what
// it offers with `export` on its top-level declarations (flush left). Inside the module all parts
// share one scope, so the join removes both: the import lines (with the blank lines after them) and
// the keyword, leaving the declaration as it stands.
const IMPORT_RE = /^import\s*\{([^}]*)\}\s*from\s*'([^']+)';[ \t]*\n/;
const EXPORT_RE = /^export (?=(?:async\s+)?function\b|const\b|let\b|var\b|class\b)/gm;

/** A part's import lines, as [{ names, from }] (from: the imported part's path relative to the part), and the rest of its text. */
export function splitImports(source) {
  const imports = [];
  let rest = source.replace(/^(?:[ \t]*\n)+/, '');
  for (let m; (m = IMPORT_RE.exec(rest));) {
    imports.push({ names: m[1].split(',').map((n) => n.trim()).filter(Boolean), from: m[2] });
    rest = rest.slice(m[0].length);
  }
  return { imports, rest };
}

/** A part's text as its module carries it: without its import lines and export keywords. */
export function stripModuleSyntax(source) {
  return splitImports(source).rest.replace(EXPORT_RE, '');
}

function readPart(file) {
  const text = stripModuleSyntax(fs.readFileSync(file, 'utf8')).replace(/\s+$/, '').replace(/^(?:[ \t]*\n)+/, '');
  // Each part is compiled on its own first, in strict mode as inside its module, so that a syntax
  // error names its part file and line instead of surfacing as a broken bundle at injection time.
  // The wrapper stays on the part's first line: line numbers are the file's own.
  new vm.Script('(function () { "use strict"; ' + text + '\n});', { filename: file });
  // A part joins the one before it without a separator: opening with a bracket or a template it
  // would continue that part's last statement when it lacks its semicolon.
  const first = text.split('\n').find((line) => line.trim() && !line.trim().startsWith('//'));
  if (first && /^\s*[([`]/.test(first)) {
    throw new SyntaxError(`${file}: a part must not open with ( [ or \` (it would continue the part before it)`);
  }
  return text;
}

function indented(text) {
  return text.split('\n').map((line) => (line.trim() ? INDENT + line : '')).join('\n');
}

// The names a part declares at its top level (flush left): functions and variables.
const TOP_DECLARATION_RE = /^(?:async\s+)?function\s*\*?\s*([A-Za-z_$][\w$]*)|^(?:var|let|const)\s+([A-Za-z_$][\w$]*)/gm;

// All parts of a module share one scope, where a second declaration of a name would silently
// replace the first (a module's own helper and a shared one of the same name): refused.
function checkDeclarations(module, texts) {
  const first = new Map();
  texts.forEach((text, i) => {
    for (const m of text.matchAll(TOP_DECLARATION_RE)) {
      const name = m[1] || m[2];
      if (first.has(name)) {
        throw new SyntaxError(`${module.parts[i]}: ${name} is declared already in ${first.get(name)} (${module.name})`);
      }
      first.set(name, module.parts[i]);
    }
  });
}

/** One module's text: the head's comment, then the function that runs its parts in order. */
export function joinModule(module) {
  const texts = module.parts.map(readPart);
  checkDeclarations(module, texts);
  const [head, ...rest] = texts;
  const lines = head.split('\n');
  let n = 0;
  while (n < lines.length && lines[n].startsWith('//')) n++;
  const comment = lines.slice(0, n).join('\n');
  const body = [lines.slice(n).join('\n').replace(/^\s+/, ''), ...rest].map(indented).join('\n\n');
  const text = (comment ? comment + '\n' : '') + '(function () {\n' + body + '\n})();\n';
  new vm.Script(text, { filename: module.name + '.js' });
  return text;
}

/** The text of the module `name` as the bundle carries it (options: dir, test). */
export function moduleText(name, options = {}) {
  const m = presentModules(options.dir || HERE, options).find((x) => x.name === name);
  if (!m) throw new Error(`no module ${name} in the manifest`);
  return joinModule(m);
}

/**
 * The joined bundle text. The text ends with a line break: the injection script appends
 * "}window.__zorvelAiOn=..." right after it, which a module's trailing line comment must not swallow.
 * options.dir: where manifest and parts lie (the repository's web/fill by default);
 * options.modules: the names of the modules to join (default: every one the manifest names);
 * options.test: the test build.
 */
export function joinBundle(options = {}) {
  const dir = options.dir || HERE;
  let out = '';
  for (const m of presentModules(dir, options)) {
    if (options.modules && !options.modules.includes(m.name)) continue;
    out += joinModule(m).replace(/\s+$/, '') + '\n;\n';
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
  const known = (a, i) => a === '--test' || a === '--profile' || (at >= 0 && i === at + 1);
  if (!target || target.startsWith('--') || (at >= 0 && !argv[at + 1]) || !argv.slice(3).every((a, i) => known(a, i + 3))) {
    process.stderr.write('usage: node web/fill/join.mjs <out> [--profile <file.json>] [--test]\n');
    return 2;
  }
  let text = joinBundle({ test: argv.includes('--test') });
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
