// Finishes the built page in its folder: writes the sizes manifest files.json (each file's
// uncompressed size and its compressed ones, for the loading bar and the size budget), the
// service worker sw.js from its template with the build's version (a hash of every file) and
// file list, and a .gz (gzip -9) and a .br (brotli -q 11) beside each compressible file, which
// web/serve.mjs hands out by the request's Accept-Encoding.
//   node web/tools/pack.mjs DIR SW_TEMPLATE FILE...
import { readFileSync, writeFileSync, statSync, rmSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { join, extname } from "node:path";

const [dir, template, ...files] = process.argv.slice(2);
if (!dir || !template || files.length === 0) {
  console.error("usage: node web/tools/pack.mjs DIR SW_TEMPLATE FILE...");
  process.exit(2);
}
const COMPRESS = new Set([".html", ".js", ".css", ".wasm", ".data", ".json", ".webmanifest"]);

function compress(name) {
  const path = join(dir, name);
  for (const ext of [".gz", ".br"]) rmSync(path + ext, { force: true });
  if (!COMPRESS.has(extname(name))) return {};
  // -n: no name or time in the header, so the same input gives the same bytes.
  writeFileSync(path + ".gz", execFileSync("gzip", ["-9", "-n", "-c", path], { maxBuffer: 1 << 28 }));
  writeFileSync(path + ".br", execFileSync("brotli", ["-q", "11", "-c", path], { maxBuffer: 1 << 28 }));
  return { gzip: statSync(path + ".gz").size, br: statSync(path + ".br").size };
}

// The version: every shipped file's name and bytes, and the worker's own template.
const hash = createHash("sha256");
for (const name of [...files].sort()) {
  hash.update(name + "\0");
  hash.update(readFileSync(join(dir, name)));
}
const swTemplate = readFileSync(template, "utf8");
hash.update(swTemplate);
const version = hash.digest("hex").slice(0, 16);

const cached = [...files, "files.json"];
writeFileSync(join(dir, "sw.js"), swTemplate.replace("@VERSION@", version)
  .replace("@FILES@", JSON.stringify(cached)));

const manifest = { version, files: {} };
for (const name of [...files, "sw.js"]) {
  manifest.files[name] = { size: statSync(join(dir, name)).size, ...compress(name) };
}
writeFileSync(join(dir, "files.json"), JSON.stringify(manifest, null, 1) + "\n");
// What a first visit downloads, compressed as browsers take it (brotli where offered).
let raw = 0, br = 0, gz = 0;
for (const f of Object.values(manifest.files)) {
  raw += f.size;
  br += f.br || f.size;
  gz += f.gzip || f.size;
}
console.log(`pack: ${Object.keys(manifest.files).length} files, ${(raw / 1e6).toFixed(2)} MB; ` +
            `brotli ${(br / 1e6).toFixed(2)} MB, gzip ${(gz / 1e6).toFixed(2)} MB; version ${version}`);
