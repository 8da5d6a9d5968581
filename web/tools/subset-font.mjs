// Cuts the page's font down to the glyphs the game can draw: the characters the UI text atlas
// holds (platform/ui/font.cpp: printable ASCII, Latin-1 and a few punctuation marks) plus every
// other character that appears in the game's sources and tuning files, so that a label added
// later in any language the sources use is covered without a list to keep. fontTools' pyftsubset does the cutting; hinting is
// dropped (the game's rasteriser does not use it), kerning is kept.
//   node web/tools/subset-font.mjs FONT OUT SOURCE_DIR...
import { readFileSync, readdirSync, statSync, writeFileSync, mkdirSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join, extname, dirname } from "node:path";

const [font, out, ...roots] = process.argv.slice(2);
if (!font || !out || roots.length === 0) {
  console.error("usage: node web/tools/subset-font.mjs FONT OUT SOURCE_DIR...");
  process.exit(2);
}
const SOURCES = new Set([".cpp", ".h", ".json"]);
const chars = new Set();
for (let c = 0x20; c <= 0x7e; c++) chars.add(c);
for (let c = 0xa0; c <= 0xff; c++) chars.add(c);
for (const c of [0x2013, 0x2014, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2026, 0x20ac]) chars.add(c);
function scan(path) {
  const st = statSync(path);
  if (st.isDirectory()) {
    for (const n of readdirSync(path)) scan(join(path, n));
    return;
  }
  if (!SOURCES.has(extname(path))) return;
  for (const ch of readFileSync(path, "utf8")) {
    const c = ch.codePointAt(0);
    if (c > 0x7e && c !== 0xfeff) chars.add(c);
  }
}
roots.forEach(scan);
const unicodes = [...chars].sort((a, b) => a - b).map((c) => c.toString(16).padStart(4, "0"));
mkdirSync(dirname(out), { recursive: true });
const list = out + ".unicodes";
writeFileSync(list, unicodes.join("\n") + "\n");
execFileSync("pyftsubset", [font, `--unicodes-file=${list}`, `--output-file=${out}`,
                            "--no-hinting", "--layout-features=kern", "--notdef-outline",
                            "--drop-tables+=FFTM"],
             { stdio: "inherit" });
console.log(`subset-font: ${unicodes.length} characters, ${statSync(out).size} bytes (from ` +
            `${statSync(font).size})`);
