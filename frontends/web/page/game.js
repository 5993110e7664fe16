// The page's front end: it shows the game's controls as elements and its pictures in canvases,
// and hands every key, click and tick back to the game (quendle2.wasm), which holds all state.
import { Sound } from './sound.js';
import { readSettings, writeSettings } from './settings.js';
import { Pads } from './pads.js';

const kMusicGain = 0.2; // the desktop synthesizer's gain
const Event = { Click: 0, MouseDown: 1, MouseMove: 2, KeyDown: 3, KeyUp: 4, KeyPress: 5, Paint: 6, Unload: 7 };
const $ = (id) => document.getElementById(id);

// ---- Language: Japanese when the browser puts it before English, or as the player chose ----
function chooseLanguage(choice) {
  if (choice === 'ja' || choice === 'en') return choice;
  for (const l of navigator.languages || [navigator.language || 'en']) {
    if (/^ja\b/i.test(l)) return 'ja';
    if (/^en\b/i.test(l)) return 'en';
  }
  return 'en';
}
const tr = (text) => (S.lang === 'en' && S.english[text]) || text;
// "&S" marks an access key: shown plainly (the page has no access keys but its own).
const plain = (text) => tr(text).replace(/&(.)/g, '$1');
const pageText = {
  save: ['記録を保存', 'Save the recording'],
  open: ['再生…', 'Replay…'],
  live: ['ゲームへ戻る', 'Back to the game'],
  full: ['全画面 (F11)', 'Full screen (F11)'],
  push: ['押す', 'Push'],
  back: ['引く', 'Draw back'],
  ended: ['ゲームは終了しました。', 'The game has ended.'],
  again: ['もう一度', 'Play again'],
  ok: ['OK', 'OK'],
  cancel: ['キャンセル', 'Cancel'],
  close: ['閉じる', 'Close'],
  help: ['ヘルプ', 'Help'],
  replaying: ['記録を再生しています', 'Replaying a recording'],
  refused: ['記録を開けません: ', 'Cannot open the recording: '],
  noHelp: ['ヘルプを読めません: ', 'Cannot read the help: '],
};
const say = (key) => pageText[key][S.lang === 'en' ? 1 : 0];

// ---- The game module ----
// What the page keeps of the game, one object that the page's modules share.
const S = {
  M: null,              // the module
  controls: [],         // index -> { d: description, el: element, canvas, ... }
  windowIndex: 0,       // the game window's control
  replaying: false,
  ended: false,
  boxOpen: false,       // a message box waits for its answer: the game is inside a call
  heldKeys: new Set(),
  t0: 0,                // the page's clock starts with its window
  lang: 'ja',
  english: {},
  kept: null,           // the kept settings
};
const sound = new Sound();

// A music play's end goes to the game as the desktop's device reports it (outside the seam: it
// changes no state a recording holds); while a box waits, it waits too.
const musicDone = [];
function reportMusic() {
  while (musicDone.length && S.M && !S.boxOpen) call('q2_music_done', [musicDone.shift()]);
}
sound.onMusicDone = (code) => { musicDone.push(code); reportMusic(); afterInput(); };

const hooks = {
  wave: (file) => sound.effect(file),
  music: (what, arg) => sound.music(what, arg),
  help: (file, command) => showHelp(command),
  end: () => endGame(),
  box: (text, title, buttons) => messageBox(text, title, buttons),
};

function call(name, args = [], types = null) {
  if (!S.M || S.boxOpen) return 0;
  const r = S.M.ccall(name, 'number', types || args.map(() => 'number'), args);
  if (r instanceof Promise) {
    // A message box is open: the game continues when it is answered.
    r.then(() => { S.boxOpen = false; deliverReleases(); afterInput(); });
    return 0;
  }
  return r;
}
const text = (name, args = []) => S.M.ccall(name, 'string', args.map(() => 'number'), args);

