// The page's own inflate (src/web/inflate.js, for browsers without
// DecompressionStream) against node's zlib: every kind of deflate block,
// the longest match and the farthest distance, and data that ends early.
//
// usage: node inflate_test.js SRC-DIR
'use strict';
const fs = require('fs'), path = require('path'), zlib = require('zlib'), vm = require('vm');

const context = {};
vm.runInNewContext(fs.readFileSync(path.join(process.argv[2], 'src/web/inflate.js'), 'utf8') +
  ';this.inflate = kusabiInflate;', context);
const inflate = context.inflate;

// The same data every run.
let seed = 12345;
const random = (n) => Buffer.from(Array.from({ length: n }, () => (seed = (seed * 1103515245 + 12345) >>> 0) >>> 24));
const text = Buffer.from('∠D = ∠A + ∠B + ∠C; くさび形の角. '.repeat(500));
const cases = [
  ['empty', Buffer.alloc(0), {}],
  ['one byte', Buffer.from('A'), {}],
  ['random, stored blocks', random(200000), { level: 0 }],
  ['random at level 9 (stored where it does not shrink)', random(70000), { level: 9 }],
  ['text, dynamic Huffman', text, { level: 9 }],
  ['text, fixed Huffman', text, { strategy: zlib.constants.Z_FIXED }],
  ['a run: the longest match, a distance of 1', Buffer.alloc(100000, 7), { level: 9 }],
  ['level 1, many blocks', Buffer.concat([text, random(50000), text]), { level: 1, memLevel: 1 }],
];
// A distance of the last code (zlib looks at most 32,506 bytes back).
const block = random(300);
cases.push(['the same bytes 30,000 back', Buffer.concat([block, Buffer.alloc(30000 - 300, 32), block]), { level: 9 }]);

let failed = 0;
for (const [name, data, options] of cases) {
  const z = zlib.deflateSync(data, options);
  let got;
  try {
    got = Buffer.from(inflate(new Uint8Array(z)));
  } catch (e) {
    got = null;
    console.log('inflate: %s: threw %s', name, e.message);
  }
  if (!got || !got.equals(data)) {
    ++failed;
    console.log('inflate: %s: %s bytes back of %d', name, got ? got.length : 'no', data.length);
  }
}
// Data that ends early is refused, never read past its end.
const whole = zlib.deflateSync(Buffer.concat([text, random(3000)]), { level: 9 });
// (The last four bytes are zlib's checksum, which is not read.)
for (const cut of [3, 100, whole.length >> 1, whole.length - 5]) {
  const z = whole.subarray(0, cut);
  let threw = false;
  try {
    inflate(new Uint8Array(z));
  } catch (e) {
    threw = /ends early|no such|bad/.test(e.message);
  }
  if (!threw) {
    ++failed;
    console.log('inflate: data cut after %d bytes was not refused', cut);
  }
}
if (failed) process.exit(1);
console.log('inflate: %d streams inflated as zlib wrote them, and cut ones refused', cases.length);
