// The page in Debian's chromium, headless, driven by playwright-core: the game as a player meets
// it in a browser. Usage: node page_test.mjs BASE_URL CHECK_REPLAY_PROGRAM WORK_DIR
// (CHECK_REPLAY_PROGRAM: the desktop program, which checks the page's recording; "-" for none.)
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import assert from 'node:assert/strict';

const [, , base, desktop, work, recorder] = process.argv;
const browserPath = ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find(existsSync);
assert.ok(browserPath, 'no chromium');

let failures = 0;
async function check(name, fn) {
  const started = Date.now();
  try {
    await fn();
    console.log(`ok   ${name} (${Date.now() - started} ms)`);
  } catch (err) {
    failures++;
    console.log(`FAIL ${name}: ${err.stack || err}`);
  }
}

const browser = await chromium.launch({ executablePath: browserPath, args: ['--no-sandbox', '--autoplay-policy=user-gesture-required'] });
const timeout = setTimeout(() => { console.log('FAIL: the page tests took over 240 s'); process.exit(1); }, 240000);

async function open(options = {}) {
  const context = await browser.newContext({ viewport: { width: 900, height: 900 }, acceptDownloads: true, ...options });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  await page.goto(base);
  await page.waitForFunction(() => document.body.classList.contains('ready'), null, { timeout: 15000 });
  return page;
}
const probe = (page) => page.evaluate(() => window.q2.probe());
// A move is made while the ball is in play (between points the paddles stand still).
const inPlay = (page) => page.waitForFunction(() => window.q2.probe().ballMoving, null, { timeout: 15000 });
// Holds a move until the paddle goes `dir` (-1 left, +1 right) by more than 10 pixels. A point
// that ends meanwhile puts the paddles back and lets go of what was held, as on the desktop:
// then the move is made again in the next rally (a few tries).
async function movesWhileHeld(page, dir, hold, release) {
  for (let attempt = 0; attempt < 5; ++attempt) {
    await inPlay(page);
    const x0 = (await probe(page)).whiteX;
    await hold();
    const moved = await page.waitForFunction(([x, d]) => (window.q2.probe().whiteX - x) * d > 10, [x0, dir], { timeout: 2000 })
      .then(() => true, () => false);
    await release();
    if (moved) return;
  }
  assert.fail(`the paddle did not go ${dir < 0 ? 'left' : 'right'} in five rallies`);
}
const shown = (page, name) => page.evaluate((n) => { const c = window.q2.control(n); return c && c.visible; }, name);
// The computer's stage from the title, started with F1.
async function startStage(page) {
  await page.click('#client button[data-name="Command6"]');
  await page.waitForFunction(() => window.q2.control('STAGE1B').visible);
  await page.keyboard.press('F1');
  await page.waitForFunction(() => !window.q2.control('STAGE1B').visible);
}

