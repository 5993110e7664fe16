// A network match from the page: hosting or joining by a room code on the rendezvous, the path
// a WebRTC data channel (unordered, never resent: the match's own packets, which the game's
// session checks and repeats as it does a socket's), and the match itself run by the game's
// module (session, rollback, hashes, recording), ticked by the page's clock. The room's code is
// shown large, with a button that copies it and a link that opens the page in the room (the
// code in the address's fragment, which no server is sent).
import { $, S, tr } from './bridge.js';
// The rendezvous's libraries load with the first match: the page plays alone without them.
const loadRoom = () => import('./room.js').then((m) => m.Room);

// The public broker's secure WebSocket endpoint, as the desktop's default is its MQTT one; and
// the public STUN server the desktop uses.
export const kPublicLobby = 'wss://broker.emqx.io:8084/mqtt';
export const kPublicStun = 'stun:stun.l.google.com:19302';
const kGatherMs = 5000; // candidates gathered, or given up on, by then

const N = {
  room: null,
  pc: null,
  dc: null,
  hosting: false,
  timer: 0,
  window: 0,
  code: '',
  attempt: 0,
  deps: null,
};
const now = () => performance.now() - S.t0;

// ---- What the match says, in the player's language (the desktop's texts, translated) ----
function fill(text, ...args) {
  let t = tr(text);
  args.forEach((a, k) => { t = t.replace('%' + (k + 1), String(a)); });
  return t;
}
const side = (s) => tr(s === 'white' ? '白' : '赤');
const ms = (n) => n + '\u00A0ms';
export function newsText(n) {
  if (!n) return '';
  if (n.state === 'playing') {
    if (n.late) return fill('%1を待っています…', side(n.side === 'white' ? 'red' : 'white'));
    if (n.paused) return fill('%1が一時停止しました', side(n.pausedBy));
    return fill('あなた: %1　入力遅延 %2 フレーム (%3)', side(n.side), n.delay, ms(n.delay * 10)) +
      fill('　経路: %1、往復 %2', pathName(), ms(n.rtt));
  }
  const ends = {
    left: '相手が去りました',
    silent: ['相手を見失いました: %1 秒間応答がありません', 5],
    stalled: ['相手を見失いました: 相手のゲームが %1 秒間進みません', 10],
    unanswered: '相手が応答しなくなりました',
    uncorrectable: '対戦を修正できなくなったため、終了しました',
    busy: '相手はすでに対戦中です',
    otherVersion: '相手のゲームは別のバージョンです',
    otherBuild: '相手のゲームは計算が異なります (別のビルド)',
    stoodStill: ['このマシンが %1 秒間止まっていたため、対戦は終わりました', 5],
    apart: ['二つのゲームが %1 でずれました', 'frame ' + n.apartFrame],
  };
  const e = ends[n.end];
  if (!e) return '';
  return Array.isArray(e) ? fill(e[0], e[1]) : tr(e);
}
const pageText = {
  net: ['ネットワーク対戦', 'Network match'],
  host: ['部屋を開く (白)', 'Open a room (white)'],
  join: ['部屋に入る (赤)', 'Join a room (red)'],
  code: ['部屋コード', 'Room code'],
  delay: ['入力遅延', 'Input delay'],
  auto: ['自動', 'Automatic'],
  frames: ['%1 フレーム', '%1 frames'],
  lobby: ['ランデブー', 'Rendezvous'],
  stun: ['STUN サーバー', 'STUN server'],
  turn: ['TURN 中継', 'TURN relay'],
  turnUser: ['TURN ユーザー名', 'TURN user'],
  turnPassword: ['TURN パスワード', 'TURN password'],
  copy: ['コピー', 'Copy'],
  link: ['この部屋へのリンク', 'A link into this room'],
  leave: ['対戦をやめる', 'Leave the match'],
  cancel: ['キャンセル', 'Cancel'],
  gathering: ['経路を集めています…', 'Gathering the paths…'],
  opened: ['部屋を開きました: 上の部屋コードを相手に伝えてください', 'Room open: give the other player the room code above'],
  looking: ['部屋 %1 を探しています…', 'Looking for room %1…'],
  noRoom: ['部屋 %1 はありません (コードの間違いか、使用済みです)', 'There is no room %1 (a wrong code, or one already used)'],
  unreachable: ['ランデブー %1 に接続できません: %2', 'Cannot reach the rendezvous %1: %2'],
  lost: ['ランデブー %1 との接続が切れました: %2', 'Lost the rendezvous %1: %2'],
  noChannel: ['この部屋のホストはページからの経路を用意していません (データチャネルを作れませんでした)',
    'That room\'s host offers no way in for a page (it could not make a data channel)'],
  noPath: ['相手への経路がありません: %1', 'No path to the other player: %1'],
  badCode: ['部屋コードが正しくありません: %1', 'Not a room code: %1'],
};
const word = (key, ...args) => {
  let t = pageText[key][S.lang === 'en' ? 1 : 0];
  args.forEach((a, k) => { t = t.replace('%' + (k + 1), String(a)); });
  return t;
};

