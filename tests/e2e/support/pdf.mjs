// A real, small PDF for attachment tests: one A4 page with a line of text (its content stream
// deflated) and an embedded file stream of `binaryBytes` pseudo-random bytes (every byte value,
// NULs and CR/LF included), a binary marker comment after the header, and a correct cross-reference
// table, so that a reader opens it and a byte lost, moved or re-encoded on the way shows.
import zlib from 'node:zlib';

// Bytes from a fixed seed (xorshift32): the same file on every run.
function pseudoRandom(n, seed) {
  const out = Buffer.alloc(n);
  let x = seed >>> 0 || 1;
  for (let i = 0; i < n; i++) {
    x ^= x << 13; x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5; x >>>= 0;
    out[i] = x & 255;
  }
  return out;
}

export function makePdf({ text = 'Resume', binaryBytes = 4096, seed = 2026 } = {}) {
  const content = zlib.deflateSync(Buffer.from(`BT /F1 18 Tf 72 770 Td (${text}) Tj ET\n`, 'latin1'));
  const blob = pseudoRandom(binaryBytes, seed);
  const objects = [
    Buffer.from('<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(data.bin) 6 0 R] >> >> >>'),
    Buffer.from('<< /Type /Pages /Kids [3 0 R] /Count 1 >>'),
    Buffer.from('<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R ' +
      '/Resources << /Font << /F1 5 0 R >> >> >>'),
    Buffer.concat([Buffer.from(`<< /Length ${content.length} /Filter /FlateDecode >>\nstream\n`), content,
      Buffer.from('\nendstream')]),
    Buffer.from('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>'),
    Buffer.from('<< /Type /Filespec /F (data.bin) /EF << /F 7 0 R >> >>'),
    Buffer.concat([Buffer.from(`<< /Type /EmbeddedFile /Length ${blob.length} >>\nstream\n`), blob,
      Buffer.from('\nendstream')]),
  ];
  const parts = [Buffer.from('%PDF-1.7\n%'), Buffer.from([0xe2, 0xe3, 0xcf, 0xd3]), Buffer.from('\n')];
  let at = parts.reduce((n, p) => n + p.length, 0);
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(at);
    const obj = Buffer.concat([Buffer.from(`${i + 1} 0 obj\n`), body, Buffer.from('\nendobj\n')]);
    parts.push(obj);
    at += obj.length;
  });
  const xref = [`xref\n0 ${objects.length + 1}\n`, '0000000000 65535 f \n',
    ...offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`),
    `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${at}\n%%EOF\n`].join('');
  parts.push(Buffer.from(xref, 'latin1'));
  return Buffer.concat(parts);
}
