// ---- Module state (for the life of the page) --------------------------------------------------

// The library list asked for (one request at a time, LIBRARY_LIST), answered with { list, blocked }.
var LIST_REQUESTS = pendingRequests('');
var LIBRARY_LIST = 'list';
// File reads by request id ("att" and a number), each gathering its parts, name and mime.
var FILE_REQUESTS = pendingRequests('att');
var cardCounter = 0;

// ---- Small helpers ----------------------------------------------------------------------------

function holdsField(el) { return !!(el.querySelector && el.querySelector(FIELD_SEL)); }
function errMsg(e) { return txt(e && e.message != null ? e.message : e); }
