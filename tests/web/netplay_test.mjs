// Two pages play one match by a room code: one opens a room on the rendezvous (an MQTT broker
// over WebSockets), the other joins by the code, the match goes over a WebRTC data channel, both
// play it, and both recordings check exact on the desktop program. Also: a wrong code, and a
// broker that is not there, each told in one line.
// With another player on the other side (netplay.sh runs it: the desktop program, or another
// page): `join CODE` joins its room, `host` opens a room for it (the code is written to
// WORK_DIR/code); each plays a few seconds, leaves, and checks its own recording.
// Usage: node netplay_test.mjs BASE_URL LOBBY_URL DEAD_LOBBY_URL DESKTOP_PROGRAM WORK_DIR [join CODE | host]
import { chromium } from 'playwright-core';
import { oldRoom } from './old_room.mjs';
import { execFileSync } from 'node:child_process';
import { existsSync, writeFileSync } from 'node:fs';
import assert from 'node:assert/strict';

const [, , base, lobby, deadLobby, desktop, work, mode, modeCode] = process.argv;
const browserPath = ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find(existsSync);
assert.ok(browserPath, 'no chromium');

let failures = 0;
const pages = []; // each check's pages, said on a failure
async function check(name, fn) {
  const started = Date.now();
  pages.length = 0;
  try {
    await fn();
    console.log(`ok   ${name} (${Date.now() - started} ms)`);
  } catch (err) {
    failures++;
    console.log(`FAIL ${name}: ${err.stack || err}`);
    for (const p of pages) {
      const said = await p.evaluate(() => JSON.stringify({ status: window.q2net.status, news: window.q2net.news })).catch(() => '');
      console.log(`     a page said ${said}; its errors: ${JSON.stringify(p.errors)}`);
    }
  }
  for (const p of pages) await p.context().close().catch(() => {});
}

// The pages find each other's host candidates by address (no mDNS names between two pages of
// one machine's test network).
const browser = await chromium.launch({
  executablePath: browserPath,
  args: ['--no-sandbox', '--disable-features=WebRtcHideLocalIpsWithMdns', '--autoplay-policy=no-user-gesture-required'],
});
const timeout = setTimeout(() => { console.log('FAIL: the network page tests took over 200 s'); process.exit(1); }, 200000);

// A page whose kept settings name the test's rendezvous and no STUN server (nothing outside),
// or the servers of the test's internet (NETPLAY_ICE: stun, turn, turnUser, turnPassword).
const ice = JSON.parse(process.env.NETPLAY_ICE || '{"stun":"off"}');
async function open(lobbyUrl) {
  const context = await browser.newContext({ viewport: { width: 700, height: 800 }, locale: 'ja-JP' });
  await context.addInitScript(([l, servers]) => {
    localStorage.setItem('quendle2.settings', JSON.stringify({ music: false, effects: true, winPoints: 1, fast: false, lobby: l, ...servers }));
  }, [lobbyUrl, { stun: ice.stun, turn: ice.turn || '', turnUser: ice.turnUser || '' }]);
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  pages.push(page);
  await page.goto(base);
  await page.waitForFunction(() => document.body.classList.contains('ready'), null, { timeout: 15000 });
  return page;
}
const net = (page) => page.evaluate(() => ({ status: window.q2net.status, news: window.q2net.news, code: window.q2net.code, path: window.q2net.path }));
const statusHas = (page, re, ms = 15000) =>
  page.waitForFunction((r) => new RegExp(r).test(window.q2net.status), re.source, { timeout: ms });

