// The page's front end: it shows the game's controls as elements and its pictures in canvases,
// and hands every key, click and tick back to the game (quendle2.wasm), which holds all state.
import { Sound } from './sound.js';
import { readSettings, writeSettings } from './settings.js';
import { Pads } from './pads.js';
import * as net from './netplay.js';
import { $, Event, S, afterInput, call, chooseLanguage, fire, on, say, schedule, stopClock, sync, text, tr } from './bridge.js';
import { apply, byName, clientEl, fitCaptions, menubarEl, paint, paintSoon, runKey, setStatus } from './view.js';

const kMusicGain = 0.2; // the desktop synthesizer's gain
const sound = new Sound();

// A music play's end goes to the game as the desktop's device reports it (outside the seam: it
// changes no state a recording holds); while a box waits, it waits too.
const musicDone = [];
function reportMusic() {
  while (musicDone.length && S.M && !S.boxOpen) call('q2_music_done', [musicDone.shift()]);
}
sound.onMusicDone = (code) => { musicDone.push(code); reportMusic(); afterInput(); };

on.music = reportMusic;
on.paint = () => paintSoon();
on.keep = () => keepSettings();
on.boxAnswered = () => deliverReleases();
on.hidden = () => releaseKeys();

const hooks = {
  wave: (file) => sound.effect(file),
  music: (what, arg) => sound.music(what, arg),
  help: (file, command) => showHelp(command),
  end: () => endGame(),
  box: (text, title, buttons) => messageBox(text, title, buttons),
};

// Keys as the game knows them: letters and digits by their code, the keypad 96 + n, the
// arrows as the keypad's 4, 8, 6 and 2.
function keyCode(e) {
  const c = e.code;
  let m;
  if ((m = /^Key([A-Z])$/.exec(c))) return m[1].charCodeAt(0);
  if ((m = /^Digit([0-9])$/.exec(c))) return 48 + +m[1];
  if ((m = /^Numpad([0-9])$/.exec(c))) return 96 + +m[1];
  switch (c) {
    case 'ArrowLeft': return 100;
    case 'ArrowUp': return 104;
    case 'ArrowRight': return 102;
    case 'ArrowDown': return 98;
    case 'Enter': case 'NumpadEnter': return 13;
    case 'Space': return 32;
    case 'Escape': return 27;
    case 'F5': return 116;
  }
  return 0;
}
function onKeyDown(e) {
  sound.unlock();
  // The about window: OK is its default button (Enter), and Escape closes it as OK does.
  const about = byName('version');
  if (about && about.d.visible && !document.querySelector('#layer .box')) {
    if (e.key === 'Enter' || e.key === 'Escape') {
      e.preventDefault();
      const ok = byName('version.Command1');
      if (ok && !e.repeat) fire(ok.d.i, Event.Click);
    }
    return;
  }
  if (document.querySelector('#layer .modal')) return; // a box or dialog has the keys
  if (e.key === 'F11') { e.preventDefault(); toggleFullScreen(); return; }
  if (S.replaying || S.ended) return;
  // The story is left with Escape or F4, as with a click on it.
  const story = byName('Picture6');
  if (story && story.d.visible && (e.key === 'Escape' || e.key === 'F4')) {
    e.preventDefault();
    if (!e.repeat) fire(story.d.i, Event.Click);
    return;
  }
  if (/^F[1-9]$/.test(e.key) && !e.repeat && runKey(e.key)) { e.preventDefault(); return; }
  if (/^F[1-9]$/.test(e.key)) e.preventDefault(); // the browser's own uses of them stay off the game
  const code = keyCode(e);
  if (code) {
    S.heldKeys.add(code);
    const r = fire(S.windowIndex, Event.KeyDown, { keyCode: code });
    if (e.target.tagName !== 'INPUT' && (code >= 96 || code === 32 || code === 13 || code === 27)) e.preventDefault();
    if ((r & 0xffff) === 0 && e.target.tagName === 'INPUT' && code === 13) e.preventDefault();
  }
  // The password box: each typed character passes its KeyPress handler first.
  const box = e.target.dataset && e.target.dataset.index !== undefined ? S.controls[+e.target.dataset.index] : null;
  if (box && box.d.kind === 'text') {
    let ascii = 0;
    if (e.key === 'Enter') ascii = 13;
    else if (e.key.length === 1 && e.key.charCodeAt(0) < 128) ascii = e.key.charCodeAt(0);
    if (ascii && !e.isComposing) {
      const r = fire(box.d.i, Event.KeyPress, { keyAscii: ascii });
      if (((r >> 16) & 0xffff) === 0) e.preventDefault();
    }
  }
}
function onKeyUp(e) {
  const code = keyCode(e);
  if (!code || !S.heldKeys.has(code)) return;
  S.heldKeys.delete(code);
  fire(S.windowIndex, Event.KeyUp, { keyCode: code });
}
// Keys held when the page stops receiving them are let go.
function releaseKeys() {
  const held = [...S.heldKeys];
  S.heldKeys.clear();
  for (const code of held) fire(S.windowIndex, Event.KeyUp, { keyCode: code });
}
addEventListener('keydown', onKeyDown);
addEventListener('keyup', onKeyUp);
addEventListener('blur', releaseKeys);
addEventListener('pointerdown', () => sound.unlock(), true);

