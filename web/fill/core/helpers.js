// ---------------------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------------------

function own(obj, key) { return obj != null && typeof obj === 'object' && Object.prototype.hasOwnProperty.call(obj, key); }
function isPlainObject(v) { return v != null && typeof v === 'object' && !Array.isArray(v); }
function pad2(n) { return (n < 10 ? '0' : '') + n; }
function required(f) { return f && f.required ? '需补充' : '未填'; }
function labelOrPlaceholder(f) { return txt(f && f.label).trim() ? txt(f.label) : txt(f && f.placeholder); }
