import { inLoginBox } from '../../shared/login-box.js';
import { FILL_TEXT } from '../tables/texts.js';
import { ownDisplay } from '../runner/shown-date.js';
import { clearPick } from '../dates/shown.js';
import { AGENT_TRACE_MAX } from '../tables/fill-page.js';
import { TEST_HOOKS } from '../../shared/globals.js';

// ---- The agent's side of a fill ---------------------------------------------------------------

export function loginBoxed(el) { return !!el && inLoginBox(el); }

// What a control shows for the agent's before-and-after comparison.
export function agentShown(input) {
  try { return String(ownDisplay(input) || ''); } catch (e) { return ''; }
}

// After a failed agent run: a control that shows something new is emptied again. The words to add
// to the reason: emptied, or a value left for the user to correct.
export async function undoAgentValue(input, before) {
  var now = agentShown(input);
  if (!now || now === before) return '';
  var ok = false;
  try { ok = !!(await clearPick(input)); } catch (e) { ok = false; }
  var left = agentShown(input);
  return ok && (!left || left === before) ? FILL_TEXT.cleared : FILL_TEXT.leftValue;
}

// In the test build with its debug flag set, every agent step goes to the trace array (at most
// AGENT_TRACE_MAX records, kept in the page, never sent).
export function agentTrace(rec) {
  var t = TEST_HOOKS.agentTrace ? TEST_HOOKS.agentTrace() : null;
  if (Array.isArray(t) && t.length < AGENT_TRACE_MAX) t.push(rec);
}