// ---- Game pads: polled with the page's frames while any is there ----
const pads = new Pads((a) => {
  sound.unlock();
  if (S.replaying || S.ended || document.querySelector('#layer .modal')) return;
  if (a.kind === 'down' || a.kind === 'up') {
    fire(S.windowIndex, a.kind === 'down' ? Event.KeyDown : Event.KeyUp, { keyCode: a.code });
  } else if (a.kind === 'start') {
    // After a result Start goes on as Enter does; elsewhere it is F1.
    if (S.M._q2_result_on_screen()) {
      fire(S.windowIndex, Event.KeyDown, { keyCode: 13 });
      fire(S.windowIndex, Event.KeyUp, { keyCode: 13 });
    } else {
      runKey('F1');
    }
  } else if (a.kind === 'pause') {
    runKey('F3');
  }
});
let padLoop = false;
function pollPads() {
  pads.poll();
  if (pads.pads.size) requestAnimationFrame(pollPads);
  else padLoop = false;
}
addEventListener('gamepadconnected', () => {
  if (!padLoop) { padLoop = true; requestAnimationFrame(pollPads); }
});
addEventListener('blur', () => pads.releaseAll());

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.documentElement.requestFullscreen().catch(() => {});
}

// ---- Message boxes, help, the end ----
function messageBox(textIn, title, buttons) {
  S.boxOpen = true;
  stopClock();
  releaseKeysQuietly();
  return new Promise((resolve) => {
    const box = document.createElement('div');
    box.className = 'box modal';
    box.setAttribute('role', 'dialog');
    box.innerHTML = '<div class="caption"></div><div class="text"></div><div class="buttons"></div>';
    box.querySelector('.caption').textContent = tr(title);
    box.querySelector('.text').textContent = tr(textIn);
    const row = box.querySelector('.buttons');
    const answer = (a) => {
      removeEventListener('keydown', keys, true);
      box.remove();
      resolve(a);
    };
    const ok = document.createElement('button');
    ok.textContent = say('ok');
    ok.onclick = () => answer(1);
    row.append(ok);
    if (buttons === 1) {
      const cancel = document.createElement('button');
      cancel.textContent = say('cancel');
      cancel.onclick = () => answer(2);
      row.append(cancel);
    }
    const keys = (e) => {
      if (e.key === 'Escape') { e.preventDefault(); e.stopPropagation(); answer(buttons === 1 ? 2 : 1); }
      else if (e.key === 'Enter') { e.preventDefault(); e.stopPropagation(); (document.activeElement && box.contains(document.activeElement) ? document.activeElement : ok).click(); }
    };
    addEventListener('keydown', keys, true);
    $('layer').append(box);
    ok.focus();
  });
}
// A box takes the keyboard: what was held is let go. The game is inside a call until the box
// is answered, so the releases reach it then, before anything else.
let releasesAfterBox = [];
function releaseKeysQuietly() {
  releasesAfterBox.push(...S.heldKeys);
  S.heldKeys.clear();
}
function deliverReleases() {
  // A box opened by one of them keeps the rest for its own answer.
  while (releasesAfterBox.length && !S.boxOpen) fire(S.windowIndex, Event.KeyUp, { keyCode: releasesAfterBox.shift() });
}

