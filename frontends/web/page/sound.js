// The game's sounds through WebAudio. Effects: one channel, a new effect cuts the one playing,
// at the desktop's level. Music: the MIDI pieces through FluidSynth in the page. The page's audio starts at the first click or key, as browsers ask;
// an effect the game gave before that is not played late.
const kEffectGain = 96 / 128; // the desktop mixer's effect volume

export class Sound {
  constructor() {
    this.ctx = null;
    this.buffers = new Map();
    this.playing = null;
    this.unlocked = false;
    this.log = []; // what reached the audio graph, for the tests: [file, contextTime]
    this.m = { file: '', piece: '', notify: false, from: 0, playing: false, playId: 0, pieces: new Map() };
    this.musicLog = []; // plays that reached the synthesizer, for the tests: [piece, contextTime]
    this.onMusicDone = null;
    this.synthReady = Promise.resolve(null);
    this.unlockedPromise = new Promise((resolve) => { this.resolveUnlocked = resolve; });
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
    ctx.resume().then(() => this.resolveUnlocked()).catch(() => {});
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

  // ---- The music device: the game's command words, carried out by a FluidSynth of the page ----
  // (js-synthesizer in an AudioWorklet, with the GM soundfont). It loads after the first frame
  // and never holds the game; a play asked for before it is ready, or before the first click
  // or key, starts when both are there.
  music(what, arg) {
    const m = this.m;
    if (what === 'file') m.file = arg;
    else if (what === 'notify') m.notify = arg === '1';
    else if (what === 'from') m.from = Number(arg) || 0;
    else if (what === 'command') {
      const w = String(arg).toLowerCase();
      if (w === 'open') this.musicOpen();
      else if (w === 'play') this.musicPlay();
      else if (w === 'close') this.musicClose();
    }
  }

  musicOpen() {
    const m = this.m;
    if (m.piece) this.musicClose();
    m.notify = false; // a notification request lasts for one play
    if (!m.pieces.has(m.file)) {
      const name = m.file;
      m.pieces.set(name, fetch('data/' + encodeURIComponent(name)).then((r) => {
        if (!r.ok) throw new Error(`${r.status} ${r.statusText}`);
        return r.arrayBuffer();
      }).then((b) => {
        if (new TextDecoder('latin1').decode(new Uint8Array(b, 0, Math.min(4, b.byteLength))) !== 'MThd')
          throw new Error('not a standard MIDI file');
        return b;
      }).catch((err) => {
        console.warn(`quendle2: cannot play music ${name}: ${err.message}`);
        m.pieces.delete(name);
        return null;
      }));
    }
    m.piece = m.file;
  }

  musicPlay() {
    const m = this.m;
    if (!m.piece) return;
    m.playing = true;
    const id = ++m.playId;
    const piece = m.pieces.get(m.piece);
    this.synthReady.then(async (synth) => {
      const bytes = piece ? await piece : null;
      if (!synth || !bytes || id !== m.playId) return;
      await this.unlockedPromise;
      if (id !== m.playId) return;
      synth.stopPlayer();
      await synth.resetPlayer();
      await synth.addSMFDataToPlayer(bytes.slice(0));
      if (id !== m.playId) return;
      await synth.playPlayer();
      this.musicLog.push([m.piece, this.ctx.currentTime]);
      await synth.waitForPlayerStopped();
      if (id !== m.playId || !m.playing) return;
      m.playing = false;
      this.musicReport(1);
    }).catch((err) => console.warn(`quendle2: the music stopped: ${err.message}`));
  }

  musicClose() {
    const m = this.m;
    const wasPlaying = m.playing;
    ++m.playId;
    m.playing = false;
    m.piece = '';
    this.synthReady.then((synth) => { if (synth) synth.stopPlayer(); });
    if (wasPlaying) this.musicReport(4); // aborted by a command
    m.notify = false;
  }

  musicReport(code) {
    if (!this.m.notify) return;
    this.m.notify = false;
    if (this.onMusicDone) this.onMusicDone(code);
  }

  // The synthesizer and the soundfont, after the first frame. Resolves to the synthesizer, or
  // to null (silence, and one line) when the page cannot have one.
  loadSynth(gain) {
    const ctx = this.context();
    this.synthReady = (async () => {
      if (!ctx || !ctx.audioWorklet) throw new Error('this browser has no AudioWorklet here');
      await ctx.audioWorklet.addModule('synth/libfluidsynth.js');
      await ctx.audioWorklet.addModule('synth/js-synthesizer.worklet.min.js');
      const JSSynth = await this.synthScript();
      const synth = new JSSynth.AudioWorkletNodeSynthesizer();
      synth.init(ctx.sampleRate, { initialGain: gain });
      const node = synth.createAudioNode(ctx);
      node.connect(ctx.destination);
      const r = await fetch('data/soundfont.sf2');
      if (!r.ok) throw new Error(`the soundfont: ${r.status} ${r.statusText}`);
      await synth.loadSFont(await r.arrayBuffer());
      return synth;
    })().catch((err) => {
      console.warn(`quendle2: no music: ${err.message}`);
      return null;
    });
    return this.synthReady;
  }

  // js-synthesizer's script for the page's side of the worklet.
  synthScript() {
    if (window.JSSynth) return Promise.resolve(window.JSSynth);
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = 'synth/js-synthesizer.min.js';
      s.onload = () => (window.JSSynth ? resolve(window.JSSynth) : reject(new Error('js-synthesizer did not load')));
      s.onerror = () => reject(new Error('js-synthesizer could not be fetched'));
      document.head.append(s);
    });
  }

  stopAll() {
    this.m.notify = false; // the window that asked is going
    this.musicClose();
    if (this.playing) {
      try { this.playing.stop(); } catch (err) { /* already ended */ }
      this.playing = null;
    }
  }
}
