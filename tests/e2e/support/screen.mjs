// What the screen shows, as opposed to what a page's DOM holds: a page reports its new state at once,
// but the client draws it later (much later on a busy machine), so a screenshot taken on the report
// may still show the state before. A picture is the whole screen as raw RGB; a step of a run waits
// until its checks pass on one picture, and that picture is the step's screenshot.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import zlib from 'node:zlib';
import { promisify } from 'node:util';

const run = promisify(execFile);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The screen of an X display as { width, height, data } (8-bit RGB, row by row).
export async function grab(display, { width = 1920, height = 1080 } = {}) {
  const { stdout } = await run('import', ['-display', display, '-window', 'root', '-depth', '8', 'rgb:-'],
    { encoding: 'buffer', maxBuffer: 4 * width * height });
  if (stdout.length !== 3 * width * height) throw new Error(`screen grab of ${stdout.length} bytes, not ${width} × ${height} RGB`);
  return { width, height, data: stdout };
}

// "#RRGGBB" or "rgb(r, g, b)" (as getComputedStyle gives it) as [r, g, b].
export function rgbOf(colour) {
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(colour);
  if (hex) return hex.slice(1).map((h) => parseInt(h, 16));
  const fn = /^rgba?\((\d+),\s*(\d+),\s*(\d+)/.exec(colour);
  if (fn) return fn.slice(1).map(Number);
  throw new Error(`not a colour: ${colour}`);
}

// Whether the pixel at (x, y) is within `tolerance` (each channel) of the colour.
export function isColour(picture, x, y, colour, tolerance = 6) {
  const [r, g, b] = rgbOf(colour);
  const i = 3 * (y * picture.width + x);
  const d = picture.data;
  return Math.abs(d[i] - r) <= tolerance && Math.abs(d[i + 1] - g) <= tolerance && Math.abs(d[i + 2] - b) <= tolerance;
}

// The top of the first input drawn down the column x between top and bottom: the first line in the
// input's border colour with its white inside 3 pixels below; null while none is drawn.
export function inputTopAt(picture, x, { top, bottom }, border) {
  for (let y = top; y < bottom - 4; y++) {
    if (isColour(picture, x, y, border) && isColour(picture, x, y + 3, '#ffffff')) return y;
  }
  return null;
}

// A box { left, top, right, bottom } cut to the picture, in whole pixels; null when nothing is left.
function clip(picture, box) {
  const left = Math.max(0, Math.ceil(box.left));
  const top = Math.max(0, Math.ceil(box.top));
  const right = Math.min(picture.width, Math.floor(box.right));
  const bottom = Math.min(picture.height, Math.floor(box.bottom));
  return right > left && bottom > top ? { left, top, right, bottom } : null;
}

// How many pixels of the box are within `tolerance` (each channel) of the colour.
export function countColour(picture, box, colour, tolerance = 24) {
  const [r, g, b] = rgbOf(colour);
  const c = clip(picture, box);
  let n = 0;
  if (!c) return 0;
  for (let y = c.top; y < c.bottom; y++) {
    for (let x = c.left, i = 3 * (y * picture.width + x); x < c.right; x++, i += 3) {
      const d = picture.data;
      if (Math.abs(d[i] - r) <= tolerance && Math.abs(d[i + 1] - g) <= tolerance && Math.abs(d[i + 2] - b) <= tolerance) n++;
    }
  }
  return n;
}

// How many pixels of the box differ between two pictures of the same screen.
export function countChanged(a, b, box = { left: 0, top: 0, right: a.width, bottom: a.height }) {
  const c = clip(a, box);
  let n = 0;
  if (!c) return 0;
  for (let y = c.top; y < c.bottom; y++) {
    for (let x = c.left, i = 3 * (y * a.width + x); x < c.right; x++, i += 3) {
      if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2]) n++;
    }
  }
  return n;
}

// Checks a picture must pass, as data:
//   { what, box, colour, atLeast, tolerance }  at least `atLeast` pixels of the box have the colour
//                                                (an element with that background or text is drawn)
//   { what, box, fewerThan, colour }            fewer than `fewerThan` have it (the element is gone)
//   { what, box, changedFrom, atLeast }         at least `atLeast` pixels of the box differ from the
//                                                earlier picture `changedFrom` (the state drawn there
//                                                is not the one before)
//   { what, box, found }                        found(picture) finds what it looks for
// Each check returns what it saw, for the error of a wait that runs out.
export function failing(picture, checks) {
  const out = [];
  for (const c of checks) {
    if (c.found) {
      if (!c.found(picture)) out.push(`${c.what}: not found`);
    } else if (c.changedFrom) {
      const n = countChanged(picture, c.changedFrom, c.box);
      if (n < c.atLeast) out.push(`${c.what}: ${n} pixels changed, want ${c.atLeast}`);
    } else if (c.fewerThan !== undefined) {
      const n = countColour(picture, c.box, c.colour, c.tolerance);
      if (n >= c.fewerThan) out.push(`${c.what}: ${n} pixels of ${c.colour}, want fewer than ${c.fewerThan}`);
    } else {
      const n = countColour(picture, c.box, c.colour, c.tolerance);
      if (n < c.atLeast) out.push(`${c.what}: ${n} pixels of ${c.colour}, want ${c.atLeast}`);
    }
  }
  return out;
}

// Grabs the screen until one picture passes every check (`checks` is called anew for each grab, so
// that it can follow the page's latest report) and returns that picture. The bound only ends a wait
// whose picture never comes; its error names what was waited for and what the last picture lacked.
export async function waitForScreen(display, checks, { what, timeoutMs = 120000, intervalMs = 250 } = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const picture = await grab(display);
    const missing = failing(picture, await checks());
    if (!missing.length) return picture;
    if (Date.now() > end) throw new Error(`timed out waiting for the screen to show ${what}: ${missing.join('; ')}`);
    await sleep(intervalMs);
  }
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = CRC_TABLE[(c ^ byte) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}

// Writes the picture as a PNG file (8-bit RGB, no filter): the very picture the checks passed on.
export function savePicture(picture, file) {
  const { width, height, data } = picture;
  const rows = Buffer.alloc((3 * width + 1) * height);
  for (let y = 0; y < height; y++) data.copy(rows, y * (3 * width + 1) + 1, 3 * y * width, 3 * (y + 1) * width);
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  fs.writeFileSync(file, Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(rows, { level: 6 })), chunk('IEND', Buffer.alloc(0))]));
  return file;
}
