import { pendingRequests } from '../shared/pending.js';

// ---- Module state (for the life of the page) --------------------------------------------------

// The library list asked for (one request at a time, LIBRARY_LIST), answered with { list, blocked }.
export var LIST_REQUESTS = pendingRequests('');
export var LIBRARY_LIST = 'list';
// File reads by request id ("att" and a number), each gathering its parts, name and mime.
export var FILE_REQUESTS = pendingRequests('att');

// ---- Small helpers ----------------------------------------------------------------------------

