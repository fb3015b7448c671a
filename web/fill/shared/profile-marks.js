// ---- Marks in profile values ---------------------------------------------------------------

// A profile text starting with this is a fill-in hint left by the profile editor; it is
// never a value.
export var HINT_PREFIX = '【填';

// Non-enumerable property of a derived profile copy naming the keys that were derived.
export var DERIVED_MARK = '__zorvelDerived';

export function isHint(v) { return typeof v === 'string' && v.trimStart().startsWith(HINT_PREFIX); }
