// The page's bridge to the game (quendle2.wasm), which holds all the state: what the page keeps
// of it, the texts in the player's language, the calls into it, its clock, and every input
// through its seam. What the rest of the page does after an input or a tick it says through `on`.
export const Event = { Click: 0, MouseDown: 1, MouseMove: 2, KeyDown: 3, KeyUp: 4, KeyPress: 5, Paint: 6, Unload: 7 };
export const $ = (id) => document.getElementById(id);

// ---- Language: Japanese when the browser puts it before English, or as the player chose ----
export function chooseLanguage(choice) {
  if (choice === 'ja' || choice === 'en') return choice;
  for (const l of navigator.languages || [navigator.language || 'en']) {
    if (/^ja\b/i.test(l)) return 'ja';
    if (/^en\b/i.test(l)) return 'en';
  }
  return 'en';
}
export const tr = (text) => (S.lang === 'en' && S.english[text]) || text;
// "&S" marks an access key: shown plainly (the page has no access keys but its own).
export const plain = (text) => tr(text).replace(/&(.)/g, '$1');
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
export const say = (key) => pageText[key][S.lang === 'en' ? 1 : 0];

// What the page keeps of the game, one object that the page's modules share.
export const S = {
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

// What the page does after an input or a tick, and when a box is answered or the page hidden
// (the page's other parts set these).
export const on = {
  music: () => {},       // music plays that ended reach the game
  paint: () => {},       // the page brought up to the game at its next frame
  keep: () => {},        // the settings kept
  boxAnswered: () => {}, // keys let go while a box waited reach the game
  hidden: () => {},      // the page is hidden: keys held are let go
};

export function call(name, args = [], types = null) {
  if (!S.M || S.boxOpen) return 0;
  const r = S.M.ccall(name, 'number', types || args.map(() => 'number'), args);
  if (r instanceof Promise) {
    // A message box is open: the game continues when it is answered.
    r.then(() => { S.boxOpen = false; on.boxAnswered(); afterInput(); });
    return 0;
  }
  return r;
}
export const text = (name, args = []) => S.M.ccall(name, 'string', args.map(() => 'number'), args);

// ---- The clock: the timer queue brought to performance.now(), tick by tick ----
let timer = 0;
let hidden = false;
function now() { return performance.now() - S.t0; }
export function sync() {
  if (!S.M || S.boxOpen || S.ended) return -1;
  return call('q2_clock', [now()]);
}
export function schedule(next) {
  clearTimeout(timer);
  if (hidden || S.boxOpen || S.ended) return;
  // Nothing due: look again now and then (an input may enable a timer meanwhile).
  const wait = next < 0 ? 100 : Math.max(0, next - now());
  timer = setTimeout(tick, wait);
}
function tick() {
  schedule(sync());
  on.paint();
}
export function afterInput() {
  if (S.boxOpen) return; // the game is inside a call until the box is answered
  on.music();
  schedule(sync());
  on.paint();
  on.keep();
}
// A hidden page stands still, as a stalled machine does: no burst when it comes back.
document.addEventListener('visibilitychange', () => {
  hidden = document.visibilityState === 'hidden';
  if (hidden) on.hidden();
  schedule(hidden ? -1 : sync());
});

// ---- Input through the game's seam ----
export function fire(i, event, a = {}) {
  if (!S.M || S.replaying || S.ended || S.boxOpen) return 0;
  sync(); // inputs apply at the present: a timer they enable counts from now
  if (S.boxOpen) return 0;
  const r = call('q2_event', [i, event, a.button | 0, a.shift | 0, a.x || 0, a.y || 0, a.keyCode | 0, a.keyAscii | 0]);
  afterInput();
  return r;
}

// The clock stands still (a box waits, the game has ended).
export function stopClock() {
  clearTimeout(timer);
}
