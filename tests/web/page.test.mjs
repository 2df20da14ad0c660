// The page (build-web/quorvel.html) in headless Chromium, compared with the native program:
// its cells with the screen model's (tests/web/screen_dump), its saved bytes with the settings
// file's, its design form with `quorvel --calc`. Run by .ci/web.sh with node's test runner;
// QUORVEL_PAGE, QUORVEL_NATIVE and QUORVEL_SCREEN_DUMP name the files, CHROMIUM the browser
// (or FIREFOX, to run them in Firefox instead).
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const pageUrl = pathToFileURL(process.env.QUORVEL_PAGE).href;
const native = process.env.QUORVEL_NATIVE;
const screenDump = process.env.QUORVEL_SCREEN_DUMP;

// The 16 colours of the PC's text screen.
const pcColours = [
    [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170], [170, 85, 0], [170, 170, 170],
    [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255], [255, 85, 85], [255, 85, 255], [255, 255, 85],
    [255, 255, 255],
].map(([r, g, b]) => `rgb(${r}, ${g}, ${b})`);

// The native program's screen after these key codes ("," starts another run).
function nativeScreen(codes, { atExit = false } = {}) {
    const out = execFileSync(screenDump, [...(atExit ? ["--at-exit"] : []), ...codes.map(String)], {
        encoding: "utf8",
    });
    const lines = out.split("\n");
    const cells = [];
    for (const line of lines.slice(0, 25)) {
        const [glyphs, attributes] = line.split("\t");
        Array.from(glyphs).forEach((text, col) => {
            const attr = parseInt(attributes.slice(2 * col, 2 * col + 2), 16);
            cells.push({ text, color: pcColours[attr & 15], background: pcColours[(attr >> 4) & 7], blink: attr >= 128 });
        });
    }
    const [, col, row, visible] = lines[25].split(" ").map(Number);
    const settings = lines[26].slice("settings ".length);
    return { cells, cursor: visible ? (row - 1) * 80 + (col - 1) : -1, settings };
}

// What the page shows: each cell's text and computed colours, and where the cursor stands.
async function pageScreen(page) {
    return page.evaluate(() => {
        const spans = [...document.querySelectorAll("#screen .row span")];
        return {
            cells: spans.map((s) => {
                const style = getComputedStyle(s);
                return {
                    text: s.textContent,
                    color: style.color,
                    background: style.backgroundColor,
                    blink: style.animationName === "blink",
                };
            }),
            cursor: spans.findIndex((s) => s.classList.contains("cursor")),
        };
    });
}

function assertSameScreen(shown, expected, what) {
    assert.equal(shown.cells.length, 2000, what);
    const wrong = [];
    for (let i = 0; i < 2000; ++i) {
        const a = shown.cells[i], b = expected.cells[i];
        if (a.text !== b.text || a.color !== b.color || a.background !== b.background || a.blink !== b.blink)
            wrong.push(`row ${Math.floor(i / 80) + 1} col ${(i % 80) + 1}: ${JSON.stringify(a)} for ${JSON.stringify(b)}`);
    }
    assert.deepEqual(wrong.slice(0, 5), [], `${what}: ${wrong.length} cells differ`);
    assert.equal(shown.cursor, expected.cursor, `${what}: the cursor`);
}