await check('the title shows in the language the browser puts first', async () => {
  for (const [locale, menu] of [['ja-JP', 'ゲーム(G)'], ['en-US', null]]) {
    const page = await open({ locale });
    const title = await page.evaluate(() => {
      const el = document.querySelector('#menubar .item.top span');
      return { lang: document.documentElement.lang, menu: el.textContent };
    });
    assert.equal(title.lang, locale.slice(0, 2));
    if (menu) assert.equal(title.menu, menu);
    else assert.notEqual(title.menu, 'ゲーム(G)', 'the English page shows the Japanese menu');
    // The title's pictures are drawn: each canvas holds its picture's pixels, exactly.
    const same = await page.evaluate(() => {
      let lit = 0;
      for (const cv of document.querySelectorAll('#client canvas')) {
        if (!cv.offsetParent) continue;
        const name = cv.parentElement.dataset.name;
        const want = window.q2.surface(name);
        if (want.w !== cv.width || want.h !== cv.height) return `${name}: size`;
        if (!cv.width || !cv.height) continue;
        const got = cv.getContext('2d').getImageData(0, 0, cv.width, cv.height).data;
        for (let k = 0; k < got.length; ++k) {
          if (got[k] !== want.data[k]) return `${name}: pixel byte ${k}`;
          if (k % 4 !== 3 && got[k]) lit++;
        }
      }
      return lit > 1000 ? 'same' : 'blank';
    });
    assert.equal(same, 'same');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
});

await check('F1 starts a stage, the keys and a finger move the paddle, sound follows the first key', async () => {
  const page = await open({ locale: 'ja-JP', hasTouch: true });
  // No cue reaches the speakers before the player's first click or key.
  assert.equal(await page.evaluate(() => window.q2.sound.log.length), 0);
  await startStage(page);
  assert.equal((await probe(page)).stage, 1);
  await movesWhileHeld(page, -1, () => page.keyboard.down('ArrowLeft'), () => page.keyboard.up('ArrowLeft'));
  await movesWhileHeld(page, +1, () => page.keyboard.down('ArrowRight'), () => page.keyboard.up('ArrowRight'));
  // A finger dragged across the court takes the paddle with it.
  await inPlay(page);
  const court = await page.locator('#client div[data-name="Picture1"]').boundingBox();
  const cdp = await page.context().newCDPSession(page);
  const y = court.y + court.height * 0.8;
  const touch = (type, x) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
  await touch('touchStart', court.x + court.width * 0.2);
  for (let k = 1; k <= 10; ++k) await touch('touchMove', court.x + court.width * (0.2 + 0.06 * k));
  await page.waitForTimeout(100);
  const afterRight = (await probe(page)).whiteX;
  for (let k = 1; k <= 10; ++k) await touch('touchMove', court.x + court.width * (0.8 - 0.06 * k));
  await touch('touchEnd');
  await page.waitForTimeout(100);
  const afterLeft = (await probe(page)).whiteX;
  assert.ok(afterRight - afterLeft > 50, `the finger moved the paddle from ${afterRight} to ${afterLeft} only`);
  // The touch buttons are there on a touch device.
  assert.equal(await page.locator('#touch').isVisible(), true);
  // The game plays on and its effects reach the audio graph after the first key.
  await page.waitForFunction(() => window.q2.sound.log.length > 0, null, { timeout: 20000 });
  assert.equal(await page.evaluate(() => window.q2.sound.ctx.state), 'running');
  // The stage's piece reaches the synthesizer (the title's, asked for before any key, starts
  // no earlier than the first key either).
  await page.waitForFunction(() => window.q2.sound.musicLog.some(([piece]) => piece === 'findout.mid'), null, { timeout: 20000 });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

await check('a game pad plays as the desktop maps it: Start is F1, the stick a held key', async () => {
  const page = await open({ locale: 'ja-JP' });
  // The browser's pad, as the Gamepad API gives it (standard mapping), plugged in.
  await page.evaluate(() => {
    const pad = { index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
    window.testPad = pad;
    navigator.getGamepads = () => [pad];
    window.dispatchEvent(new Event('gamepadconnected'));
  });
  const press = (b, down) => page.evaluate(([b, down]) => { window.testPad.buttons[b].pressed = down; }, [b, down]);
  const frames = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await page.click('#client button[data-name="Command6"]');
  await press(9, true);
  await frames();
  await press(9, false);
  await page.waitForFunction(() => !window.q2.control('STAGE1B').visible);
  await movesWhileHeld(page, -1, () => page.evaluate(() => { window.testPad.axes[0] = -1; }),
    async () => { await page.evaluate(() => { window.testPad.axes[0] = 0; }); await frames(); });
  const before = await probe(page);
  await page.waitForTimeout(300);
  const after = await probe(page);
  // (Unless a point ended meanwhile, which puts the paddles back.)
  if (after.pointsW + after.pointsR === before.pointsW + before.pointsR)
    assert.equal(after.whiteX, before.whiteX, 'the paddle went on after the stick came back');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

await check('a message box waits for its answer, and the recording checks exact on the desktop', async () => {
  const page = await open({ locale: 'ja-JP' });
  const box = page.locator('#client input[data-name="Text1"]');
  // Cancel: the game stays on the title.
  await box.fill('');
  await box.type('7');
  await box.press('Enter');
  await page.waitForSelector('#layer .box');
  assert.match(await page.textContent('#layer .box .text'), /2面へ行けます/);
  await page.click('#layer .box button:nth-child(2)');
  await page.waitForSelector('#layer .box', { state: 'detached' });
  assert.equal(await shown(page, 'STAGE1B'), false);
  // OK: the second stage's screen.
  await box.press('Enter');
  await page.waitForSelector('#layer .box');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#layer .box', { state: 'detached' });
  await page.waitForFunction(() => window.q2.probe().stage === 2);
  await page.keyboard.press('F1');
  await page.waitForTimeout(1500);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  const file = `${work}/page.q2r`;
  await download.saveAs(file);
  const out = execFileSync(desktop, ['--check-replay', file], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  assert.match(out, /^exact/);
  // The page replays its own recording exactly too.
  await page.setInputFiles('#file', file);
  await page.waitForFunction(() => window.q2.replaying && /^exact/.test(window.q2replayState || ''), null, { timeout: 20000 });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

await check('a recording made natively replays exactly in the page', async () => {
  const file = `${work}/native.q2r`;
  execFileSync(recorder, [file], { stdio: ['ignore', 'pipe', 'inherit'] });
  const page = await open({ locale: 'ja-JP' });
  await page.setInputFiles('#file', file);
  await page.waitForFunction(() => window.q2.replaying && window.q2replayState && window.q2replayState !== 'going', null, { timeout: 60000 });
  assert.match(await page.evaluate(() => window.q2replayState), /^exact: 20800 ms, \d+ inputs$/);
  assert.equal(await page.evaluate(() => window.q2.probe().stage), 2);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

await check('the help (F6) and the about window (Enter closes it) open over the game', async () => {
  const page = await open({ locale: 'en-US' });
  await page.keyboard.press('F6');
  await page.waitForFunction(() => {
    const f = document.querySelector('.help iframe');
    return f && !document.querySelector('.help').hidden && /Quendle 2 Help/.test(f.srcdoc);
  });
  await page.click('.help .caption button');
  await page.click('#menubar .item[data-name="HELP"]');
  await page.click('#menubar .item[data-name="VER"]');
  await page.waitForFunction(() => window.q2.control('version') && window.q2.control('version').visible);
  // The page shows the game's windows at its next frame: waited for, not assumed.
  await page.locator('#layer .dialog').waitFor({ state: 'visible', timeout: 5000 });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !window.q2.control('version').visible);
  await page.locator('#layer .dialog').waitFor({ state: 'hidden', timeout: 5000 });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

await check('a file that is no recording is refused with one line, and the game goes on', async () => {
  const page = await open({ locale: 'en-US' });
  await page.setInputFiles('#file', { name: 'junk.q2r', mimeType: 'application/octet-stream', buffer: Buffer.from('not a recording at all') });
  await page.waitForFunction(() => document.getElementById('status').textContent.length > 0);
  assert.match(await page.textContent('#status'), /^Cannot open the recording: /);
  assert.equal(await page.evaluate(() => window.q2.replaying), false);
  await startStage(page);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

await check('a switch survives a reload; a damaged store changes nothing but one line', async () => {
  const page = await open({ locale: 'ja-JP' });
  assert.equal((await page.evaluate(() => window.q2.control('Mbgm'))).checked, true);
  await page.click('#menubar .item[data-name="Msettei"]');
  await page.click('#menubar .item[data-name="Mbgm"]');
  assert.equal((await page.evaluate(() => window.q2.control('Mbgm'))).checked, false);
  await page.reload();
  await page.waitForFunction(() => document.body.classList.contains('ready'));
  assert.equal((await page.evaluate(() => window.q2.control('Mbgm'))).checked, false);
  // Junk in the store: the defaults, and one line in the console.
  const warnings = [];
  page.on('console', (m) => { if (m.type() === 'warning') warnings.push(m.text()); });
  await page.evaluate(() => localStorage.setItem('quendle2.settings', '{"music": "loud", "winPoints": 99'));
  await page.reload();
  await page.waitForFunction(() => document.body.classList.contains('ready'));
  assert.equal((await page.evaluate(() => window.q2.control('Mbgm'))).checked, true);
  assert.equal(warnings.filter((w) => /kept settings/.test(w)).length, 1, warnings.join('\n'));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

clearTimeout(timeout);
await browser.close();
console.log(failures ? `${failures} failed` : 'every page test passed');
process.exit(failures ? 1 : 0);
