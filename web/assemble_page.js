// Writes the one page: page.html with its style, its script, the module's script and the wasm
// in place of the @…@ marks. The wasm goes in as a JavaScript string of one character a byte
// (not base64, which costs a third more even gzipped), read back by quorvelWasm() below.
//   node assemble_page.js PAGE.html PAGE.css PAGE.js MODULE.js MODULE.wasm OUT.html
"use strict";
const fs = require("fs");

const [pageFile, cssFile, pageJsFile, moduleFile, wasmFile, outFile] = process.argv.slice(2);
const read = (f) => fs.readFileSync(f, "utf8");

// A byte as a character of a string literal that an HTML script can hold: the HTML parser
// turns NUL and CR into other characters, "<" could start "</script", and the quote and the
// backslash would end or escape the literal.
function literalOf(bytes) {
    const parts = [];
    for (const b of bytes) {
        if (b === 0) parts.push("\\0");
        else if (b === 0x0a) parts.push("\\n");
        else if (b === 0x0d) parts.push("\\r");
        else if (b === 0x22) parts.push('\\"');
        else if (b === 0x5c) parts.push("\\\\");
        else if (b === 0x3c) parts.push("\\x3c");
        // A NUL escape followed by a digit would read as an octal escape.
        else if (b >= 0x30 && b <= 0x39 && parts.length && parts[parts.length - 1] === "\\0") parts.push("\\x3" + (b - 0x30));
        else parts.push(String.fromCharCode(b));
    }
    return '"' + parts.join("") + '"';
}

const wasm = fs.readFileSync(wasmFile);
const wasmScript =
    "function quorvelWasm() {\n" +
    "    const text = " + literalOf(wasm) + ";\n" +
    "    const bytes = new Uint8Array(text.length);\n" +
    "    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);\n" +
    "    return bytes;\n" +
    "}\n";
const scripts = { PAGE_JS: read(pageJsFile), MODULE_JS: read(moduleFile) + "\n" + wasmScript };
for (const [name, text] of Object.entries(scripts)) {
    // A script in a page ends at the first "</script", wherever it stands.
    if (/<\/script/i.test(text)) throw new Error(`${name} holds "</script", which would end it in the page`);
}
const page = read(pageFile)
    .replace("@PAGE_CSS@", () => read(cssFile))
    .replace("@PAGE_JS@", () => scripts.PAGE_JS)
    .replace("@MODULE_JS@", () => scripts.MODULE_JS);
fs.writeFileSync(outFile, page);
