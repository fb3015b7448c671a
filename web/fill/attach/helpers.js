import { txt } from '../shared/text.js';
import { pendingRequests } from '../shared/pending.js';
import { FIELD_SEL } from './tables.js';

// ---- Module state (for the life of the page) --------------------------------------------------

// The library list asked for (one request at a time, LIBRARY_LIST), answered with { list, blocked }.
export var LIST_REQUESTS = pendingRequests('');
export var LIBRARY_LIST = 'list';
// File reads by request id ("att" and a number), each gathering its parts, name and mime.
export var FILE_REQUESTS = pendingRequests('att');
export var cardCounter = 0;

// ---- Small helpers ----------------------------------------------------------------------------

export function holdsField(el) { return !!(el.querySelector && el.querySelector(FIELD_SEL)); }
export function errMsg(e) { return txt(e && e.message != null ? e.message : e); }