let helpEl = null;
async function showHelp(command) {
  if (command === 2) { if (helpEl) helpEl.hidden = true; return; }
  if (!helpEl) {
    helpEl = document.createElement('div');
    helpEl.className = 'help';
    helpEl.innerHTML = '<div class="caption"><span></span><button type="button"></button></div><iframe sandbox="allow-same-origin"></iframe>';
    helpEl.querySelector('button').onclick = () => { helpEl.hidden = true; };
    document.body.append(helpEl);
  }
  helpEl.querySelector('.caption span').textContent = say('help');
  helpEl.querySelector('button').textContent = say('close');
  helpEl.hidden = false;
  const file = S.lang === 'en' ? 'zqhelp.en.hlp' : 'zqhelp.hlp';
  try {
    const r = await fetch('data/' + file);
    if (!r.ok) throw new Error(`${file}: ${r.status} ${r.statusText}`);
    // Shown as a document of its own, without scripts.
    helpEl.querySelector('iframe').srcdoc = new TextDecoder('utf-8').decode(await r.arrayBuffer());
  } catch (err) {
    helpEl.querySelector('iframe').srcdoc = '<p></p>';
    setStatus(say('noHelp') + err.message);
  }
}

function endGame() {
  S.ended = true;
  stopClock();
  sound.stopAll();
  const over = document.createElement('div');
  over.className = 'ended modal';
  over.innerHTML = '<p></p><button type="button"></button>';
  over.querySelector('p').textContent = say('ended');
  const again = over.querySelector('button');
  again.textContent = say('again');
  again.onclick = () => { over.remove(); startLive(); };
  $('layer').append(over);
}

// ---- Kept settings: the game's switches and the page's choices, in the browser's storage ----
S.kept = readSettings(localStorage);
function keepSettings() {
  if (!S.M || S.replaying || S.boxOpen) return;
  const [music, effects, winPoints, fast] = text('q2_switches').split(' ').map(Number);
  const now = { ...S.kept, music: !!music, effects: !!effects, winPoints, fast: !!fast };
  if (JSON.stringify(now) !== JSON.stringify(S.kept)) {
    S.kept = now;
    writeSettings(localStorage, S.kept);
  }
}

// ---- Windows: a live game, or a recording played back ----
function resetView() {
  S.controls = [];
  clientEl.replaceChildren();
  menubarEl.replaceChildren();
  for (const el of [...$('layer').children]) el.remove();
  S.heldKeys.clear();
  releasesAfterBox = [];
  S.ended = false;
  S.boxOpen = false;
  sound.stopAll();
}

function startLive() {
  net.leave();
  resetView();
  S.replaying = false;
  $('live').hidden = true;
  setStatus('');
  const seed = crypto.getRandomValues(new Uint32Array(1))[0];
  S.t0 = performance.now();
  S.M._q2_start(seed);
  S.windowIndex = 0;
  paint();
  // The switches as the player left them, as the player's own inputs (recorded so).
  call('q2_set_switches', [S.kept.music ? 1 : 0, S.kept.effects ? 1 : 0, S.kept.winPoints, S.kept.fast ? 1 : 0]);
  afterInput();
}

function startReplay(bytes) {
  net.leave();
  const p = S.M._q2_alloc(bytes.length);
  S.M.HEAPU8.set(bytes, p);
  const ok = S.M._q2_replay(p, bytes.length, 0);
  S.M._q2_free(p);
  if (!ok) {
    const why = text('q2_why');
    console.warn('quendle2: ' + why);
    setStatus(say('refused') + why);
    return false;
  }
  resetView();
  S.replaying = true;
  $('live').hidden = false;
  S.t0 = performance.now();
  paint();
  schedule(sync());
  return true;
}

function saveRecording() {
  if (!S.M || S.replaying) return;
  const p = S.M._q2_recording();
  if (!p) return;
  const size = S.M._q2_recording_size();
  const bytes = S.M.HEAPU8.slice(p, p + size);
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const d = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  a.download = `quendle2-${d.getFullYear()}${pad(d.getMonth() + 1)}${pad(d.getDate())}-${pad(d.getHours())}${pad(d.getMinutes())}${pad(d.getSeconds())}.q2r`;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

// ---- The page's own bar: function keys the browser keeps, recordings, language, full screen ----
function buildBar() {
  const fkeys = $('fkeys');
  fkeys.replaceChildren();
  for (const k of ['F1', 'F2', 'F3', 'F4', 'F5', 'F6']) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = k;
    b.dataset.key = k;
    b.tabIndex = -1;
    b.onmousedown = (e) => e.preventDefault();
    b.onclick = () => {
      sound.unlock();
      if (S.replaying || S.ended) return;
      const story = byName('Picture6');
      if (k === 'F4' && story && story.d.visible) { fire(story.d.i, Event.Click); return; }
      if (!runKey(k) && k === 'F5') {
        fire(S.windowIndex, Event.KeyDown, { keyCode: 116 });
        fire(S.windowIndex, Event.KeyUp, { keyCode: 116 });
      }
    };
    fkeys.append(b);
  }
  $('save').textContent = say('save');
  $('open').textContent = say('open');
  $('live').textContent = say('live');
  $('full').textContent = say('full');
  $('push').textContent = say('push');
  $('back').textContent = say('back');
  net.barTexts();
  const sel = $('lang');
  sel.replaceChildren();
  for (const [v, t] of [['', 'Auto'], ['ja', '日本語'], ['en', 'English']]) {
    const o = document.createElement('option');
    o.value = v;
    o.textContent = t;
    o.selected = (S.kept.language || '') === v;
    sel.append(o);
  }
}

