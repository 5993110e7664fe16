// The page's measures, in Debian's chromium on 127.0.0.1: the site's weight, time to the first
// frame (cold and warm), a tick's cost in WebAssembly, and key to canvas against the page's own
// text field (the floor: what the browser itself takes from a key to a frame).
// Usage: node page_bench.mjs SITE_DIR BASE_URL
import { chromium } from 'playwright-core';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { gzipSync } from 'node:zlib';
import { keyToFrame as measureKey } from './key_to_frame.mjs';

const [, , site, base] = process.argv;

// ---- Weight: every file of the site, by kind, raw and gzip-compressed ----
const kinds = { wasm: [0, 0], script: [0, 0], data: [0, 0], soundfont: [0, 0], synthesizer: [0, 0] };
const walk = (dir) => readdirSync(dir).flatMap((n) => {
  const p = join(dir, n);
  return statSync(p).isDirectory() ? walk(p) : [p];
});
for (const f of walk(site)) {
  const r = relative(site, f);
  if (/LICENSE/.test(r)) continue;
  const kind = r.endsWith('.wasm') ? 'wasm' : r.startsWith('synth/') ? 'synthesizer'
    : r.endsWith('.sf2') ? 'soundfont' : r.startsWith('data/') ? 'data' : 'script';
  const b = readFileSync(f);
  kinds[kind][0] += b.length;
  kinds[kind][1] += gzipSync(b, { level: 9 }).length;
}
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
console.log('site weight          raw        gzip');
for (const [k, [raw, gz]] of Object.entries(kinds)) console.log(`  ${k.padEnd(18)} ${kb(raw).padStart(8)}  ${kb(gz).padStart(8)}`);
const first = kinds.wasm[1] + kinds.script[1];
console.log(`  before the first frame (wasm + scripts, gzip): ${kb(first)} (goal: at most 1024 KB)`);

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
try {
  // ---- First frame: a fresh profile (cold), then a reload (warm) ----
  const context = await browser.newContext({ viewport: { width: 900, height: 900 } });
  const page = await context.newPage();
  const firstFrame = async () => {
    await page.waitForFunction(() => window.q2 && window.q2.firstFrame > 0, null, { timeout: 30000 });
    return page.evaluate(() => window.q2.firstFrame);
  };
  await page.goto(base);
  const cold = await firstFrame();
  await page.reload();
  const warm = await firstFrame();
  console.log(`first frame on 127.0.0.1: cold ${cold.toFixed(0)} ms, warm ${warm.toFixed(0)} ms (goal: cold within 1500 ms)`);

  // ---- A tick's cost: whole games in WebAssembly, as the desktop's game bench plays them ----
  const ticks = 100000;
  page.evaluate((n) => window.q2.benchGames(n / 10), ticks); // warm the code up
  const ms = await page.evaluate((n) => window.q2.benchGames(n), ticks);
  console.log(`a tick in WebAssembly: ${((ms * 1e6) / ticks).toFixed(0)} ns (${((ticks * 10) / ms).toFixed(0)} game ms per ms)`);

  // ---- Key to canvas: a key to the frame that shows the paddle moved, against a letter in
  // the page's password box to the frame after its input (the floor) ----
  const keyToFrame = async (prepare, key, done) => (await measureKey(page, prepare, key, done)).median;
  // The floor: a letter typed into the password box, to the frame after its input.
  const box = page.locator('#client input[data-name="Text1"]');
  const floor = await keyToFrame(async () => { await box.fill(''); await box.focus(); }, 'KeyA',
    () => document.querySelector('#client input[data-name="Text1"]').value.length > 0);
  await page.evaluate(() => document.activeElement.blur());
  await page.click('#client button[data-name="Command6"]');
  await page.keyboard.press('F1');
  // Each sample on a fresh rally (F1), as the desktop's bench does: the ball starts from the
  // middle, far from a point.
  const game = await keyToFrame(async () => {
    await page.keyboard.press('F1');
    await page.waitForFunction(() => window.q2.probe().ballMoving, null, { timeout: 15000 });
  }, 'ArrowLeft', (before) => window.q2.probe().whiteX !== before);
  console.log(`key to canvas (median of 30): the paddle ${game.toFixed(1)} ms, the text field ${floor.toFixed(1)} ms (goal: within one frame of it)`);
  await context.close();
} finally {
  await browser.close();
}
