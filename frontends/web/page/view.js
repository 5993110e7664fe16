// The page's view of the game: one element per control (a canvas per picture), the menus, the
// captions fitted, the pictures painted at the page's frames, and the scale that fits.
import { $, Event, S, afterInput, call, fire, plain, say, sync, text, tr } from './bridge.js';

export const clientEl = $('client');
export const menubarEl = $('menubar');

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

export function apply(c, d) {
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
export function fitCaptions() {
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
export function paintSoon() {
  if (paintPending) return;
  paintPending = true;
  requestAnimationFrame(paint);
}
// Brings the page up to the game: what changed since the last look, and the new controls.
export function paint() {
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
  const bar = $('bar').offsetHeight + ($('touch').hidden ? 0 : $('touch').offsetHeight) +
    ($('roomCode').hidden ? 0 : $('roomCode').offsetHeight);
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

// ---- A control by its name, a menu item by its shortcut ----
export const byName = (name) => S.controls.find((c) => c && c.d.name === name);

// A menu item by its shortcut, when it can run now.
// (Asked afresh: whether an item runs follows its menus too, which tell only themselves.)
function fresh(c) {
  apply(c, JSON.parse(text('q2_control', [c.d.i])));
  return c.d;
}
function menuFor(shortcut) {
  return S.controls.find((c) => c && c.d.kind === 'menu' && c.d.shortcut === shortcut && fresh(c).runs && c.d.visible);
}

export function runKey(key) {
  const item = menuFor(key);
  if (item) { fire(item.d.i, Event.Click); return true; }
  return false;
}

export function setStatus(line) {
  $('status').textContent = line || '';
  $('status').hidden = !line;
}
