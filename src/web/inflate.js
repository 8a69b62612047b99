// A zlib stream's bytes inflated, for a browser without DecompressionStream
// (Firefox before 113): the page's WebAssembly and script are delivered
// compressed. The canonical Huffman decoding of zlib's own reference
// decoder (puff), a bit at a time: it runs once, on about 60 kB, and only
// where the browser cannot do it itself.
function kusabiInflate(src) {
  var pos = 2, bit = 0, len = 0;  // past the two-byte zlib header
  var out = new Uint8Array(src.length * 4);
  var room = function (n) {
    if (len + n <= out.length) return;
    var grown = new Uint8Array(Math.max(out.length * 2, len + n));
    grown.set(out);
    out = grown;
  };
  var bits = function (n) {
    var v = 0;
    for (var i = 0; i < n; ++i) {
      if (pos >= src.length) throw new Error('inflate: the data ends early');
      v |= (src[pos] >> bit & 1) << i;
      if (++bit === 8) {
        bit = 0;
        ++pos;
      }
    }
    return v;
  };
  var table = function (lengths) {
    var counts = new Uint16Array(16), offsets = new Uint16Array(16);
    var symbols = new Uint16Array(lengths.length), i;
    for (i = 0; i < lengths.length; ++i) counts[lengths[i]]++;
    counts[0] = 0;
    for (i = 1; i < 16; ++i) offsets[i] = offsets[i - 1] + counts[i - 1];
    for (i = 0; i < lengths.length; ++i) if (lengths[i]) symbols[offsets[lengths[i]]++] = i;
    return { counts: counts, symbols: symbols };
  };
  var decode = function (t) {
    var code = 0, first = 0, index = 0;
    for (var l = 1; l < 16; ++l) {
      code |= bits(1);
      var count = t.counts[l];
      if (code - count < first) return t.symbols[index + code - first];
      index += count;
      first = first + count << 1;
      code <<= 1;
    }
    throw new Error('inflate: no such code');
  };
  var lengthBase = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83,
    99, 115, 131, 163, 195, 227, 258];
  var lengthBits = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
  var distBase = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025,
    1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577];
  var distBits = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12,
    12, 13, 13];
  var order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];
  var last, i;
  do {
    last = bits(1);
    var type = bits(2), lit, dist;
    if (type === 0) {
      // Stored: from the next whole byte, a length, its complement, the bytes.
      if (bit) {
        bit = 0;
        ++pos;
      }
      var n = src[pos] | src[pos + 1] << 8;
      pos += 4;
      if (pos + n > src.length) throw new Error('inflate: the data ends early');
      room(n);
      out.set(src.subarray(pos, pos + n), len);
      len += n;
      pos += n;
      continue;
    }
    if (type === 1) {
      var fixed = new Uint8Array(288 + 30);
      for (i = 0; i < 288; ++i) fixed[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
      fixed.fill(5, 288);
      lit = table(fixed.subarray(0, 288));
      dist = table(fixed.subarray(288));
    } else if (type === 2) {
      var nlit = bits(5) + 257, ndist = bits(5) + 1, ncode = bits(4) + 4;
      var codeLengths = new Uint8Array(19);
      for (i = 0; i < ncode; ++i) codeLengths[order[i]] = bits(3);
      var codes = table(codeLengths), lengths = new Uint8Array(nlit + ndist);
      for (i = 0; i < nlit + ndist;) {
        var sym = decode(codes);
        if (sym < 16) {
          lengths[i++] = sym;
          continue;
        }
        var repeat = sym === 16 ? 3 + bits(2) : sym === 17 ? 3 + bits(3) : 11 + bits(7);
        var value = sym === 16 ? lengths[i - 1] : 0;
        if (i + repeat > lengths.length || (sym === 16 && i === 0)) throw new Error('inflate: bad lengths');
        while (repeat--) lengths[i++] = value;
      }
      lit = table(lengths.subarray(0, nlit));
      dist = table(lengths.subarray(nlit));
    } else {
      throw new Error('inflate: no such block');
    }
    for (;;) {
      var s = decode(lit);
      if (s < 256) {
        room(1);
        out[len++] = s;
      } else if (s === 256) {
        break;
      } else {
        s -= 257;
        if (s >= 29) throw new Error('inflate: bad length');
        var count = lengthBase[s] + bits(lengthBits[s]), d = decode(dist);
        if (d >= 30) throw new Error('inflate: bad distance');
        var back = distBase[d] + bits(distBits[d]);
        if (back > len) throw new Error('inflate: distance too far back');
        room(count);
        for (var k = 0; k < count; ++k, ++len) out[len] = out[len - back];
      }
    }
  } while (!last);
  return out.subarray(0, len);
}
