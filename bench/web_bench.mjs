// The page in headless Chromium: load to the first full screen, and the time a key takes until
// its cells are in the page, each the median of repeated runs. Figures only, never pass/fail.
//   node bench/web_bench.mjs build-web/quorvel.html [--loads N] [--batches N] [--batch N]
import { createRequire } from "node:module";
import { resolve } from "node:path";
import { pathToFileURL, fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
// The driver the page's tests install (tests/web, pinned in its lock file).
const puppeteer = createRequire(resolve(here, "../tests/web/package.json"))("puppeteer-core");

const args = process.argv.slice(2);
const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 ? Number(args[i + 1]) : fallback;
};
const pageUrl = pathToFileURL(resolve(args[0])).href;
const loads = option("--loads", 21);
const batches = option("--batches", 21);
const batch = option("--batch", 200);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking"],
});
try {
    // Each load in a fresh context: nothing cached, nothing stored.
    const firstScreens = [];
    const painted = [];
    for (let i = 0; i < loads; ++i) {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.goto(pageUrl);
        await page.waitForFunction(() => quorvelPage.firstShown !== null);
        // From the navigation's start (the page's time origin) to the cells in the page, and to
        // the browser's first paint of them (its first contentful paint).
        await page.waitForFunction(() => performance.getEntriesByName("first-contentful-paint").length > 0);
        const [shown, frame] = await page.evaluate(() => [
            quorvelPage.firstShown,
            performance.getEntriesByName("first-contentful-paint")[0].startTime,
        ]);
        firstScreens.push(shown);
        painted.push(frame);
        await context.close();
    }

    const page = await browser.newPage();
    await page.goto(pageUrl);
    await page.waitForFunction(() => quorvelPage.firstShown !== null);
    // The main screen, then Up and Down in turns, each timed from the key event to the moment
    // the program has shown the screen with its cells changed; the clock is too coarse for one
    // key, so a batch of them is timed and divided.
    const perKey = await page.evaluate(
        async (batches, batch) => {
            const screen = document.getElementById("screen");
            const key = (k) => screen.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true }));
            let shown = quorvelPage.shown();
            key(" ");
            await shown;
            const times = [];
            for (let b = 0; b < batches; ++b) {
                const start = performance.now();
                for (let i = 0; i < batch; ++i) {
                    shown = quorvelPage.shown();
                    key(i % 2 ? "ArrowDown" : "ArrowUp");
                    await shown;
                }
                times.push((performance.now() - start) / batch);
            }
            return times;
        },
        batches,
        batch,
    );
    const version = await browser.version();
    console.log(`browser: ${version}, headless; page ${args[0]}`);
    console.log(`load to the first full screen in the page (median of ${loads}): ${median(firstScreens).toFixed(1)} ms` +
        ` (painted: ${median(painted).toFixed(1)} ms)`);
    console.log(`a key until its cells are in the page (median of ${batches} batches of ${batch}): ` +
        `${(median(perKey) * 1000).toFixed(1)} µs (slowest batch ${(Math.max(...perKey) * 1000).toFixed(1)} µs)`);
} finally {
    await browser.close();
}
