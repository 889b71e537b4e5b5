// PNG files made in the test: one colour, or random noise (which no compressor shrinks,
// the most a decoder has to work through for its size); and the game's own pictures read
// back (8-bit RGBA as the asset generator writes them, or palettes).
"use strict";
const zlib = require("zlib");

const CRC_TABLE = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// An RGB PNG of width x height whose rows come from row(y, buffer of width * 3 bytes).
function png(width, height, row) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits per sample
  header[9] = 2;  // RGB
  const stride = width * 3 + 1;
  const raw = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) row(y, raw.subarray(y * stride + 1, (y + 1) * stride));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header), chunk("IDAT", zlib.deflateSync(raw, {level: 1})),
    chunk("IEND", Buffer.alloc(0))]);
}

function solidPng(width, height, [r, g, b]) {
  return png(width, height, (y, out) => {
    for (let x = 0; x < width; x++) out.set([r, g, b], x * 3);
  });
}

function noisePng(width, height) {
  const crypto = require("crypto");
  return png(width, height, (y, out) => crypto.randomFillSync(out));
}

// {width, height, rgba} of an 8-bit RGBA or 8-bit palette PNG that is not interlaced;
// throws on any other.
function readRgbaPng(bytes) {
  let at = 8, width = 0, height = 0, paletted = false, palette = null, alpha = null;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      paletted = body[9] === 3;
      if (body[8] !== 8 || (body[9] !== 6 && !paletted) || body[12] !== 0)
        throw new Error("not 8-bit RGBA or palette");
    } else if (type === "PLTE") {
      palette = body;
    } else if (type === "tRNS") {
      alpha = body;
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const step = paletted ? 1 : 4, stride = width * step;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= step ? rows[y * stride + i - step] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i >= step && y > 0 ? rows[(y - 1) * stride + i - step] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      if (predicted === undefined) throw new Error("unknown row filter " + filter);
      rows[y * stride + i] = (line[i] + predicted) & 0xff;
    }
  }
  if (!paletted) return {width, height, rgba: rows};
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    const entry = rows[i];
    rgba.set(palette.subarray(entry * 3, entry * 3 + 3), i * 4);
    rgba[i * 4 + 3] = alpha && entry < alpha.length ? alpha[entry] : 255;
  }
  return {width, height, rgba};
}

module.exports = {png, solidPng, noisePng, readRgbaPng};
