// Runs the Khronos glTF validator over every model in content/models/ (or the files
// given) and prints one line a file: errors, warnings, infos, hints and triangles.
// Exits 1 when any file has an error or a warning, so a regenerated model that
// breaks the format does not slip through.
//
//     cd tools && npm install && node validate_models.mjs [FILE.glb ...]
import { readFileSync, readdirSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import validator from "gltf-validator";

const here = dirname(fileURLToPath(import.meta.url));
const modelDir = join(here, "..", "content", "models");
const files = process.argv.length > 2
  ? process.argv.slice(2)
  : readdirSync(modelDir).filter((f) => f.endsWith(".glb")).sort().map((f) => join(modelDir, f));

let failed = 0;
for (const file of files) {
  const report = await validator.validateBytes(new Uint8Array(readFileSync(file)), {
    uri: basename(file),
    maxIssues: 50,
  });
  const { numErrors, numWarnings, numInfos, numHints } = report.issues;
  const info = report.info || {};
  console.log(`${basename(file)}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos, ` +
    `${numHints} hints; ${info.totalTriangleCount ?? "?"} triangles, ${info.animationCount ?? 0} animations`);
  for (const issue of report.issues.messages) {
    if (issue.severity <= 1) console.log(`  ${issue.code} ${issue.pointer ?? ""}: ${issue.message}`);
  }
  if (numErrors > 0 || numWarnings > 0) failed += 1;
}
console.log(`${files.length - failed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
