// ESLint for the page scripts under web/ (scripts/lint runs it). Three rules only: a name used but
// declared nowhere (a ReferenceError on the first page that takes that branch), a name declared and
// never used, and a name declared twice.
//
// The part files of web/fill are ES modules in syntax: each imports what it uses of other parts and
// exports what it offers (web/fill/join.mjs checks that the two agree and strips both). A module's
// head.js is its prologue inside the join's function wrapper, so it may end the module with a
// top-level `return`: those are linted as scripts with a global return. The other page scripts run
// as plain scripts in the page (tab-shell.js, tab-shortcuts.js, fill-page-world.js, the inline
// scripts of the two pages).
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
};

export default [
  {
    linterOptions: { reportUnusedDisableDirectives: 'error' },
  },
  // ai/head.js exports the core's handle and returns when there is none: neither a script nor a
  // module can hold both, so the join's own checks are all it gets.
  { ignores: ['web/fill/ai/head.js'] },
  {
    files: ['web/fill/**/*.js'],
    ignores: ['web/fill/*/head.js', 'web/fill/fill-page-world.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: browser },
    rules,
  },
  {
    files: ['web/fill/*/head.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'script',
      parserOptions: { ecmaFeatures: { globalReturn: true } },
      globals: browser,
    },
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