function status(line) {
  if (line === window.q2net.status) return; // said once, not at every frame
  N.deps.setStatus(line);
  window.q2net.status = line;
}

// ---- The path: a data channel, its candidates all in the one description ----
function iceServers() {
  const k = S.kept;
  const servers = [];
  const stun = k.stun === undefined ? kPublicStun : k.stun;
  if (stun && stun !== 'off') servers.push({ urls: stun.startsWith('stun:') ? stun : 'stun:' + stun });
  if (k.turn) servers.push({ urls: k.turn.startsWith('turn') ? k.turn : 'turn:' + k.turn, username: k.turnUser || '', credential: N.turnPassword || '' });
  return servers;
}

function gathered(pc) {
  return new Promise((resolve) => {
    if (pc.iceGatheringState === 'complete') return resolve();
    const t = setTimeout(resolve, kGatherMs);
    pc.addEventListener('icegatheringstatechange', () => {
      if (pc.iceGatheringState === 'complete') { clearTimeout(t); resolve(); }
    });
  });
}

function pathName() {
  const k = N.pathKind || 'direct';
  return tr(k === 'relay' ? '中継サーバー経由' : k === 'srflx' || k === 'prflx' ? 'NAT 越し' : '直接');
}

// Which kind of candidate carries the match (host, srflx, relay), once the channel is open.
async function learnPath() {
  try {
    const stats = await N.pc.getStats();
    let pair = null;
    stats.forEach((r) => { if (r.type === 'transport' && r.selectedCandidatePairId) pair = stats.get(r.selectedCandidatePairId); });
    if (!pair) stats.forEach((r) => { if (r.type === 'candidate-pair' && r.nominated && r.state === 'succeeded') pair = r; });
    const local = pair && stats.get(pair.localCandidateId), remote = pair && stats.get(pair.remoteCandidateId);
    const kinds = [local && local.candidateType, remote && remote.candidateType];
    N.pathKind = kinds.includes('relay') ? 'relay' : kinds.some((k) => k === 'srflx' || k === 'prflx') ? 'srflx' : 'host';
    window.q2net.path = N.pathKind;
  } catch { /* the kind stays unsaid */ }
}

function channel(dc) {
  N.dc = dc;
  N.pathKind = '';
  dc.binaryType = 'arraybuffer';
  dc.onopen = () => {
    if (N.dc !== dc) return; // a channel of a match given up
    learnPath();
    const e = crypto.getRandomValues(new Uint32Array(3));
    const delay = Number.isInteger(S.kept.inputDelay) ? S.kept.inputDelay : -1;
    S.M._q2_net_open(N.hosting ? 1 : 0, e[0], e[1], e[2], delay, 1);
    if (N.hosting && N.room) N.room.take();
    tick();
  };
  // Untrusted: the game's session checks every packet as it does a socket's datagrams.
  dc.onmessage = (m) => {
    if (N.dc !== dc) return;
    if (!(m.data instanceof ArrayBuffer) || m.data.byteLength === 0 || m.data.byteLength > 2048) return;
    const b = new Uint8Array(m.data);
    const p = S.M._q2_alloc(b.length);
    S.M.HEAPU8.set(b, p);
    S.M._q2_net_arrived(p, b.length);
    S.M._q2_free(p);
    tick();
  };
}

