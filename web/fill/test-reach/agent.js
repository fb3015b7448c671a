import { normText } from '../shared/text.js';
import { stepLeakValues } from '../shared/leak-check.js';
import { inLoginBox } from '../shared/login-box.js';
import { NO_RESULT_RE } from '../shared/suggest-words.js';
import { ACTIONS, MAX_RE, STEP_OPS, SUBMIT_LIKE, YEAR_ONLY_RE } from '../agent/tables.js';
import { dateExact, dateNumOf, monthView } from '../agent/values.js';
import { textMatchesIn } from '../agent/matching.js';
import { checkReadback, execAction, findPager } from '../agent/actions.js';
import { nativeSelectFill } from '../agent/native-select.js';
import { cleanupField } from '../agent/cleanup.js';

// ---- Reach-ins for the bundle's tests -----------------------------------------------------------
// Joined after the module's publication in the test build only (join.mjs --test); the shipped
// bundle never carries them.

Object.assign(window.__zorvelAgent, {
  ACTIONS: ACTIONS, STEP_OPS: STEP_OPS, SUBMIT_LIKE: SUBMIT_LIKE, MAX_RE: MAX_RE, YEAR_ONLY_RE: YEAR_ONLY_RE,
  NO_RESULT_RE: NO_RESULT_RE, normText: normText, dateNumOf: dateNumOf, dateExact: dateExact, monthView: monthView,
  textMatchesIn: textMatchesIn, stepLeakValues: stepLeakValues, execAction: execAction, checkReadback: checkReadback,
  findPager: findPager, nativeSelectFill: nativeSelectFill, cleanupField: cleanupField, inLoginBox: inLoginBox,
});
