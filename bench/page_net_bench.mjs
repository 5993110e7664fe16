// Own key to canvas in a page that plays the desktop program at a 100 ms round trip (the page
// holds each packet of its data channel 50 ms each way), rolling back with no input delay,
// against the same page alone, in one run (goal: within 10 ms of it). The page opens the room
// and writes its code to WORK_DIR/code; netplay.sh --bench joins it with the desktop.
// Usage: node page_net_bench.mjs BASE_URL LOBBY_URL WORK_DIR
import { chromium } from 'playwright-core';
import { writeFileSync } from 'node:fs';
import { keyToFrame } from './key_to_frame.mjs';

const [, , base, lobby, work] = process.argv;
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-features=WebRtcHideLocalIpsWithMdns'],
});
try {
  const context = await browser.newContext({ viewport: { width: 700, height: 800 }, locale: 'ja-JP' });
  await context.addInitScript((l) => {
    localStorage.setItem('quendle2.settings', JSON.stringify({ music: false, effects: false, winPoints: 5, fast: false, lobby: l, stun: 'off', inputDelay: 0 }));
    // The network between: every packet of the data channel held 50 ms, each way.
    const send = RTCDataChannel.prototype.send;
    RTCDataChannel.prototype.send = function (d) { setTimeout(() => { try { send.call(this, d); } catch {} }, 50); };
    const on = Object.getOwnPropertyDescriptor(RTCDataChannel.prototype, 'onmessage');
    Object.defineProperty(RTCDataChannel.prototype, 'onmessage', {
      get() { return on.get.call(this); },
      set(h) { on.set.call(this, (e) => setTimeout(() => h(e), 50)); },
    });
  }, lobby);
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(() => document.body.classList.contains('ready'), null, { timeout: 15000 });
  const rally = async () => {
    await page.keyboard.press('F1');
    await page.waitForFunction(() => window.q2.probe().ballMoving, null, { timeout: 15000 });
  };
  const moved = (before) => window.q2.probe().whiteX !== before;
  // Alone: the computer's first stage.
  await page.click('#client button[data-name="Command6"]');
  const alone = await keyToFrame(page, rally, 'ArrowLeft', moved);
  // Against the desktop, which joins the page's room.
  await page.click('#net');
  await page.click('#netHost');
  await page.waitForFunction(() => window.q2net.code && !document.getElementById('roomCode').hidden, null, { timeout: 20000 });
  writeFileSync(`${work}/code`, await page.evaluate(() => window.q2net.code));
  await page.waitForFunction(() => window.q2net.news && window.q2net.news.state === 'playing', null, { timeout: 30000 });
  const match = await keyToFrame(page, rally, 'ArrowLeft', moved);
  const news = await page.evaluate(() => window.q2net.news);
  console.log(`page: own key to canvas, median: alone ${alone.median.toFixed(1)} ms (${alone.count} of 30), against the desktop at a ${news.rtt} ms round trip (delay ${news.delay}, rolling back) ${match.median.toFixed(1)} ms (${match.count} of 30) (goal: within 10 ms of alone)`);
  await page.evaluate(() => window.q2net.leave());
  await context.close();
} finally {
  await browser.close();
}