export function send(bytes) {
  if (N.dc && N.dc.readyState === 'open') {
    try { N.dc.send(bytes); } catch { /* a full buffer drops it: the session resends */ }
  }
}

// ---- The match's clock ----
function tick() {
  clearTimeout(N.timer);
  if (!S.M || S.boxOpen) return;
  const next = S.M._q2_net_tick(now());
  const news = JSON.parse(S.M.ccall('q2_net_news', 'string', [], []));
  window.q2net.news = news;
  if (news && news.window !== N.window) {
    N.window = news.window; // the match's own window: every control anew
    N.deps.showMatchWindow();
    showCode('');
  }
  if (news && (news.state === 'playing' || news.state === 'ended')) status(newsText(news));
  N.deps.paintSoon();
  if (next >= 0) N.timer = setTimeout(tick, Math.max(0, next - now()));
  else if (news && news.state === 'ended') over();
}

function over() {
  // The match's window goes on by the page's clock from the moment the match left it at (its
  // frames ran at their own pace, waits and all): no race through time the match did not play.
  if (S.M) S.t0 = performance.now() - S.M._q2_now();
  if (N.room) N.room.close();
  N.room = null;
  // This connection goes (the goodbye first), whatever the next match makes.
  const pc = N.pc;
  N.pc = null;
  N.dc = null;
  if (pc) setTimeout(() => pc.close(), 500);
  $('netLeave').hidden = true;
}

export function leave() {
  ++N.attempt;
  clearTimeout(N.timer);
  if (S.M) S.M._q2_net_leave();
  over();
  showCode('');
  status('');
}

// ---- Hosting and joining ----
function lobbyUrl() {
  return S.kept.lobby || kPublicLobby;
}

function roomFailed(why, detail) {
  const texts = { noRoom: word('noRoom', N.code), busy: tr('相手はすでに対戦中です'),
    otherVersion: tr('相手のゲームは別のバージョンです'), unreachable: word('unreachable', lobbyUrl(), detail),
    lost: word('lost', lobbyUrl(), detail) };
  if (N.dc && N.dc.readyState === 'open') return; // the match needs the room no more
  status(texts[why] || why);
  showCode('');
  over();
}

// Each attempt is given up by the next (or by leaving): what it awaited finds itself stale.
function stale(attempt, pc) {
  if (attempt === N.attempt) return false;
  if (pc) pc.close();
  return true;
}

export async function host() {
  leave();
  const attempt = N.attempt;
  N.hosting = true;
  const e = crypto.getRandomValues(new Uint32Array(2));
  N.code = S.M.ccall('q2_room_code', 'string', ['number', 'number'], [e[0], e[1]]);
  status(word('gathering'));
  const pc = new RTCPeerConnection({ iceServers: iceServers() });
  N.pc = pc;
  channel(pc.createDataChannel('quendle2', { ordered: false, maxRetransmits: 0 }));
  await pc.setLocalDescription(await pc.createOffer());
  await gathered(pc);
  const Room = await loadRoom();
  if (stale(attempt, pc)) return;
  N.room = new Room(S.M, lobbyUrl(), {
    opened: () => { showCode(N.code); status(word('opened')); },
    answered: (w) => {
      if (w.sdp) pc.setRemoteDescription({ type: 'answer', sdp: w.sdp }).catch((err) => status(word('noPath', err.message)));
    },
    failed: roomFailed,
  });
  $('netLeave').hidden = false;
  await N.room.host(N.code, pc.localDescription.sdp);
}

