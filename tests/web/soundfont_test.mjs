// The page's soundfont, cut down to what the pieces play, sounds as the whole one: each piece
// rendered through FluidSynth (js-synthesizer under Node) with both gives the same samples.
// Usage: node soundfont_test.mjs FULL.sf2 TRIMMED.sf2 PIECE.mid...
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';

const require = createRequire(import.meta.url);
const JSSynth = require('js-synthesizer');
JSSynth.Synthesizer.initializeWithFluidSynthModule(require('js-synthesizer/libfluidsynth'));
await JSSynth.waitForReady();

const [, , full, trimmed, ...pieces] = process.argv;
const kRate = 44100, kBlock = 1024, kMaxSeconds = 600;
const buffer = (path) => { const b = readFileSync(path); return b.buffer.slice(b.byteOffset, b.byteOffset + b.length); };

// The piece to its end, as the page plays it (the synthesizer's gain as the desktop's).
async function render(sf2, piece) {
  const synth = new JSSynth.Synthesizer();
  synth.init(kRate, { initialGain: 0.2 });
  await synth.loadSFont(sf2);
  await synth.addSMFDataToPlayer(piece);
  await synth.playPlayer();
  const out = [];
  for (let n = 0; synth.isPlayerPlaying() && n * kBlock < kRate * kMaxSeconds; ++n) {
    const l = new Float32Array(kBlock), r = new Float32Array(kBlock);
    synth.render([l, r]);
    out.push(l, r);
  }
  synth.close();
  return out;
}

const fullSf = buffer(full), trimmedSf = buffer(trimmed);
let failed = 0;
for (const path of pieces) {
  const piece = buffer(path);
  const a = await render(fullSf, piece), b = await render(trimmedSf, piece);
  let diff = a.length === b.length ? 0 : Infinity, loud = 0;
  for (let k = 0; k < Math.min(a.length, b.length); ++k)
    for (let i = 0; i < kBlock; ++i) {
      diff = Math.max(diff, Math.abs(a[k][i] - b[k][i]));
      loud = Math.max(loud, Math.abs(a[k][i]));
    }
  const seconds = (a.length / 2) * kBlock / kRate;
  const ok = diff === 0 && loud > 0.01;
  if (!ok) failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${path.split('/').pop()}: ${seconds.toFixed(1)} s, peak ${loud.toFixed(3)}, largest difference ${diff}`);
}
process.exit(failed ? 1 : 0);