// ---- The clock: the timer queue brought to performance.now(), tick by tick ----
let timer = 0;
let hidden = false;
function now() { return performance.now() - S.t0; }
function sync() {
  if (!S.M || S.boxOpen || S.ended) return -1;
  return call('q2_clock', [now()]);
}
function schedule(next) {
  clearTimeout(timer);
  if (hidden || S.boxOpen || S.ended) return;
  // Nothing due: look again now and then (an input may enable a timer meanwhile).
  const wait = next < 0 ? 100 : Math.max(0, next - now());
  timer = setTimeout(tick, wait);
}
function tick() {
  schedule(sync());
  paintSoon();
}
function afterInput() {
  if (S.boxOpen) return; // the game is inside a call until the box is answered
  reportMusic();
  schedule(sync());
  paintSoon();
  keepSettings();
}
// A hidden page stands still, as a stalled machine does: no burst when it comes back.
document.addEventListener('visibilitychange', () => {
  hidden = document.visibilityState === 'hidden';
  if (hidden) releaseKeys();
  schedule(hidden ? -1 : sync());
});

// ---- Input through the game's seam ----
function fire(i, event, a = {}) {
  if (!S.M || S.replaying || S.ended || S.boxOpen) return 0;
  sync(); // inputs apply at the present: a timer they enable counts from now
  if (S.boxOpen) return 0;
  const r = call('q2_event', [i, event, a.button | 0, a.shift | 0, a.x || 0, a.y || 0, a.keyCode | 0, a.keyAscii | 0]);
  afterInput();
  return r;
}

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
const byName = (name) => S.controls.find((c) => c && c.d.name === name);

// A menu item by its shortcut, when it can run now.
// (Asked afresh: whether an item runs follows its menus too, which tell only themselves.)
function fresh(c) {
  apply(c, JSON.parse(text('q2_control', [c.d.i])));
  return c.d;
}
function menuFor(shortcut) {
  return S.controls.find((c) => c && c.d.kind === 'menu' && c.d.shortcut === shortcut && fresh(c).runs && c.d.visible);
}

