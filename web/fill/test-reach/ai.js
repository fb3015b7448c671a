import { foldText, leakCheck } from '../shared/leak-check.js';
import { KEY_RE, MARK } from '../ai/tables.js';
import { listButtonConflict } from '../ai/plan-check.js';
import { markEntryReliability } from '../ai/merge.js';

// ---- Reach-ins for the bundle's tests -----------------------------------------------------------
// Joined after the module's publication in the test build only (join.mjs --test); the shipped
// bundle never carries them.

Object.assign(window.__zorvelAI, {
  MARK: MARK, KEY_RE: KEY_RE, normText: foldText, leakCheck: leakCheck, listButtonConflict: listButtonConflict,
  markEntryReliability: markEntryReliability,
});