// A network match's own window takes the page's place: every control anew.
net.attach(hooks, {
  setStatus,
  paintSoon,
  keep: () => writeSettings(localStorage, S.kept),
  showMatchWindow: () => { resetView(); S.replaying = false; S.windowIndex = 0; paint(); },
});

$('save').onclick = saveRecording;
$('open').onclick = () => $('file').click();
$('file').onchange = async () => {
  const f = $('file').files[0];
  $('file').value = '';
  if (!f) return;
  if (f.size > 256 * 1024 * 1024) { setStatus(say('refused') + 'too large'); return; }
  startReplay(new Uint8Array(await f.arrayBuffer()));
};
$('live').onclick = startLive;
$('full').onclick = toggleFullScreen;
$('lang').onchange = async () => {
  S.kept = { ...S.kept, language: $('lang').value || undefined };
  writeSettings(localStorage, S.kept);
  S.lang = chooseLanguage(S.kept.language);
  document.documentElement.lang = S.lang;
  buildBar();
  for (const c of S.controls) if (c) apply(c, c.d);
  fitCaptions();
};

// Touch: a finger on the court moves the paddle (the court takes pointer moves); two buttons
// push and draw back, shown where the device has touch.
function holdButton(el, code) {
  const down = (e) => { e.preventDefault(); sound.unlock(); S.heldKeys.add(code); fire(S.windowIndex, Event.KeyDown, { keyCode: code }); };
  const up = (e) => { e.preventDefault(); if (S.heldKeys.delete(code)) fire(S.windowIndex, Event.KeyUp, { keyCode: code }); };
  el.addEventListener('pointerdown', down);
  el.addEventListener('pointerup', up);
  el.addEventListener('pointercancel', up);
  el.addEventListener('pointerleave', up);
}
holdButton($('push'), 104);
holdButton($('back'), 98);
$('touch').hidden = !(navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches);

// The tests and the bench look in through this.
window.q2 = {
  get module() { return S.M; },
  get replaying() { return S.replaying; },
  control: (name) => { const c = byName(name); return c ? JSON.parse(text('q2_control', [c.d.i])) : null; },
  stateHash: () => S.M._q2_state_hash() >>> 0,
  probe: () => JSON.parse(text('q2_probe')),
  // A picture's pixels as the game holds them, in the canvas's order (R, G, B, A).
  surface: (name) => {
    const c = byName(name);
    const i = c.d.i, w = S.M._q2_surface_width(i), h = S.M._q2_surface_height(i), p = S.M._q2_peek(i);
    const src = new Uint8Array(S.M.HEAPU8.buffer, p, w * h * 4), out = [];
    for (let k = 0; k < src.length; k += 4) out.push(src[k + 2], src[k + 1], src[k], 255);
    return { w, h, data: out };
  },
  now: () => S.M._q2_now(),
  startReplay,
  sound,
  onPaint: null, // told after a frame that drew a picture (the bench's key-to-canvas)
  firstFrame: 0, // when the page showed its first frame, on its own clock
  benchGames: (ticks) => S.M._q2_bench_games(ticks),
};

async function main() {
  S.lang = chooseLanguage(S.kept.language);
  document.documentElement.lang = S.lang;
  // The texts and the module at once.
  const texts = fetch('data/en.json').then((r) => r.json()).catch((err) => {
    console.warn('quendle2: no English texts: ' + err.message);
    return {};
  });
  const module = Quendle2({ q2page: hooks });
  S.english = await texts;
  buildBar();
  S.M = await module;
  sound.load(fetch);
  startLive();
  document.body.classList.add('ready');
  requestAnimationFrame(() => { window.q2.firstFrame = performance.now(); });
  // The music's synthesizer and soundfont load behind the first frame.
  requestAnimationFrame(() => setTimeout(() => sound.loadSynth(kMusicGain), 0));
}
main();