function runKey(key) {
  const item = menuFor(key);
  if (item) { fire(item.d.i, Event.Click); return true; }
  return false;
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

// ---- The view: one element per control ----
const clientEl = $('client');
const menubarEl = $('menubar');

function cssColour(c) { return c || 'transparent'; }

function pointerArgs(c, e) {
  const r = c.el.getBoundingClientRect();
  const k = r.width / Math.max(1, c.d.w);
  const u = c.d.kind === 'window' ? 1 : c.d.u || 1; // a picture's own units (twips in a twip box)
  return { x: ((e.clientX - r.left) / k) * u, y: ((e.clientY - r.top) / k) * u };
}
const buttonCode = (b) => (b === 0 ? 1 : b === 2 ? 2 : b === 1 ? 4 : 0);

// A pointer move over an element that does not take it goes to the picture or window beneath.
function moveBeneath(e, except) {
  for (const el of document.elementsFromPoint(e.clientX, e.clientY)) {
    if (el === except || el.dataset.index === undefined) continue;
    const c = S.controls[+el.dataset.index];
    if (!c) continue;
    if (c.d.kind === 'picture') { fire(c.d.i, Event.MouseMove, pointerArgs(c, e)); return; }
    if (c.d.kind === 'window') { fire(c.d.i, Event.MouseMove, pointerArgs(c, e)); return; }
  }
}

function build(i) {
  const d = JSON.parse(text('q2_control', [i]));
  if (!d) return;
  let el;
  const c = { d, el: null };
  switch (d.kind) {
    case 'window':
      if (d.p < 0 && i === S.windowIndex) {
        el = clientEl;
        el.replaceChildren();
        el.onpointermove = (e) => { if (e.target === el) fire(i, Event.MouseMove, pointerArgs(c, e)); };
      } else {
        el = document.createElement('div');
        el.className = 'dialog modal-free';
        $('layer').append(el);
      }
      break;
    case 'picture':
      el = document.createElement('div');
      c.canvas = document.createElement('canvas');
      c.canvas.width = c.canvas.height = 0;
      el.append(c.canvas);
      el.onpointerdown = (e) => {
        if (e.pointerType !== 'mouse') el.setPointerCapture(e.pointerId);
        fire(i, Event.MouseDown, { ...pointerArgs(c, e), button: buttonCode(e.button) });
      };
      el.onpointermove = (e) => fire(i, Event.MouseMove, pointerArgs(c, e));
      el.onpointerup = (e) => {
        const r = el.getBoundingClientRect();
        if (e.button === 0 && e.clientX >= r.left && e.clientX < r.right && e.clientY >= r.top && e.clientY < r.bottom)
          fire(i, Event.Click, pointerArgs(c, e));
      };
      el.oncontextmenu = (e) => e.preventDefault();
      break;
    case 'label':
      el = document.createElement('div');
      // Without a click handler a caption still stops clicks, but lets the pointer's moves
      // through to the court beneath.
      el.onpointermove = (e) => { if (!c.d.click) moveBeneath(e, el); };
      el.onclick = (e) => { e.stopPropagation(); if (c.d.click) fire(i, Event.Click); };
      break;
    case 'button':
      el = document.createElement('button');
      el.type = 'button';
      el.tabIndex = -1;
      el.onmousedown = (e) => e.preventDefault(); // a button takes no keyboard focus
      el.onclick = () => {
        if (document.activeElement && document.activeElement.tagName === 'INPUT') document.activeElement.blur();
        fire(i, Event.Click);
      };
      break;
    case 'frame':
      el = document.createElement('fieldset');
      el.append(document.createElement('legend'));
      break;
    case 'option': {
      el = document.createElement('label');
      const r = document.createElement('input');
      r.type = 'radio';
      r.tabIndex = -1;
      r.onclick = (e) => {
        e.preventDefault(); // the game decides
        if (!c.d.checked && S.M && !S.replaying && !S.boxOpen) { sync(); call('q2_option', [i]); afterInput(); }
      };
      el.append(r, document.createElement('span'));
      break;
    }
    case 'text': {
      el = document.createElement('input');
      el.type = 'text';
      el.maxLength = 64;
      el.autocomplete = 'off';
      el.spellcheck = false;
      const edited = () => {
        if (S.replaying) { el.value = c.d.text; return; }
        sync();
        S.M.ccall('q2_text', null, ['number', 'string'], [i, el.value]);
        afterInput();
      };
      el.addEventListener('input', (e) => { if (!e.isComposing) edited(); });
      el.addEventListener('compositionend', edited);
      break;
    }
    case 'menu':
      el = document.createElement('div');
      el.className = 'item';
      el.onclick = (e) => {
        e.stopPropagation();
        if (c.d.runs && !c.kids) { closeMenus(); fire(i, Event.Click); }
        else if (c.kids) toggleMenu(c);
      };
      break;
    default:
      return;
  }
  el.dataset.index = i;
  el.dataset.name = d.name;
  c.el = el;
  S.controls[i] = c;
  if (d.kind === 'menu') {
    const parent = d.p >= 0 ? S.controls[d.p] : null;
    if (parent) {
      if (!parent.kids) {
        parent.kids = document.createElement('div');
        parent.kids.className = 'menu';
        parent.kids.hidden = true;
        parent.el.append(parent.kids);
        parent.el.classList.add('sub');
      }
      parent.kids.append(el);
    } else {
      el.classList.add('top');
      menubarEl.append(el);
    }
  } else if (d.p >= 0 && S.controls[d.p] && el !== clientEl) {
    S.controls[d.p].el.append(el);
  }
  apply(c, d);
}

function apply(c, d) {
  c.d = d;
  const el = c.el;
  if (d.kind === 'window') {
    if (el === clientEl) {
      $('title').textContent = plain(d.caption);
      document.title = plain(d.caption) || 'Quendle 2';
      el.style.width = d.w + 'px';
      el.style.height = d.h + 'px';
      el.style.background = cssColour(d.back);
      el.style.cursor = d.pointer === 9 ? 'ew-resize' : '';
      fit();
    } else {
      el.classList.toggle('modal', d.visible);
      el.hidden = !d.visible;
      el.style.width = d.w + 'px';
      el.style.height = d.h + 'px';
      el.style.background = cssColour(d.back) === 'transparent' ? '#f0f0f0' : d.back;
      el.dataset.title = plain(d.caption);
      layerScale();
    }
    return;
  }
  if (d.kind === 'menu') {
    el.hidden = !d.visible;
    el.classList.toggle('off', !d.runs);
    el.classList.toggle('separator', d.separator);
    el.classList.toggle('checked', d.checked);
    if (!c.label) {
      c.label = document.createElement('span');
      c.keyEl = document.createElement('span');
      c.keyEl.className = 'key';
      el.prepend(c.label, c.keyEl);
    }
    c.label.textContent = d.separator ? '' : plain(d.caption);
    c.keyEl.textContent = d.shortcut;
    return;
  }
  const s = el.style;
  el.hidden = !d.visible;
  s.left = d.x + 'px';
  s.top = d.y + 'px';
  s.width = d.w + 'px';
  s.height = d.h + 'px';
  s.color = d.fore;
  s.fontSize = d.font + 'pt';
  s.fontWeight = d.bold ? 'bold' : 'normal';
  s.textAlign = d.align;
  switch (d.kind) {
    case 'picture':
      s.background = cssColour(d.back);
      el.classList.toggle('border', d.border);
      break;
    case 'label':
      s.background = cssColour(d.back);
      el.textContent = plain(d.caption);
      el.classList.toggle('clicks', d.click);
      shrinkToFit(el, d);
      break;
    case 'button':
      el.textContent = plain(d.caption);
      el.disabled = !d.enabled;
      el.classList.toggle('tall', d.h > 40);
      shrinkToFit(el, d);
      break;
    case 'frame':
      el.firstChild.textContent = plain(d.caption);
      el.disabled = !d.enabled;
      break;
    case 'option':
      el.firstChild.checked = d.checked;
      el.firstChild.disabled = !d.enabled;
      el.lastChild.textContent = plain(d.caption);
      break;
    case 'text': {
      // The about window's boxes hold the game's texts; the password box what was typed.
      const t = d.name === 'Text1' ? d.text : tr(d.text);
      if (el.value !== t) el.value = t;
      el.disabled = !d.enabled;
      el.readOnly = d.name !== 'Text1';
      break;
    }
  }
}

// An English caption too long for its box is set a little smaller, down to a floor, until it
// fits (the Japanese keep their design size), as on the desktop. The captions that changed are
// measured together after the page caught up (one layout for all, not one for each).
const toFit = new Set();
function shrinkToFit(el, d) {
  if (S.lang === 'en' && d.visible) toFit.add(el);
}
function fitCaptions() {
  const overflowing = [...toFit].filter((el) => el.isConnected &&
    (el.scrollHeight > el.clientHeight + 1 || el.scrollWidth > el.clientWidth + 1));
  toFit.clear();
  for (const el of overflowing) {
    let pt = parseFloat(el.style.fontSize) || 9;
    while (pt > 6.5 && (el.scrollHeight > el.clientHeight + 1 || el.scrollWidth > el.clientWidth + 1)) {
      pt -= 0.5;
      el.style.fontSize = pt + 'pt';
    }
  }
}

// A picture's pixels into its canvas, as they are (0xFFRRGGBB in memory: B, G, R, A).
function paintPicture(c) {
  const i = c.d.i;
  const w = S.M._q2_surface_width(i), h = S.M._q2_surface_height(i);
  const p = S.M._q2_pixels(i);
  const cv = c.canvas;
  if (!w || !h || !p) {
    cv.width = cv.height = 0; // nothing drawn yet: no canvas of the browser's default size
    return;
  }
  if (cv.width !== w || cv.height !== h) {
    cv.width = w;
    cv.height = h;
    cv.style.width = w + 'px';
    cv.style.height = h + 'px';
    c.image = null;
  }
  if (!c.image) c.image = cv.getContext('2d').createImageData(w, h);
  // A word at a time: 0xFFRRGGBB to the canvas's R, G, B, A bytes (0xAABBGGRR as a word).
  const src = new Uint32Array(S.M.HEAPU8.buffer, p, w * h);
  const dst = new Uint32Array(c.image.data.buffer);
  for (let k = 0; k < dst.length; ++k) {
    const v = src[k];
    dst[k] = 0xff000000 | (v & 0x00ff00) | ((v >>> 16) & 0xff) | ((v & 0xff) << 16);
  }
  cv.getContext('2d').putImageData(c.image, 0, 0);
}

let paintPending = false;
function paintSoon() {
  if (paintPending) return;
  paintPending = true;
  requestAnimationFrame(paint);
}
// Brings the page up to the game: what changed since the last look, and the new controls.
function paint() {
  paintPending = false;
  if (!S.M || S.boxOpen) return;
  const changed = JSON.parse(text('q2_changes'));
  if (changed[0] === -1) {
    const count = S.M._q2_control_count();
    for (let i = 0; i < count; ++i) if (!S.controls[i]) build(i);
  }
  let pictures = 0;
  for (const i of changed) {
    if (i < 0) continue;
    const c = S.controls[i];
    if (!c) { build(i); continue; }
    apply(c, JSON.parse(text('q2_control', [i])));
    // A hidden picture (a sprite the game draws from) is drawn when it is shown: showing it
    // is a change too.
    if (c.d.kind === 'picture' && c.d.visible) { paintPicture(c); ++pictures; }
  }
  if (toFit.size) fitCaptions();
  if (pictures && window.q2.onPaint) window.q2.onPaint();
  if (S.replaying) {
    const st = text('q2_replay_state');
    setStatus(st === 'going' ? say('replaying') : st);
    window.q2replayState = st;
  }
}

// ---- Menus ----
function closeMenus() {
  for (const c of S.controls) if (c && c.kids) c.kids.hidden = true;
}
function toggleMenu(c) {
  const open = c.kids.hidden;
  if (open) for (const k of S.controls) if (k && k.d.kind === 'menu' && k.d.p === c.d.i) fresh(k);
  if (c.el.classList.contains('top')) closeMenus();
  c.kids.hidden = !open;
}
addEventListener('click', (e) => { if (!menubarEl.contains(e.target)) closeMenus(); });

// ---- Scale: the largest whole number of device pixels per game pixel that fits ----
let scale = 1;
function fit() {
  const frame = $('frame');
  const dpr = window.devicePixelRatio || 1;
  frame.style.transform = '';
  const w = frame.offsetWidth, h = frame.offsetHeight;
  const bar = $('bar').offsetHeight + ($('touch').hidden ? 0 : $('touch').offsetHeight);
  const availW = innerWidth * dpr, availH = (innerHeight - bar) * dpr;
  scale = Math.max(1, Math.floor(Math.min(availW / w, availH / h)));
  const k = scale / dpr;
  frame.style.transform = `scale(${k})`;
  $('stage').style.width = w * k + 'px';
  $('stage').style.height = h * k + 'px';
  layerScale();
}
function layerScale() {
  $('layer').style.setProperty('--k', scale / (window.devicePixelRatio || 1));
}
addEventListener('resize', fit);

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.documentElement.requestFullscreen().catch(() => {});
}

// ---- Message boxes, help, the end ----
function messageBox(textIn, title, buttons) {
  S.boxOpen = true;
  clearTimeout(timer);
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
  clearTimeout(timer);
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

function setStatus(line) {
  $('status').textContent = line || '';
  $('status').hidden = !line;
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
