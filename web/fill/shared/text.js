// ---- Text helpers ---------------------------------------------------------------------------
// The small steps every module of the bundle takes on texts and lists.

export function txt(v) { return v == null ? '' : String(v); }

// An array of a list-like value (a NodeList, arguments); nothing gives an empty array.
export function arr(list) { return Array.prototype.slice.call(list || []); }

// Blanks collapsed to one and trimmed.
export function collapse(s) { return txt(s).replace(/\s+/g, ' ').trim(); }

// Every blank removed: Ant Design writes "提 交" for 提交.
export function tight(s) { return txt(s).replace(/\s+/g, ''); }

// Compatibility forms folded (full-width letters and digits), every blank removed, lower case: two
// texts a person reads as the same compare equal.
export function normText(s) { return txt(s).normalize('NFKC').replace(/\s+/g, '').toLowerCase(); }

// A label as the vocabulary compares it: blanks, colons and required stars removed, lower case.
export function norm(s) { return txt(s).replace(/[\s:：*＊]/g, '').toLowerCase(); }