// The page's keys, as a user presses them: [key, modifier or undefined].
async function press(page, keys) {
    for (const [key, modifier] of keys) {
        if (modifier) await page.keyboard.down(modifier);
        await page.keyboard.press(key);
        if (modifier) await page.keyboard.up(modifier);
    }
    // The program takes each key in the browser's next turns; let them pass.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

async function storedImage(page) {
    return page.evaluate(() => {
        const text = localStorage.getItem("quorvel.rem");
        if (text === null) return null;
        return Array.from(atob(text), (c) => c.charCodeAt(0).toString(16).padStart(2, "0")).join("");
    });
}

let browser;
let context;
let page;
const pageErrors = []; // what the page threw: none may be

// The page anew: in a browser context of its own with nothing stored (its pagehide saves into
// the one before), with `stored` as the settings' text from the start; or reloaded in the same.
async function openPage({ fresh = true, stored = null, url = pageUrl } = {}) {
    if (fresh) {
        await context?.close();
        context = await browser.createBrowserContext();
        page = await context.newPage();
        // Small, so that a key the page let through would scroll it.
        await page.setViewport({ width: 900, height: 300 });
        page.on("pageerror", (e) => pageErrors.push(e.message));
        if (stored !== null) await page.evaluateOnNewDocument((t) => localStorage.setItem("quorvel.rem", t), stored);
    }
    await page.goto(url);
    await page.waitForFunction(() => document.querySelector("#screen").textContent.includes("NF-Bandfilter"));
    await page.focus("#screen");
}

before(async () => {
    browser = await puppeteer.launch(
        process.env.FIREFOX
            ? { browser: "firefox", executablePath: process.env.FIREFOX, headless: true }
            : { executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking"] },
    );
});

after(async () => {
    await browser?.close();
});

test("the page threw nothing", () => {
    assert.deepEqual(pageErrors, []);
});

const space = [" "];
const esc = ["Escape"];

describe("screens", () => {
    // The page's keys and the codes the PC keyboard gives for them.
    const sequences = [
        { name: "the start screen", keys: [], codes: [] },
        { name: "another key draws the start screen anew", keys: [["x"], ["Enter"]], codes: [120, 13] },
        { name: "the main screen", keys: [space], codes: [32] },
        {
            name: "the main screen after some keys",
            keys: [space, ["ArrowUp"], ["ArrowUp"], ["PageUp", "Alt"], ["ArrowRight", "Control"], ["q"]],
            codes: [32, 0, 72, 0, 72, 0, 153, 0, 116, 113],
        },
    ];
    for (const { name, keys, codes } of sequences) {
        test(name, async () => {
            await openPage();
            await press(page, keys);
            assertSameScreen(await pageScreen(page), nativeScreen(codes), name);
        });
    }

    test("the page from a web server is the same page", async () => {
        const server = createServer((request, response) => {
            response.writeHead(200, { "content-type": "text/html; charset=utf-8" });
            response.end(readFileSync(process.env.QUORVEL_PAGE));
        });
        await new Promise((listening) => server.listen(0, "127.0.0.1", listening));
        try {
            await openPage({ url: `http://127.0.0.1:${server.address().port}/quorvel.html` });
            await press(page, [space, ["ArrowDown"]]);
            assertSameScreen(await pageScreen(page), nativeScreen([32, 0, 80]), "served");
        } finally {
            server.close();
        }
    });

    test("every parameter key, with Alt and Ctrl, and the alternatives where a browser keeps Ctrl", async () => {
        // key, scan codes alone, with Alt, with Ctrl
        const table = [
            ["ArrowUp", 72, 152, 141],
            ["ArrowDown", 80, 160, 145],
            ["ArrowLeft", 75, 155, 115],
            ["ArrowRight", 77, 157, 116],
            ["PageUp", 73, 153, 132],
            ["PageDown", 81, 161, 118],
        ];
        await openPage();
        const scrolled = await page.evaluate(() => window.scrollY);
        await press(page, [space]);
        const codes = [32];
        for (const [key, plain, alt, ctrl] of table) {
            for (const [modifier, scan] of [[undefined, plain], ["Alt", alt], ["Control", ctrl], ["Shift", ctrl]]) {
                await press(page, [[key, modifier]]);
                codes.push(0, scan);
                assertSameScreen(await pageScreen(page), nativeScreen(codes), `${modifier ?? ""} ${key}`);
            }
        }
        // None of them scrolled the page or left it.
        assert.equal(await page.evaluate(() => window.scrollY), scrolled);
        assert.equal(page.url(), pageUrl);
    });

    test("the page keeps the keys it handles from the browser, and leaves it the others", async () => {
        await openPage();
        const prevented = await page.evaluate(() => {
            const screen = document.getElementById("screen");
            const cases = [
                ["ArrowDown", {}], ["PageDown", {}], [" ", {}], ["ArrowLeft", { altKey: true }],
                ["PageUp", { shiftKey: true }], ["Escape", {}], ["Tab", {}], ["F5", {}], ["r", { ctrlKey: true }],
                ["ArrowLeft", { metaKey: true }],
            ];
            return cases.map(([key, mods]) => {
                const e = new KeyboardEvent("keydown", { key, ...mods, bubbles: true, cancelable: true });
                screen.dispatchEvent(e);
                return e.defaultPrevented;
            });
        });
        assert.deepEqual(prevented, [true, true, true, true, true, true, false, false, false, false]);
    });

    test("each attribute byte shows the PC colours, bit 7 blinking", async () => {
        await openPage();
        const shown = await page.evaluate(() => {
            const cells = new Uint8Array(4000);
            for (let i = 0; i < 2000; ++i) {
                cells[2 * i] = 65;
                cells[2 * i + 1] = i & 255;
            }
            quorvelPage.show(cells, (1 << 25) - 1, 1, 1, false);
            return [...document.querySelectorAll("#screen .row span")].slice(0, 256).map((s) => {
                const style = getComputedStyle(s);
                return [style.color, style.backgroundColor, style.animationName === "blink"];
            });
        });
        shown.forEach(([color, background, blink], attr) => {
            assert.deepEqual([color, background, blink], [pcColours[attr & 15], pcColours[(attr >> 4) & 7], attr >= 128], `attribute ${attr}`);
        });
    });
});

describe("settings in localStorage", () => {
    const keys = [space, ["ArrowUp"], ["ArrowUp"], ["ArrowUp"], ["PageDown", "Alt"]];
    const codes = [32, 0, 72, 0, 72, 0, 72, 0, 161];

    test("ESC saves the settings file's bytes, signs off, and a reload shows the values", async () => {
        await openPage();
        await press(page, [...keys, esc]);
        const expected = nativeScreen([...codes, 27], { atExit: true });
        assert.equal(await storedImage(page), expected.settings);
        assertSameScreen(await pageScreen(page), expected, "the sign-off");
        assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("restart")).display), "inline-block");
        // Started again: the start screen, then the saved values.
        await press(page, [space]);
        assertSameScreen(await pageScreen(page), nativeScreen([...codes, 27, ","]), "started again");
        await openPage({ fresh: false });
        await press(page, [space]);
        assertSameScreen(await pageScreen(page), nativeScreen([...codes, 27, ",", 32]), "after the reload");
    });

    test("leaving the page without ESC saves too", async () => {
        await openPage();
        await press(page, keys);
        await openPage({ fresh: false });
        assert.equal(await storedImage(page), nativeScreen(codes).settings);
        await press(page, [space]);
        assertSameScreen(await pageScreen(page), nativeScreen([...codes, ",", 32]), "after the reload");
    });

    // Each as the base64 text localStorage holds.
    const damaged = [
        ["shorter than the three values", Buffer.alloc(20, 0x40).toString("base64")],
        ["no base64 at all", "%%% quorvel %%%"],
        ["values no screen can show (zero)", Buffer.alloc(146).toString("base64")],
        ["an invalid encoding", Buffer.alloc(146, 0xff).toString("base64")],
    ];
    for (const [name, text] of damaged) {
        test(`a damaged image is ignored: ${name}`, async () => {
            await openPage({ stored: text });
            await press(page, [space]);
            assertSameScreen(await pageScreen(page), nativeScreen([32]), "the defaults");
            assert.equal(await page.evaluate(() => localStorage.getItem("quorvel.rem")), text, "left as it was");
        });
    }
});

