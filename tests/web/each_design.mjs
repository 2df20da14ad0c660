// The web build's answers for one design at a time, as `quorvel --calc` gives them: for each
// line "FU FO R" of the designs file and each kind (text, json, csv, svg, spice), a line
// "### N KIND STATUS" and then the answer (standard output, or standard error on a failure).
// .ci/web.sh writes the same of the native program and compares the two byte for byte.
//   node each_design.mjs build-web/quorvel-calc-module.js DESIGNS [OPTION...]
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";

const [modulePath, designsPath, ...options] = process.argv.slice(2);
const createQuorvelCalc = createRequire(import.meta.url)(resolve(modulePath));
const quorvel = await createQuorvelCalc();

function calc(args) {
    const text = ["quorvel", ...args].map((a) => a + "\n").join("");
    const size = quorvel.lengthBytesUTF8(text) + 1;
    const bytes = quorvel._malloc(size);
    quorvel.stringToUTF8(text, bytes, size);
    const status = quorvel._quorvel_calc(bytes);
    quorvel._free(bytes);
    return { status, text: quorvel.UTF8ToString(quorvel._quorvel_calc_text()) };
}

const kinds = { text: [], json: ["--format", "json"], csv: ["--format", "csv"], svg: ["--plot", "-"], spice: ["--spice"] };
const out = [];
readFileSync(designsPath, "utf8")
    .split("\n")
    .filter((line) => line.trim() !== "")
    .forEach((line, i) => {
        const values = line.trim().split(/\s+/);
        for (const [kind, args] of Object.entries(kinds)) {
            const answer = calc(["--calc", ...options, ...args, "--", ...values]);
            out.push(`### ${i + 1} ${kind} ${answer.status}\n`, answer.text);
        }
    });
process.stdout.write(out.join(""));
