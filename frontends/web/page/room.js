// A room on the rendezvous, as the desktop opens and finds them: an MQTT broker (over
// WebSockets here), the same code, the same key (Argon2id of the code), the same topics and the
// same sealed words, so that a page and a desktop find each other's rooms. The words themselves
// are the game's (its module writes and reads them); this carries and seals them. Everything
// read from the broker is untrusted: what does not open with the room's key is dropped.
import mqtt from './net/mqtt.esm.js';
import sodiumModule from 'libsodium-wrappers-sumo';

export const Word = { Offer: 1, Answer: 2, Taken: 3, Ask: 4, Heard: 5 };
// How long a joiner looks for the room and anyone for the broker; waits for the room's kept
// word, then for the host's word after asking, then for the host to say it heard the answer.
const kDeadlineMs = 5000, kRetainedMs = 1000, kAskMs = 1500, kHeardMs = 3000;
// How long a joiner waits for a host's word to offer its data channel; how often at most a host
// says its word again when asked (asks replayed by anyone on the broker cost one word a second).
const kChannelMs = 4000, kRestoreMs = 1000;
const kSalt = 'quendle2 room v1';

let sodium = null;
async function ready() {
  if (!sodium) {
    await sodiumModule.ready;
    sodium = sodiumModule;
  }
  return sodium;
}

// The room's key and topic from its code: slow on purpose (64 MiB, as the desktop's).
export async function roomKey(code) {
  const s = await ready();
  const key = s.crypto_pwhash(32, code, s.from_string(kSalt), s.crypto_pwhash_OPSLIMIT_INTERACTIVE,
    s.crypto_pwhash_MEMLIMIT_INTERACTIVE, s.crypto_pwhash_ALG_ARGON2ID13);
  const topic = 'quendle2/' + s.to_hex(s.crypto_generichash(16, s.from_string('topic'), key));
  return { key, topic };
}

export function seal(k, plain) {
  const nonce = sodium.randombytes_buf(sodium.crypto_secretbox_NONCEBYTES);
  const box = sodium.crypto_secretbox_easy(plain, nonce, k.key);
  const out = new Uint8Array(nonce.length + box.length);
  out.set(nonce);
  out.set(box, nonce.length);
  return out;
}

// The plain bytes, or null unless sealed with this key, whole.
export function open(k, sealed) {
  const n = sodium.crypto_secretbox_NONCEBYTES;
  if (!(sealed instanceof Uint8Array) || sealed.length < n + sodium.crypto_secretbox_MACBYTES || sealed.length > 9000) return null;
  try {
    return sodium.crypto_secretbox_open_easy(sealed.subarray(n), sealed.subarray(0, n), k.key);
  } catch {
    return null;
  }
}

