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
// followed by strict mode; its last part publishes what the module offers. A module that runs only
// under a condition says so in its head with a function `skipModule()` (true: do nothing); the join
// puts the one early return of the wrapper right after the head, `if (skipModule()) return;`, so
// that no part holds a top-level return and each part is a module to ESLint as well.
// Parts are written flush left; inside the function the join indents them by two spaces and puts
// one blank line between two parts. A module the manifest does not name is left out; nothing stands
// in for it. The join adds no code of its own beyond the wrapper (with its guard) and a separator
// that keeps one module's last line from running into the next one.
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

// The head's guard: a top-level function of this name in head.js.
export const GUARD = 'skipModule';
const GUARD_RE = new RegExp('^function\\s+' + GUARD + '\\s*\\(', 'm');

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
  // The prefix stays on the part's first line: line numbers are the file's own. It is compiled as a
  // script body, not a function's, so a top-level return (which no module may hold) is refused too.
  new vm.Script('"use strict"; ' + text + '\n', { filename: file });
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

// ---- The import lines, checked as a linker checks them ------------------------------------------

// The floors of the parts, lowest first. A part imports only from its own floor or those below it,
// so the arrows between parts point down: text and DOM basics, then each module's tables, then the
// code that reads them. In fill-exec each floor is a folder: the scan (scan/) reads the page and
// never acts on it; the runner's primitives (runner/: one click, one key, one read-back) act; the
// date pickers (dates/) are driven with those primitives; the adapters (adapters/: one file per
// kind of control, chosen by the table of adapters/kinds.js) use the pickers; the runner's ops
// (ops/: one planned action, and its verification) hand each fill or select to its adapter;
// the AI bridge and the agent glue (glue/) use the ops; the whole-page fill and its review panel
// (fill-page/) sit on top. A part is on the first floor that names its file or a folder above it.
// head.js and publish.js, the prologue and epilogue of a module, and the test build's parts stand
// outside the table.
export const FLOORS = [
  ['shared', ['shared/']],
  ['tables', ['core/tables/', 'exec/tables/', 'ai/tables.js', 'agent/tables.js', 'attach/tables.js', 'entry/tables.js']],
  ['exec dom', ['exec/dom.js']],
  ['scan', ['exec/scan/']],
  ['runner primitives', ['exec/runner/']],
  ['dates', ['exec/dates/']],
  ['adapters', ['exec/adapters/']],
  ['runner ops', ['exec/ops/']],
  ['glue', ['exec/glue/']],
  ['fill-page', ['exec/fill-page/']],
  ['module code', ['core/', 'ai/', 'agent/', 'attach/', 'entry/']],
];

/** The floor of a part (its path relative to the parts' folder) as an index of `floors`, or -1. */
export function floorOf(rel, floors = FLOORS) {
  return floors.findIndex(([, paths]) => paths.some((p) => (p.endsWith('/') ? rel.startsWith(p) : rel === p)));
}

const EXPORTED_RE = /^export (?:async\s+)?function\s*\*?\s*([A-Za-z_$][\w$]*)|^export class\s+([A-Za-z_$][\w$]*)|^export (?:var|let|const)\s+(.*)$/gm;

// The names a part exports: each export's declared name; a var statement's further declarators
// on its first line (`export var A = 1, B = 2;`) as well.
function exportedNames(text) {
  const names = [];
  for (const m of text.matchAll(EXPORTED_RE)) {
    if (m[1] || m[2]) names.push(m[1] || m[2]);
    else for (const d of m[3].matchAll(/(?:^|,\s*)([A-Za-z_$][\w$]*)\s*=/g)) names.push(d[1]);
  }
  return names;
}

function isFrame(rel) { return /(?:^|\/)(?:head|publish)\.js$/.test(rel); }

// A part assigns to no name it imports: the part that declares a name is its one writer (a real
// module refuses the write; inside the joined module it would silently change every other part's
// value). Read from the part's text with its comments and literals blanked out, so a local variable
// that shadows an imported name and is assigned counts as well: rename the local.
function blanked(text) {
  return text.replace(/\/\*[\s\S]*?\*\/|\/\/[^\n]*|'(?:[^'\\\n]|\\.)*'|"(?:[^"\\\n]|\\.)*"|`(?:[^`\\]|\\.)*`/g, (m) => m.replace(/[^\n]/g, ' '));
}
const ASSIGN_OPS = '(?:[-+*/%&|^]|\\*\\*|<<|>>>?|&&|\\|\\||\\?\\?)?=(?![=>])';

function importWrites(rel, text, imports) {
  const body = blanked(splitImports(text).rest);
  const faults = [];
  for (const n of imports.flatMap((i) => i.names)) {
    const name = n.replace(/\$/g, '\\$');
    const free = '(?<![\\w$]|\\.\\s*)' + name + '(?![\\w$])';
    const m = new RegExp(free + '\\s*' + ASSIGN_OPS + '|(?:\\+\\+|--)\\s*' + free + '|' + free + '\\s*(?:\\+\\+|--)').exec(body);
    if (!m) continue;
    const line = body.slice(0, m.index).split('\n').length + text.split('\n').length - splitImports(text).rest.split('\n').length;
    faults.push(`${rel}:${line}: assigns to ${n}, which it imports; write it through a function of the part that declares it`);
  }
  return faults;
}

