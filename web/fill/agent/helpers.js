// ---- Text helpers -----------------------------------------------------------------------------

function txt(v) { return v == null ? '' : String(v); }
function normText(s) { return txt(s).normalize('NFKC').replace(/\s+/g, '').toLowerCase(); }
function arr(list) { return Array.prototype.slice.call(list || []); }
function isText(v) { return typeof v === 'string'; }
function sleep(ms) { return new Promise(function (r) { setTimeout(r, ms); }); }
function isMulti(kind) { return MULTI_KINDS.indexOf(kind) >= 0; }
