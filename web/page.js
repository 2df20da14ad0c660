// The page's side of quorvel: the 80x25 cells, the keys, the restart offer, the saves at the
// page's end and the design form. The program itself (the wasm module) draws and decides;
// this only shows its screen model and hands it the keys.
"use strict";

const quorvelPage = (() => {
    const cols = 80;
    const rows = 25;

    // The PC's scan codes of the parameter keys: alone, with Alt, with Ctrl.
    const parameterKeys = {
        ArrowUp: [72, 152, 141],
        ArrowDown: [80, 160, 145],
        ArrowLeft: [75, 155, 115],
        ArrowRight: [77, 157, 116],
        PageUp: [73, 153, 132],
        PageDown: [81, 161, 118],
    };
    const plainKeys = { " ": 32, Escape: 27, Enter: 13, Backspace: 8 };

    let module = null;
    let glyphs = null; // code page 437 byte -> its character
    let bytesOfGlyph = null; // a typed character -> its code page 437 byte
    let spans = []; // the cells, row by row
    let shownCh = new Int16Array(cols * rows).fill(-1);
    let shownAttr = new Int16Array(cols * rows).fill(-1);
    let cursorCell = -1;
    const queue = []; // key codes the program has not read yet
    let keyWaiter = null; // resolves the program's wait for a key
    let restartWaiter = null; // resolves the wait after the sign-off
    let screenHooks = []; // called once each time the screen has been shown (tests, benchmark)
    let firstShown = null; // when the first screen was in the page, ms from the page's start

    function buildGrid(screenElement) {
        screenElement.textContent = "";
        spans = [];
        for (let r = 0; r < rows; ++r) {
            const row = document.createElement("div");
            row.className = "row";
            for (let c = 0; c < cols; ++c) {
                const cell = document.createElement("span");
                cell.textContent = " ";
                row.appendChild(cell);
                spans.push(cell);
            }
            screenElement.appendChild(row);
        }
    }

    // The cells as the program's screen model has them, for the rows that changed.
    function show(cells, changedRows, cursorCol, cursorRow, cursorVisible) {
        for (let r = 0; r < rows; ++r) {
            if (!(changedRows & (1 << r))) continue;
            for (let c = 0; c < cols; ++c) {
                const i = r * cols + c;
                const ch = cells[2 * i];
                const attr = cells[2 * i + 1];
                if (ch !== shownCh[i]) {
                    spans[i].textContent = glyphs[ch];
                    shownCh[i] = ch;
                }
                if (attr !== shownAttr[i]) {
                    // Bits 0-3 the foreground, 4-6 the background, 7 blinking, as the console
                    // shows them.
                    spans[i].className =
                        "f" + (attr & 15) + " b" + ((attr >> 4) & 7) + (attr & 128 ? " k" : "");
                    shownAttr[i] = attr;
                }
            }
        }
        const cursor = cursorVisible ? (cursorRow - 1) * cols + (cursorCol - 1) : -1;
        if (cursor !== cursorCell) {
            if (cursorCell >= 0) spans[cursorCell].classList.remove("cursor");
            if (cursor >= 0 && cursor < spans.length) spans[cursor].classList.add("cursor");
            cursorCell = cursor;
        }
        if (firstShown === null) firstShown = performance.now();
        const hooks = screenHooks;
        screenHooks = [];
        for (const hook of hooks) hook();
    }

    function takeKey() {
        return queue.length ? queue.shift() : -1;
    }

    function nextKey() {
        if (queue.length) return Promise.resolve(queue.shift());
        return new Promise((resolve) => (keyWaiter = resolve));
    }

    function give(codes) {
        queue.push(...codes);
        if (keyWaiter && queue.length) {
            const resolve = keyWaiter;
            keyWaiter = null;
            resolve(queue.shift());
        }
    }

    function offerRestart() {
        document.body.classList.add("signed-off");
        return new Promise((resolve) => (restartWaiter = resolve));
    }

    function restart() {
        if (!restartWaiter) return;
        document.body.classList.remove("signed-off");
        queue.length = 0;
        const resolve = restartWaiter;
        restartWaiter = null;
        resolve();
        document.getElementById("screen").focus();
    }

    // The codes the program reads for a key event, or null for a key the page leaves to the
    // browser. Shift stands for Ctrl with the parameter keys: desktop browsers keep
    // Ctrl+Page Up/Down (tabs), macOS keeps Ctrl+arrows (spaces).
    function codesOf(e) {
        if (e.metaKey) return null;
        const scan = parameterKeys[e.key];
        if (scan) {
            if (e.ctrlKey || e.shiftKey) return [0, scan[2]];
            if (e.altKey) return [0, scan[1]];
            return [0, scan[0]];
        }
        if (e.ctrlKey || e.altKey) return null;
        if (e.key in plainKeys) return [plainKeys[e.key]];
        if (e.key.length === 1 && bytesOfGlyph.has(e.key)) return [bytesOfGlyph.get(e.key)];
        return null;
    }

    function onKey(e) {
        if (restartWaiter) {
            if (e.key === " " || e.key === "Enter") {
                e.preventDefault();
                restart();
            }
            return;
        }
        const codes = codesOf(e);
        if (!codes) return;
        e.preventDefault();
        give(codes);
    }

    function saveNow() {
        if (module) module._quorvel_save_now();
    }

    // --calc for the form: the program's own answer to these arguments.
    function calc(args) {
        const text = ["quorvel", ...args].map((a) => a + "\n").join("");
        const size = module.lengthBytesUTF8(text) + 1;
        const bytes = module._malloc(size);
        module.stringToUTF8(text, bytes, size);
        const status = module._quorvel_calc(bytes);
        module._free(bytes);
        return {
            status,
            toStderr: module._quorvel_calc_to_stderr() !== 0,
            text: module.UTF8ToString(module._quorvel_calc_text()),
        };
    }

    function formArguments() {
        const value = (id) => document.getElementById(id).value.trim();
        const args = ["--calc"];
        const option = (name, id) => {
            if (value(id) !== "") args.push(name, value(id));
        };
        option("--series", "series");
        if (document.getElementById("keep-r").checked) args.push("--keep-r");
        else option("--r-series", "r-series");
        option("--swing", "swing");
        option("--c-tolerance", "c-tolerance");
        option("--r-tolerance", "r-tolerance");
        option("--within", "within");
        return args;
    }

    const downloads = {}; // object URLs of the last design's files

    function offerDownload(id, name, type, text) {
        const link = document.getElementById(id);
        if (downloads[id]) URL.revokeObjectURL(downloads[id]);
        downloads[id] = text === null ? null : URL.createObjectURL(new Blob([text], { type }));
        link.href = downloads[id] || "#";
        link.download = name;
        link.classList.toggle("off", text === null);
    }

    function design() {
        const operands = ["--", ...["fu", "fo", "r"].map((id) => document.getElementById(id).value.trim())];
        const options = formArguments();
        const text = calc([...options, ...operands]);
        const shown = document.getElementById("calc-text");
        shown.textContent = text.text;
        shown.classList.toggle("error", text.status !== 0);
        const ok = text.status === 0;
        const plot = document.getElementById("calc-plot");
        plot.textContent = "";
        const files = ok
            ? {
                  svg: calc([...options, "--plot", "-", ...operands]).text,
                  spice: calc([...options, "--spice", ...gbwOption(), ...operands]),
                  json: calc([...options, "--format", "json", ...operands]).text,
                  csv: calc([...options, "--format", "csv", ...operands]).text,
              }
            : { svg: null, spice: { status: 1 }, json: null, csv: null };
        // A deck the options refuse (a wrong GBW) says why where the link would be.
        document.getElementById("calc-note").textContent = ok && files.spice.status !== 0 ? files.spice.text : "";
        if (files.spice.status !== 0) files.spice.text = null;
        if (files.svg !== null) {
            const svg = new DOMParser().parseFromString(files.svg, "image/svg+xml").documentElement;
            plot.appendChild(document.importNode(svg, true));
        }
        offerDownload("get-svg", "quorvel.svg", "image/svg+xml", files.svg);
        offerDownload("get-spice", "quorvel.cir", "text/plain", files.spice.text);
        offerDownload("get-json", "quorvel.json", "application/json", files.json);
        offerDownload("get-csv", "quorvel.csv", "text/csv", files.csv);
    }

    function gbwOption() {
        const gbw = document.getElementById("gbw").value.trim();
        return gbw === "" ? [] : ["--gbw", gbw];
    }

    function start(createModule, wasmBinary) {
        const screenElement = document.getElementById("screen");
        buildGrid(screenElement);
        screenElement.addEventListener("keydown", onKey);
        document.getElementById("restart").addEventListener("click", restart);
        // Every way out of the page saves, as every way out of the terminal does.
        window.addEventListener("pagehide", saveNow);
        document.addEventListener("visibilitychange", () => {
            if (document.visibilityState === "hidden") saveNow();
        });
        const form = document.getElementById("design");
        form.addEventListener("submit", (e) => {
            e.preventDefault();
            design();
        });
        // The module is built on this very object, so its exports are here before main runs.
        const options = {
            // Compiled and started at once, within this script: the first screen is drawn
            // before the browser first lays out the page, not one task later. A browser that
            // refuses to compile so much at once on its main thread takes the usual way.
            instantiateWasm(imports, receive) {
                try {
                    const compiled = new WebAssembly.Module(wasmBinary);
                    const instance = new WebAssembly.Instance(compiled, imports);
                    receive(instance, compiled);
                    return instance.exports;
                } catch (e) {
                    WebAssembly.instantiate(wasmBinary, imports).then((r) => receive(r.instance, r.module));
                    return {};
                }
            },
            onRuntimeInitialized() {
                glyphs = [];
                bytesOfGlyph = new Map();
                for (let b = 0; b < 256; ++b) {
                    const g = String.fromCodePoint(module._quorvel_glyph(b));
                    glyphs.push(g);
                    // The typed character for its byte: ASCII as itself, the rest by glyph.
                    if (b >= 32 && b !== 127 && !bytesOfGlyph.has(g)) bytesOfGlyph.set(g, b);
                }
            },
        };
        module = options;
        return createModule(options).then((m) => {
            module = m;
            screenElement.focus();
            // The form's first answer once the first screen is painted, which it need not wait for.
            requestAnimationFrame(() => setTimeout(design, 0));
            return m;
        });
    }

    return {
        show,
        takeKey,
        nextKey,
        offerRestart,
        restart,
        give,
        calc,
        start,
        codesOf,
        // The next time the screen is shown, for the tests and the benchmark.
        shown: () => new Promise((resolve) => screenHooks.push(resolve)),
        get firstShown() {
            return firstShown;
        },
        get signedOff() {
            return restartWaiter !== null;
        },
    };
})();
