// ESLint for the page scripts under web/ (scripts/lint runs it). Three rules only: a name used but
// declared nowhere (a ReferenceError on the first page that takes that branch), a name declared and
// never used, and a name declared twice.
//
// The part files of web/fill are ES modules in syntax: each imports what it uses of other parts and
// exports what it offers (web/fill/join.mjs checks that the two agree and strips both), and none
// holds a top-level return: a module's head.js says when the module does nothing with its
// `skipModule()`, which the join's wrapper calls. No part assigns to a name it imports: the part that
// declares a name is its one writer. The other page scripts run as plain scripts in the page
// (tab-shell.js, tab-shortcuts.js, fill-page-world.js, the inline scripts of the two pages).
import globals from 'globals';
import html from 'eslint-plugin-html';

// The browser's globals, less the methods every object has: ESLint counts `valueOf`, `toString` and
// the like as globals (the window inherits them), so a part that calls another part's `valueOf`
// without importing it would pass unseen.
const browser = {
  ...globals.browser,
  constructor: 'off',
  hasOwnProperty: 'off',
  isPrototypeOf: 'off',
  propertyIsEnumerable: 'off',
  toLocaleString: 'off',
  toString: 'off',
  valueOf: 'off',
};

const rules = {
  'no-undef': 'error',
  'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none' }],
  'no-redeclare': 'error',
  'no-import-assign': 'error',
};

export default [
  {
    linterOptions: { reportUnusedDisableDirectives: 'error' },
  },
  {
    files: ['web/fill/**/*.js'],
    ignores: ['web/fill/fill-page-world.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: browser },
    rules,
  },
  {
    files: ['web/tab-shell.js', 'web/tab-shortcuts.js', 'web/fill/fill-page-world.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'script', globals: browser },
    rules,
  },
  {
    files: ['web/*.html'],
    plugins: { html },
    languageOptions: { ecmaVersion: 2022, sourceType: 'script', globals: browser },
    rules,
  },
  {
    files: ['web/fill/join.mjs'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: globals.node },
    rules,
  },
];
