// ---- Text helpers -----------------------------------------------------------------------------

function isText(v) { return typeof v === 'string'; }
function isMulti(kind) { return MULTI_KINDS.indexOf(kind) >= 0; }
