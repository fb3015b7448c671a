import { MULTI_KINDS } from './tables.js';

// ---- Text helpers -----------------------------------------------------------------------------

export function isText(v) { return typeof v === 'string'; }
export function isMulti(kind) { return MULTI_KINDS.indexOf(kind) >= 0; }