export async function join(typed) {
  leave();
  const attempt = N.attempt;
  const code = S.M.ccall('q2_room_parse', 'string', ['string'], [typed]);
  if (!code) { status(word('badCode', typed)); return; }
  N.hosting = false;
  N.code = code;
  status(word('looking', code));
  const Room = await loadRoom();
  if (stale(attempt)) return;
  const room = new Room(S.M, lobbyUrl(), {
    offered: async (w) => {
      if (stale(attempt)) return;
      if (!w.sdp) { room.fail('noChannel'); status(word('noChannel')); return; }
      const pc = new RTCPeerConnection({ iceServers: iceServers() });
      N.pc = pc;
      pc.ondatachannel = (ev) => channel(ev.channel);
      try {
        await pc.setRemoteDescription({ type: 'offer', sdp: w.sdp });
        await pc.setLocalDescription(await pc.createAnswer());
      } catch (err) {
        if (!stale(attempt, pc)) status(word('noPath', err.message));
        return;
      }
      await gathered(pc);
      if (!stale(attempt, pc)) room.answer(pc.localDescription.sdp);
    },
    heard: () => {},
    failed: (why, detail) => { if (why !== 'noChannel') roomFailed(why, detail); },
  });
  N.room = room;
  $('netLeave').hidden = false;
  await room.join(code);
}

// ---- The room's code, shown large, with a copy button and a link into the room ----
function showCode(code) {
  const box = $('roomCode');
  const was = box.hidden;
  box.hidden = !code;
  if (was !== box.hidden) dispatchEvent(new Event('resize')); // the game's scale fits again
  if (!code) return;
  $('roomCodeText').textContent = code;
  const link = location.href.replace(/#.*$/, '') + '#room=' + code;
  $('roomLink').href = link;
  $('roomLink').textContent = word('link');
  $('roomCopy').textContent = word('copy');
}

function dialog() {
  const d = $('netDialog');
  $('netTitle').textContent = word('net');
  for (const k of ['lobby', 'stun', 'turn', 'turnUser', 'turnPassword', 'code', 'delay']) $(k + 'Label').textContent = word(k);
  // The input delay, as the desktop's dialog offers it: from the round trip, or 0 to 12 frames.
  const delay = $('delayField');
  delay.replaceChildren();
  for (let v = -1; v <= 12; ++v) {
    const o = document.createElement('option');
    o.value = String(v);
    o.textContent = v < 0 ? word('auto') : word('frames', v);
    o.selected = (Number.isInteger(S.kept.inputDelay) ? S.kept.inputDelay : -1) === v;
    delay.append(o);
  }
  $('netHost').textContent = word('host');
  $('netJoin').textContent = word('join');
  $('netCancel').textContent = word('cancel');
  $('lobbyField').value = S.kept.lobby || '';
  $('lobbyField').placeholder = kPublicLobby;
  $('stunField').value = S.kept.stun === undefined ? '' : S.kept.stun;
  $('stunField').placeholder = kPublicStun;
  $('turnField').value = S.kept.turn || '';
  $('turnUserField').value = S.kept.turnUser || '';
  $('turnPasswordField').value = N.turnPassword || ''; // this visit's only: never kept
  d.hidden = false;
  $('codeField').focus();
}

function takeFields() {
  const v = (id) => $(id).value.trim();
  S.kept.lobby = v('lobbyField');
  S.kept.stun = v('stunField') || undefined;
  S.kept.turn = v('turnField');
  S.kept.turnUser = v('turnUserField');
  S.kept.inputDelay = Number($('delayField').value);
  N.turnPassword = $('turnPasswordField').value;
  N.deps.keep();
  $('netDialog').hidden = true;
}

// The bar's buttons in the player's language.
export function barTexts() {
  $('net').textContent = word('net');
  $('netLeave').textContent = word('leave');
}

export function attach(hooks, deps) {
  N.deps = deps;
  hooks.netSend = send;
  $('net').onclick = dialog;
  $('netHost').onclick = () => { takeFields(); host(); };
  $('netJoin').onclick = () => { takeFields(); join($('codeField').value); };
  $('netCancel').onclick = () => { $('netDialog').hidden = true; };
  $('netLeave').onclick = leave;
  $('roomCopy').onclick = () => navigator.clipboard && navigator.clipboard.writeText(N.code).catch(() => {});
  window.q2net = { host, join, leave, status: '', news: null, path: '', get code() { return N.code; } };
  // Opened by a room's link: straight into the room.
  const m = /[#&]room=([0-9A-Za-z-]{8,12})/.exec(location.hash);
  if (m) setTimeout(() => join(m[1]), 0);
}
