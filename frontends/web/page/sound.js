// The game's sounds through WebAudio. Effects: one channel, a new effect cuts the one playing,
// at the desktop's level. The page's audio starts at the first click or key, as browsers ask;
// an effect the game gave before that is not played late.
const kEffectGain = 96 / 128; // the desktop mixer's effect volume

export class Sound {
  constructor() {
    this.ctx = null;
    this.buffers = new Map();
    this.playing = null;
    this.unlocked = false;
    this.log = []; // what reached the audio graph, for the tests: [file, contextTime]
    this.musicState = { file: '', notify: false };
  }

  context() {
    if (!this.ctx) {
      const AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return null;
      this.ctx = new AC();
      this.gain = this.ctx.createGain();
      this.gain.gain.value = kEffectGain;
      this.gain.connect(this.ctx.destination);
    }
    return this.ctx;
  }

  // The waves, fetched and decoded while the title shows.
  load(fetchFn) {
    const ctx = this.context();
    if (!ctx) return;
    for (const name of ['FIN.wav', "FON'.wav", 'FON.wav', 'PECO.wav', 'bon.wav', 'can.wav', 'pon.wav']) {
      fetchFn('data/' + encodeURIComponent(name))
        .then((r) => {
          if (!r.ok) throw new Error(`${r.status} ${r.statusText}`);
          return r.arrayBuffer();
        })
        .then((b) => ctx.decodeAudioData(b))
        .then((buf) => this.buffers.set(name.toLowerCase(), buf))
        .catch((err) => console.warn(`quendle2: cannot use ${name}: ${err.message}`));
    }
  }

  unlock() {
    const ctx = this.context();
    if (!ctx || this.unlocked) return;
    this.unlocked = true;
    ctx.resume().catch(() => {});
  }

  effect(file) {
    const ctx = this.ctx;
    if (!ctx || !this.unlocked) return; // before the first click or key: a moment gone by
    const buf = this.buffers.get(String(file).toLowerCase());
    if (!buf) return;
    if (this.playing) {
      try { this.playing.stop(); } catch (err) { /* already ended */ }
    }
    const src = ctx.createBufferSource();
    src.buffer = buf;
    src.connect(this.gain);
    src.start();
    this.playing = src;
    this.log.push([file, ctx.currentTime]);
  }

  // The music device's commands; the pieces are not played in the page yet, so no play ends.
  music(what, arg) {
    if (what === 'file') this.musicState.file = arg;
    else if (what === 'notify') this.musicState.notify = arg === '1';
  }

  stopAll() {
    if (this.playing) {
      try { this.playing.stop(); } catch (err) { /* already ended */ }
      this.playing = null;
    }
  }
}
