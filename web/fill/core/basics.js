import { txt } from '../shared/text.js';

// ---------------------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------------------

export function own(obj, key) { return obj != null && typeof obj === 'object' && Object.prototype.hasOwnProperty.call(obj, key); }
export function isPlainObject(v) { return v != null && typeof v === 'object' && !Array.isArray(v); }
export function pad2(n) { return (n < 10 ? '0' : '') + n; }
export function required(f) { return f && f.required ? '需补充' : '未填'; }
export function labelOrPlaceholder(f) { return txt(f && f.label).trim() ? txt(f.label) : txt(f && f.placeholder); }