async function saveRecording(page, name) {
  const bytes = await page.evaluate(() => {
    const M = window.q2.module;
    const p = M._q2_recording();
    return Array.from(M.HEAPU8.subarray(p, p + M._q2_recording_size()));
  });
  const file = `${work}/${name}.q2r`;
  writeFileSync(file, Buffer.from(bytes));
  return execFileSync(desktop, ['--check-replay', file], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

// A page plays another player (the desktop, or a page): it joins its room, or opens one it joins.
async function playDesktop() {
  const page = await open(lobby);
  const t0 = Date.now();
  await page.click('#net');
  if (ice.turnPassword) await page.fill('#turnPasswordField', ice.turnPassword); // never kept
  if (mode === 'join') {
    await page.fill('#codeField', modeCode);
    await page.click('#netJoin');
  } else {
    await page.click('#netHost');
    await page.waitForFunction(() => !document.getElementById('roomCode').hidden, null, { timeout: 20000 });
    writeFileSync(`${work}/code`, await page.evaluate(() => window.q2net.code));
  }
  await statusHas(page, /入力遅延/, 30000);
  console.log(`     ${mode === 'join' ? 'join by code' : 'open a room'} to playing, ${process.env.NETPLAY_NAME ? 'page and page' : 'page and desktop'}: ${Date.now() - t0} ms`);
  const n = await net(page);
  assert.equal(n.news.side, mode === 'join' ? 'red' : 'white');
  // The kind of path that carries it, as expected (NETPLAY_PATH: host, srflx, relay).
  if (process.env.NETPLAY_PATH) {
    await page.waitForFunction(() => window.q2net.path, null, { timeout: 5000 });
    assert.equal((await net(page)).path, process.env.NETPLAY_PATH);
    const said = { host: '直接', srflx: 'NAT 越し', relay: '中継サーバー経由' }[process.env.NETPLAY_PATH];
    await statusHas(page, new RegExp('経路: ' + said), 5000);
  }
  if (mode === 'host') await page.keyboard.press('F1');
  for (let i = 0; i < 4; ++i) {
    await page.keyboard.down(i % 2 ? 'ArrowLeft' : 'ArrowRight');
    await page.waitForTimeout(300);
    await page.keyboard.up(i % 2 ? 'ArrowLeft' : 'ArrowRight');
  }
  // Played a while, or ended by the other side, which may leave first.
  await page.waitForFunction(() => window.q2net.news.frames > 300 || window.q2net.news.state === 'ended', null, { timeout: 20000 });
  await page.evaluate(() => window.q2net.leave());
  const out = await saveRecording(page, 'page-' + mode + (process.env.NETPLAY_NAME || ''));
  assert.match(out, /exact/, out);
  assert.deepEqual(page.errors, []);
}

if (mode) {
  await check(`a page ${mode === 'join' ? 'joins another player\'s room' : 'opens a room another player joins'} and they play a match`, playDesktop);
} else {
await check('two pages play a match by a room code over a data channel, and both recordings replay exactly', async () => {
  const host = await open(lobby), joiner = await open(lobby);
  const opened = Date.now();
  // Through the page's own dialog: open a room.
  await host.click('#net');
  await host.click('#netHost');
  await host.waitForFunction(() => !document.getElementById('roomCode').hidden, null, { timeout: 20000 });
  const code = await host.evaluate(() => document.getElementById('roomCodeText').textContent);
  assert.match(code, /^[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}$/);
  const link = await host.evaluate(() => document.getElementById('roomLink').href);
  assert.ok(link.endsWith('#room=' + code), link);
  // The other player types it (lower case, as one may).
  const typed = Date.now();
  await joiner.click('#net');
  await joiner.fill('#codeField', code.toLowerCase());
  await joiner.click('#netJoin');
  for (const p of [host, joiner]) await statusHas(p, /入力遅延/, 20000);
  console.log(`     join by code to playing, page to page: ${Date.now() - typed} ms (room opened in ${typed - opened} ms)`);
  const h = await net(host), j = await net(joiner);
  assert.equal(h.news.side, 'white');
  assert.equal(j.news.side, 'red');
  assert.equal(h.path, 'host', 'a direct path between the two');
  assert.ok(await host.evaluate(() => document.getElementById('roomCode').hidden), 'the code goes once the match is on');
  // Both play: each moves its paddle (the keys go through each page's seam) once the ball is
  // in play (F1 on the host starts the rally), and each sees the other's paddle where its player
  // moved it.
  await host.keyboard.press('F1');
  await host.waitForFunction(() => window.q2.probe().ballMoving, null, { timeout: 15000 });
  const x0 = await host.evaluate(() => window.q2.probe().whiteX);
  await host.keyboard.down('ArrowLeft');
  await joiner.keyboard.down('ArrowRight');
  await host.waitForFunction((x) => Math.abs(window.q2.probe().whiteX - x) > 10, x0, { timeout: 3000 });
  await host.keyboard.up('ArrowLeft');
  await joiner.keyboard.up('ArrowRight');
  await host.waitForTimeout(300);
  const moved = await host.evaluate(() => window.q2.probe().whiteX);
  await joiner.waitForFunction((x) => window.q2.probe().whiteX === x, moved, { timeout: 5000 });
  await host.waitForFunction(() => window.q2net.news.frames > 300, null, { timeout: 20000 });
  // A third player with the code finds the room's match on.
  const third = await open(lobby);
  await third.click('#net');
  await third.fill('#codeField', code);
  await third.click('#netJoin');
  await statusHas(third, /相手はすでに対戦中です/, 10000);
  // The host leaves: the other page is told. (Where the joiner's match stands as the host
  // leaves: its window began at 0, a frame is 10 ms.)
  const ended = await joiner.evaluate(() => window.q2net.news.frames * 10);
  const wall0 = Date.now();
  await host.click('#netLeave');
  await statusHas(joiner, /相手が去りました|left/, 10000);
  // Its window goes back to the title, and on at the page's pace from where the match left it.
  await joiner.waitForFunction(() => { const c = window.q2.control('Command6'); return c && c.visible; }, null, { timeout: 5000 });
  // Its clock is never further past where the match left it than the time since: no race
  // through time the match did not play.
  await joiner.waitForTimeout(2000);
  const on = (await joiner.evaluate(() => window.q2.now())) - ended;
  assert.ok(on <= Date.now() - wall0 + 300, `the window's clock went ${on} ms past the match's end in ${Date.now() - wall0} ms`);
  for (const [p, name] of [[host, 'host'], [joiner, 'joiner']]) {
    const out = await saveRecording(p, 'page-' + name);
    assert.match(out, /exact/, `${name}: ${out}`);
  }
  for (const p of [host, joiner]) assert.deepEqual(p.errors, []);
  await host.context().close();
  await joiner.context().close();
});

await check('a wrong code finds no room; a busy room, a room of another version and a rendezvous that is not there are said, each in one line', async () => {
  const page = await open(lobby);
  await page.click('#net');
  await page.fill('#codeField', '2222-2222');
  await page.click('#netJoin');
  await statusHas(page, /部屋 2222-2222 はありません/, 15000);
  await page.click('#net');
  await page.fill('#codeField', 'not a code');
  await page.click('#netJoin');
  await statusHas(page, /部屋コードが正しくありません/, 5000);
  // A room whose host runs another version of the game.
  await oldRoom(lobby, 'VVVV-VVVV', true);
  await page.click('#net');
  await page.fill('#codeField', 'vvvv-vvvv');
  await page.click('#netJoin');
  await statusHas(page, /相手のゲームは別のバージョンです/, 10000);
  await oldRoom(lobby, 'VVVV-VVVV', false);
  await page.evaluate(() => window.q2net.leave());
  await page.context().close();
  const lonely = await open(deadLobby);
  await lonely.click('#net');
  await lonely.fill('#codeField', '2222-2222');
  await lonely.click('#netJoin');
  await statusHas(lonely, /ランデブー .* に接続できません/, 15000);
  await lonely.context().close();
});

}

clearTimeout(timeout);
await browser.close();
if (failures) {
  console.log(`${failures} failed`);
  process.exit(1);
}
console.log('netplay: every check passed');
