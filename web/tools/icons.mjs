// Draws the page's app icons (a razor over a dab of shaving cream on the game's purple) and
// writes them as PNG files: icon-N.png (rounded, for purpose "any") and icon-maskable-N.png
// (full bleed, the drawing inside the central safe circle) for N = 192 and 512.
//   node web/tools/icons.mjs OUT_DIR
import { writeFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";

const BACK = [0x2a, 0x1f, 0x3d];
const CREAM = [0xff, 0xff, 0xff];
const CREAM_SHADE = [0xe4, 0xdc, 0xf2];
const HANDLE = [0xff, 0xd3, 0x4d];
const HEAD = [0xff, 0x6f, 0x91];
const BLADE = [0xd8, 0xe2, 0xee];

// Signed distance to a rounded box centred at (cx, cy), half sizes (hx, hy), corner radius r,
// turned by `angle` radians.
function box(x, y, cx, cy, hx, hy, r, angle) {
  const c = Math.cos(-angle), s = Math.sin(-angle);
  const dx = x - cx, dy = y - cy;
  const px = Math.abs(dx * c - dy * s) - hx + r, py = Math.abs(dx * s + dy * c) - hy + r;
  return Math.hypot(Math.max(px, 0), Math.max(py, 0)) + Math.min(Math.max(px, py), 0) - r;
}
const circle = (x, y, cx, cy, r) => Math.hypot(x - cx, y - cy) - r;

// The drawing in unit coordinates (0..1, y down), scaled about the centre by `k`: the colour at
// (x, y), or null outside every shape.
function paint(x, y, k) {
  x = 0.5 + (x - 0.5) / k - 0.05;  // the drawing sits a little left of its box
  y = 0.5 + (y - 0.5) / k + 0.03;
  let colour = null;
  const foam = [[0.34, 0.66, 0.13], [0.5, 0.7, 0.12], [0.25, 0.56, 0.09], [0.44, 0.55, 0.1],
                [0.62, 0.64, 0.08]];
  for (const [cx, cy, r] of foam) if (circle(x, y, cx, cy + 0.02, r) < 0) colour = CREAM_SHADE;
  for (const [cx, cy, r] of foam) if (circle(x, y, cx, cy, r) < 0) colour = CREAM;
  // The razor leans to the right: its head across the cream, the handle square to it.
  const a = -0.6, ux = -Math.sin(a), uy = Math.cos(a);  // the head's short axis, towards the blade
  const hx = 0.47, hy = 0.5;
  if (box(x, y, hx - ux * 0.22, hy - uy * 0.22, 0.045, 0.17, 0.045, a) < 0) colour = HANDLE;
  if (box(x, y, hx, hy, 0.2, 0.07, 0.05, a) < 0) colour = HEAD;
  if (box(x, y, hx + ux * 0.05, hy + uy * 0.05, 0.17, 0.016, 0.012, a) < 0) colour = BLADE;
  return colour;
}

function render(size, maskable) {
  const px = Buffer.alloc(size * size * 4);
  const n = 4;  // samples per pixel along each axis
  // A maskable icon's drawing fits the safe circle (80% of the width); a plain one is a
  // rounded square.
  const k = maskable ? 0.82 : 1;
  for (let j = 0; j < size; j++) {
    for (let i = 0; i < size; i++) {
      let r = 0, g = 0, b = 0, cover = 0;
      for (let sj = 0; sj < n; sj++) {
        for (let si = 0; si < n; si++) {
          const x = (i + (si + 0.5) / n) / size, y = (j + (sj + 0.5) / n) / size;
          if (!maskable && box(x, y, 0.5, 0.5, 0.5, 0.5, 0.2, 0) > 0) continue;
          const c = paint(x, y, k) || BACK;
          r += c[0];
          g += c[1];
          b += c[2];
          cover++;
        }
      }
      const o = (j * size + i) * 4;
      if (cover > 0) {
        px[o] = Math.round(r / cover);
        px[o + 1] = Math.round(g / cover);
        px[o + 2] = Math.round(b / cover);
      }
      px[o + 3] = Math.round((cover * 255) / (n * n));
    }
  }
  return png(size, size, px);
}

const CRC = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(buf) {
  let c = -1;
  for (const byte of buf) c = CRC[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "latin1");
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
function png(w, h, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0);
  header.writeUInt32BE(h, 4);
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  const rows = Buffer.alloc((w * 4 + 1) * h);
  for (let y = 0; y < h; y++) rgba.copy(rows, y * (w * 4 + 1) + 1, y * w * 4, (y + 1) * w * 4);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
                        chunk("IDAT", deflateSync(rows, { level: 9 })), chunk("IEND", Buffer.alloc(0))]);
}

const out = process.argv[2];
if (!out) {
  console.error("usage: node web/tools/icons.mjs OUT_DIR");
  process.exit(2);
}
mkdirSync(out, { recursive: true });
for (const size of [192, 512]) {
  writeFileSync(join(out, `icon-${size}.png`), render(size, false));
  writeFileSync(join(out, `icon-maskable-${size}.png`), render(size, true));
}
