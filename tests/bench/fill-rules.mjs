// Figures (prints, asserts nothing): how much of the fill bundle's rules are still written inside
// code rather than in the tables at the top of their module. Per folder of web/fill: the regular
// expression literals inside function bodies, the numeric literals inside function bodies other
// than 0, 1 and 2 (a first, a step, a pair), an array index (m[3]) or a radix, and the functions longer than 80 lines with their
// nesting depth. A literal at a module's top level (a table) is not counted; a literal inside a
// function written in a table (a rule's check) is.
//
//   node tests/bench/fill-rules.mjs            the figures per folder, then the long functions
//   node tests/bench/fill-rules.mjs --list     the same, then every counted literal (file:line)
//   node tests/bench/fill-rules.mjs --list core/plan.js ...   only these parts (paths under web/fill)
//   node tests/bench/fill-rules.mjs --root DIR              the parts of another copy's web/fill
//
// Nesting counts the blocks a statement sits in: each if/else branch, loop, switch, try/catch and
// nested function adds one level below the function's own body.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as espree from 'espree';

const rootAt = process.argv.indexOf('--root');
const ROOT = rootAt > 0 ? path.resolve(process.argv[rootAt + 1])
  : path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../web/fill');
// A function is long past this many lines (the lines from its first to its last, both counted).
const LONG_LINES = 80;
// Numbers too plain to name: a start, a step, a pair.
const TRIVIAL = new Set([0, 1, 2]);

const args = process.argv.slice(2);
const list = args.includes('--list');
const only = args.filter((a, i) => !a.startsWith('--') && args[i - 1] !== '--root');

function partFiles(dir) {
  const out = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) out.push(...partFiles(p));
    else if (e.name.endsWith('.js') && e.name !== 'fill-page-world.js') out.push(p);
  }
  return out.sort();
}

const isFunction = (n) => n && /^(?:FunctionDeclaration|FunctionExpression|ArrowFunctionExpression)$/.test(n.type);
const isParseInt = (c) => (c.type === 'Identifier' && c.name === 'parseInt') ||
  (c.type === 'MemberExpression' && c.property.name === 'parseInt');
const NESTS = new Set(['IfStatement', 'ForStatement', 'ForInStatement', 'ForOfStatement', 'WhileStatement',
  'DoWhileStatement', 'SwitchStatement', 'TryStatement', 'CatchClause']);

// The name a function is known by: its own, the variable, property or table row it is written to.
function functionName(node, parent) {
  if (node.id) return node.id.name;
  if (parent && parent.type === 'VariableDeclarator' && parent.id.type === 'Identifier') return parent.id.name;
  if (parent && parent.type === 'Property' && parent.key) return parent.key.name || String(parent.key.value);
  if (parent && parent.type === 'AssignmentExpression' && parent.left.type === 'MemberExpression') {
    return parent.left.property.name || '(member)';
  }
  return '(anonymous)';
}

// Calls visit.fn(record) for each outermost function and visit.node(node, record, depth, parent) for
// every node inside one, depth being the levels below that function's body.
function walk(node, visit, parent = null, top = null, depth = 0) {
  if (!node || typeof node.type !== 'string') return;
  if (isFunction(node)) {
    if (!top) {
      top = { name: functionName(node, parent), line: node.loc.start.line,
        lines: node.loc.end.line - node.loc.start.line + 1, nesting: 0 };
      visit.fn(top);
    } else depth++;
  } else if (top && NESTS.has(node.type)) {
    // An else-if chain is one level, as it reads.
    if (!(parent && parent.type === 'IfStatement' && parent.alternate === node)) depth++;
  }
  if (top) visit.node(node, top, depth, parent);
  for (const key of Object.keys(node)) {
    if (key === 'loc' || key === 'range') continue;
    const v = node[key];
    if (Array.isArray(v)) v.forEach((c) => walk(c, visit, node, top, depth));
    else if (v && typeof v.type === 'string') walk(v, visit, node, top, depth);
  }
}

const folders = new Map();
const longOnes = [];
const found = [];
for (const file of partFiles(ROOT)) {
  const rel = path.relative(ROOT, file);
  if (only.length && !only.includes(rel)) continue;
  const folder = path.dirname(rel);
  const src = fs.readFileSync(file, 'utf8');
  const ast = espree.parse(src, { ecmaVersion: 2022, sourceType: 'module', loc: true, range: true });
  const f = folders.get(folder) || { files: 0, regex: 0, numbers: 0, long: 0 };
  f.files++;
  folders.set(folder, f);
  // Each outermost function's deepest nesting; nested functions count toward their outermost one.
  const outers = [];
  walk(ast, {
    fn(rec) { outers.push(rec); },
    node(n, fn, depth, parent) {
      fn.nesting = Math.max(fn.nesting, depth);
      if (n.type !== 'Literal') return;
      const at = rel + ':' + n.loc.start.line;
      if (n.regex) { f.regex++; found.push({ at, kind: 're', text: '/' + n.regex.pattern + '/' + n.regex.flags }); }
      else if (typeof n.value === 'number' && !TRIVIAL.has(n.value)) {
        // A negative number is written as a unary minus before its literal: -1 is as plain as 1.
        if (n.value === 1 && parent && parent.type === 'UnaryExpression') return;
        if (parent && parent.type === 'MemberExpression' && parent.computed && parent.property === n) return;
        if (parent && parent.type === 'CallExpression' && parent.arguments[1] === n && isParseInt(parent.callee)) return;
        f.numbers++;
        found.push({ at, kind: 'num', text: src.slice(n.range[0], n.range[1]) });
      }
    },
  });
  for (const r of outers) {
    if (r.lines > LONG_LINES) { f.long++; longOnes.push({ at: rel + ':' + r.line, name: r.name, lines: r.lines, nesting: r.nesting }); }
  }
}

const pad = (s, n) => String(s).padEnd(n);
const total = { files: 0, regex: 0, numbers: 0, long: 0 };
console.log(pad('folder', 22) + pad('parts', 7) + pad('re in bodies', 14) + pad('numbers in bodies', 19) + 'functions > ' + LONG_LINES + ' lines');
for (const [name, f] of [...folders].sort()) {
  console.log(pad(name, 22) + pad(f.files, 7) + pad(f.regex, 14) + pad(f.numbers, 19) + f.long);
  for (const k of Object.keys(total)) total[k] += f[k];
}
console.log(pad('all', 22) + pad(total.files, 7) + pad(total.regex, 14) + pad(total.numbers, 19) + total.long);
console.log('\nfunctions over ' + LONG_LINES + ' lines (lines, deepest nesting):');
for (const l of longOnes.sort((a, b) => b.lines - a.lines)) console.log('  ' + pad(l.at, 34) + pad(l.name, 26) + l.lines + ' lines, nesting ' + l.nesting);
if (list) {
  console.log('\nliterals in function bodies:');
  for (const x of found) console.log('  ' + pad(x.at, 34) + pad(x.kind, 5) + x.text);
}
