// ---- Marks in profile values ---------------------------------------------------------------

// A profile text starting with this is a fill-in hint left by the profile editor; it is
// never a value.
var HINT_PREFIX = '【填';

// Non-enumerable property of a derived profile copy naming the keys that were derived.
var DERIVED_MARK = '__zorvelDerived';

function isHint(v) { return typeof v === 'string' && v.trimStart().startsWith(HINT_PREFIX); }