export function randomHex64() {
  return [...crypto.getRandomValues(new Uint8Array(8))].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// A room on `url` (ws:// or wss://). `M` is the game's module (words written and read there).
// Told through `on`: opened (the host's word is on the broker), answered(word) (the host: a
// joiner's answer), offered(word) (a joiner: the host's word), heard (a joiner: the host heard
// it), failed(why, detail) with why one of unreachable, noRoom, busy, otherVersion, lost.
export class Room {
  constructor(M, url, on) {
    this.M = M;
    this.url = url;
    this.on = on;
    this.done = false;
    this.client = null;
    this.timer = 0;
  }

  word(kind, room, joiner, sdp) {
    const p = this.M.ccall('q2_room_word', 'number', ['number', 'string', 'string', 'string'], [kind, room, joiner, sdp || '']);
    return this.M.HEAPU8.slice(p, p + this.M._q2_out_size());
  }

  read(plain) {
    const p = this.M._q2_alloc(plain.length);
    this.M.HEAPU8.set(plain, p);
    const w = JSON.parse(this.M.ccall('q2_room_read', 'string', ['number', 'number'], [p, plain.length]));
    this.M._q2_free(p);
    return w;
  }

  fail(why, detail = '') {
    if (this.done) return;
    this.done = true;
    clearTimeout(this.timer);
    this.on.failed(why, detail);
  }

  deadline(ms, what) {
    clearTimeout(this.timer);
    this.timer = setTimeout(what, ms);
  }

  async connect(code, listen) {
    this.deadline(kDeadlineMs + 5000, () => this.fail('unreachable', `no answer within ${kDeadlineMs / 1000} s`));
    try {
      this.k = await roomKey(code);
    } catch (err) {
      this.fail('unreachable', "the room's key cannot be made");
      return;
    }
    if (this.done) return;
    this.deadline(kDeadlineMs, () => this.fail('unreachable', `no answer within ${kDeadlineMs / 1000} s`));
    this.client = mqtt.connect(this.url, { protocolVersion: 4, clean: true, reconnectPeriod: 0, connectTimeout: kDeadlineMs, keepalive: 30 });
    this.client.on('error', (err) => this.fail('unreachable', err && err.message ? err.message : 'cannot connect'));
    this.client.on('close', () => {
      if (this.connected) this.fail(this.hosting && !this.done ? 'lost' : 'unreachable', 'the connection was lost');
      else this.fail('unreachable', 'cannot connect');
    });
    this.client.on('message', (topic, payload) => this.heard(topic, new Uint8Array(payload)));
    this.client.on('connect', () => {
      this.connected = true;
      this.client.subscribe(listen.map((t) => this.k.topic + t), { qos: 1 }, () => this.subscribed());
    });
  }

  publish(topic, plain, qos, retain) {
    if (this.client && this.k) this.client.publish(this.k.topic + topic, seal(this.k, plain), { qos, retain });
  }

  // ---- The host ----
  async host(code, sdp) {
    this.hosting = true;
    this.number = randomHex64();
    this.offer = sdp;
    await this.connect(code, ['/join']);
  }

  sayOffer() {
    const kind = this.taken ? Word.Taken : Word.Offer;
    this.kept = seal(this.k, this.word(kind, this.number, '0', this.taken ? '' : this.offer));
    this.client.publish(this.k.topic + '/host', this.kept, { qos: 1, retain: true });
  }

  // Asked for the word: at once, unless it was said within kRestoreMs; then when that time is
  // up (a joiner's ask waits longer than that).
  restoreSoon() {
    if (this.restoring) {
      this.restoreDue = true;
      return;
    }
    this.sayOffer();
    this.restoring = true;
    setTimeout(() => {
      this.restoring = false;
      if (this.restoreDue && !this.done) {
        this.restoreDue = false;
        this.restoreSoon();
      }
    }, kRestoreMs);
  }

  // The room's match is on: anyone else looking for it is told so.
  take() {
    this.taken = true;
    if (this.client && this.connected) this.sayOffer();
  }

  // ---- A joiner ----
  async join(code) {
    this.hosting = false;
    this.number = randomHex64();
    await this.connect(code, ['/host', '/to-joiner']);
  }

  answer(sdp) {
    this.publish('/join', this.word(Word.Answer, this.room, this.number, sdp), 1, false);
    this.deadline(kHeardMs, () => this.fail('noRoom'));
  }

  subscribed() {
    if (this.hosting) {
      clearTimeout(this.timer);
      this.sayOffer();
      this.on.opened();
      return;
    }
    // The host's kept word comes at once; without one, the room is asked for it.
    this.deadline(kRetainedMs, () => {
      this.publish('/join', this.word(Word.Ask, '0', '0', ''), 1, false);
      this.deadline(kAskMs, () => this.fail('noRoom'));
    });
  }

  heard(topic, payload) {
    if (!this.k) return;
    const t = topic.slice(this.k.topic.length);
    const plain = open(this.k, payload);
    const w = plain ? this.read(plain) : null;
    if (this.hosting) {
      if (!w || this.taken) return;
      if (t === '/join' && w.kind === Word.Answer && w.room === this.number && !this.heardOf) {
        this.heardOf = w.joiner; // one joiner: a replayed answer is not answered again
        this.publish('/to-joiner', this.word(Word.Heard, this.number, w.joiner, ''), 1, false);
        this.on.answered(w);
      } else if (t === '/join' && w.kind === Word.Ask) {
        this.restoreSoon();
      }
      return;
    }
    if (this.done && this.isHeard) return;
    if (t === '/host' && w && w.version !== undefined) return this.fail('otherVersion');
    if (!w) return;
    if (t === '/host' && !this.room) {
      if (w.kind === Word.Taken) return this.fail('busy');
      if (w.kind !== Word.Offer) return;
      clearTimeout(this.timer);
      // A host whose data channel is not ready yet says its word again once it is: a word
      // without it is taken only when no other comes.
      if (!w.sdp && !this.waitedForChannel) {
        this.waitedForChannel = true;
        this.deadline(kChannelMs, () => this.offered(w));
        return;
      }
      this.offered(w);
    } else if (t === '/to-joiner' && w.kind === Word.Heard && w.room === this.room && w.joiner === this.number && !this.isHeard) {
      this.isHeard = true;
      clearTimeout(this.timer);
      this.on.heard();
    }
  }

  offered(w) {
    clearTimeout(this.timer);
    this.room = w.room;
    this.on.offered(w);
  }

  // Goes: a host's room is cleared from the broker first.
  close() {
    this.done = true;
    clearTimeout(this.timer);
    if (!this.client) return;
    const c = this.client;
    if (this.hosting && this.connected) c.publish(this.k.topic + '/host', new Uint8Array(0), { qos: 1, retain: true }, () => c.end());
    else c.end();
  }
}