// Parts that import each other, however far round, cannot be read one after the other, and a floor
// table would let the circle stand when its parts share a floor: every circle is a fault, named by
// its parts in import order. `info` is the graph (part -> its imports); outside(rel) leaves out the
// frames and the test build's parts, which import from anything.
function circleFaults(info, outside) {
  const edges = new Map();
  for (const [rel, { imports }] of info) {
    if (outside(rel)) continue;
    const to = imports.map(({ from }) => path.posix.normalize(path.posix.join(path.posix.dirname(rel), from)));
    edges.set(rel, [...new Set(to)].filter((t) => info.has(t) && !outside(t)));
  }
  const faults = [];
  const state = new Map(); // rel -> 1 while on the path, 2 once done
  const trail = [];
  const visit = (rel) => {
    state.set(rel, 1);
    trail.push(rel);
    for (const t of edges.get(rel)) {
      if (state.get(t) === 1) {
        const circle = trail.slice(trail.indexOf(t)).concat([t]);
        faults.push(`${rel}: import from a circle ${circle.join(' -> ')}; move the helper the circle hangs on into a part below both`);
      } else if (!state.has(t)) visit(t);
    }
    trail.pop();
    state.set(rel, 2);
  };
  for (const rel of [...edges.keys()].sort()) if (!state.has(rel)) visit(rel);
  return faults;
}

/**
 * The faults of the import lines of the parts in `dir` (manifest and test build), each as a message
 * that says what to do; empty when every import is sound. A fault is an imported name that the
 * imported part does not export, an import of a part that a module holding the importer does not
 * list, an export that no part imports, an import that runs up a floor, a circle of imports, or an
 * assignment to an imported name.
 */
export function importFaults(dir = HERE, floors = FLOORS) {
  const manifest = readManifest(dir);
  const tests = readTestManifest(dir);
  const testParts = new Set(Object.values(tests).flat());
  const modulesOf = new Map(); // part -> the part sets of the modules (test build included) that hold it
  for (const name of MODULES) {
    const parts = new Set((manifest[name] || []).concat(tests[name] || []));
    for (const p of parts) modulesOf.set(p, (modulesOf.get(p) || []).concat([parts]));
  }
  const info = new Map();
  const faults = [];
  for (const rel of modulesOf.keys()) {
    const text = fs.readFileSync(path.join(dir, rel), 'utf8');
    const { imports } = splitImports(text);
    info.set(rel, { imports, exports: exportedNames(text) });
    faults.push(...importWrites(rel, text, imports));
  }
  const used = new Set();
  for (const [rel, { imports }] of info) {
    for (const { names, from } of imports) {
      const target = path.posix.normalize(path.posix.join(path.posix.dirname(rel), from));
      const where = `${rel}: import from '${from}'`;
      if (!modulesOf.get(rel).every((parts) => parts.has(target))) {
        faults.push(`${where}: ${target} is not a part of every module that holds ${rel}; list it in ${MANIFEST}, or import from a part that is`);
        continue;
      }
      const offered = info.get(target).exports;
      for (const n of names) {
        if (!offered.includes(n)) faults.push(`${where}: ${target} exports no ${n}; export it there, or import it from the part that declares it`);
        used.add(target + ' ' + n);
      }
      if (isFrame(rel) || testParts.has(rel)) continue;
      const a = floorOf(rel, floors), b = floorOf(target, floors);
      if (a < 0) faults.push(`${rel}: on no floor; add it to FLOORS in join.mjs`);
      else if (b > a) faults.push(`${where}: runs up from the floor "${floors[a][0]}" to "${floors[b][0]}"; move what it uses down, or the importer up`);
    }
  }
  faults.push(...circleFaults(info, (rel) => isFrame(rel) || testParts.has(rel)));
  for (const [rel, { exports }] of info) {
    if (testParts.has(rel)) continue;
    for (const n of exports) {
      if (n === GUARD && isFrame(rel)) continue; // the join's wrapper calls it
      if (!used.has(rel + ' ' + n)) faults.push(`${rel}: exports ${n}, which no part imports; drop the export (or the name, when nothing uses it)`);
    }
  }
  return faults;
}

// Every join checks the import lines of the whole bundle first.
function checkImports(dir) {
  const faults = importFaults(dir);
  if (faults.length) throw new SyntaxError(`the import lines of the fill parts in ${dir} are not sound:\n  ` + faults.join('\n  '));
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
  const guard = GUARD_RE.test(head) ? ['if (' + GUARD + '()) return;'] : [];
  const body = [lines.slice(n).join('\n').replace(/^\s+/, ''), ...guard, ...rest].map(indented).join('\n\n');
  const text = (comment ? comment + '\n' : '') + '(function () {\n' + body + '\n})();\n';
  new vm.Script(text, { filename: module.name + '.js' });
  return text;
}

/** The text of the module `name` as the bundle carries it (options: dir, test). */
export function moduleText(name, options = {}) {
  checkImports(options.dir || HERE);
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
  checkImports(dir);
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