describe("the design form", () => {
    // FU, FO, R and the form's options: [field id, value].
    const designs = [
        ["300", "3.4k", "10k", []],
        ["10kHz", "8,8kHz", "15kOhm", [["series", "E24"]]],
        ["1000", "2000", "1.5kΩ", [["series", "E96"], ["r-series", "E24"]]],
        ["8.8k", "10k", "15k", [["keep-r", true], ["c-tolerance", "2"], ["within", "1"]]],
        ["50", "51", "1M", [["series", "E6"], ["swing", "12"], ["r-tolerance", "5"], ["gbw", "1M"]]],
        ["300", "abc", "10k", []],
        ["5", "3.4k", "10k", []],
        ["300", "3.4k", "10k", [["gbw", "1e6"]]],
    ];
    const optionOf = { series: "--series", "r-series": "--r-series", swing: "--swing", "c-tolerance": "--c-tolerance",
        "r-tolerance": "--r-tolerance", within: "--within" };

    function nativeCalc(args) {
        const r = spawnSync(native, args, { encoding: "utf8" });
        return { status: r.status, text: r.status === 0 ? r.stdout : r.stderr };
    }

    for (const [fu, fo, r, options] of designs) {
        test(`${fu} ${fo} ${r} ${options.map((o) => o.join("=")).join(" ")}`, async () => {
            await openPage();
            const args = [];
            let gbw = [];
            for (const [id, value] of options) {
                if (id === "keep-r") args.push("--keep-r");
                else if (id === "gbw") gbw = ["--gbw", value];
                else args.push(optionOf[id], value);
            }
            await page.evaluate(
                (fields) => {
                    for (const [id, value] of fields) {
                        const e = document.getElementById(id);
                        if (typeof value === "boolean") e.checked = value;
                        else e.value = value;
                    }
                    document.querySelector("#design button[type=submit]").click();
                },
                [["fu", fu], ["fo", fo], ["r", r], ...options],
            );
            const operands = ["--", fu, fo, r];
            const expected = nativeCalc(["--calc", ...args, ...operands]);
            assert.equal(await page.$eval("#calc-text", (e) => e.textContent), expected.text);
            const files = await page.evaluate(async () => {
                const out = {};
                for (const id of ["get-svg", "get-spice", "get-json", "get-csv"]) {
                    const link = document.getElementById(id);
                    out[id] = link.classList.contains("off") ? null : await (await fetch(link.href)).text();
                }
                out.inline = document.querySelector("#calc-plot svg") !== null;
                return out;
            });
            const deck = nativeCalc(["--calc", ...args, "--spice", ...gbw, ...operands]);
            assert.equal(await page.$eval("#calc-note", (e) => e.textContent), expected.status === 0 && deck.status !== 0 ? deck.text : "");
            if (expected.status !== 0) {
                assert.deepEqual(files, { "get-svg": null, "get-spice": null, "get-json": null, "get-csv": null, inline: false });
                return;
            }
            assert.equal(files["get-svg"], nativeCalc(["--calc", ...args, "--plot", "-", ...operands]).text);
            assert.equal(files["get-spice"], deck.status === 0 ? deck.text : null);
            assert.equal(files["get-json"], nativeCalc(["--calc", ...args, "--format", "json", ...operands]).text);
            assert.equal(files["get-csv"], nativeCalc(["--calc", ...args, "--format", "csv", ...operands]).text);
            assert.ok(files.inline, "the plot inline");
        });
    }
});
