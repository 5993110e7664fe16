// The page's soundfont: the GM soundfont cut down to what the game's pieces play. Every preset
// a piece selects (and the ones a synthesizer falls back to), and in it only the zones that
// sound a note the pieces play, with their instruments and samples, byte for byte as they were:
// the pieces sound the same, from a fraction of the file.
// Usage: node trim-soundfont.mjs IN.sf2 OUT.sf2 PIECE.mid...
import { readFileSync, writeFileSync } from 'node:fs';

// ---- The pieces: which (bank, preset) plays which keys ----
function piecesUse(files) {
  const uses = new Map(); // "bank:preset" -> Set of keys
  const use = (bank, preset, key) => {
    const k = `${bank}:${preset}`;
    if (!uses.has(k)) uses.set(k, new Set());
    uses.get(k).add(key);
  };
  for (const file of files) {
    const b = readFileSync(file);
    if (b.toString('latin1', 0, 4) !== 'MThd') throw new Error(`${file}: not a standard MIDI file`);
    const tracks = b.readUInt16BE(10);
    let at = 8 + b.readUInt32BE(4);
    const events = [];
    for (let t = 0; t < tracks && at + 8 <= b.length; ++t) {
      if (b.toString('latin1', at, at + 4) !== 'MTrk') throw new Error(`${file}: a track is damaged`);
      const end = Math.min(b.length, at + 8 + b.readUInt32BE(at + 4));
      let p = at + 8, tick = 0, status = 0, order = 0;
      const varlen = () => { let v = 0, c; do { c = b[p++]; v = (v << 7) | (c & 0x7f); } while (c & 0x80 && p < end); return v; };
      while (p < end) {
        tick += varlen();
        let s = b[p];
        if (s & 0x80) p++; else s = status;
        if (s === 0xff) { p++; p += varlen(); continue; }
        if (s === 0xf0 || s === 0xf7) { p += varlen(); continue; }
        status = s;
        const kind = s & 0xf0, ch = s & 0x0f;
        const d1 = b[p++];
        const d2 = kind === 0xc0 || kind === 0xd0 ? 0 : b[p++];
        events.push({ tick, t, order: order++, kind, ch, d1, d2 });
      }
      at = end;
    }
    events.sort((x, y) => x.tick - y.tick || x.t - y.t || x.order - y.order);
    const program = new Array(16).fill(0), bankMsb = new Array(16).fill(0);
    for (const e of events) {
      if (e.kind === 0xc0) program[e.ch] = e.d1;
      else if (e.kind === 0xb0 && e.d1 === 0) bankMsb[e.ch] = e.d2;
      else if (e.kind === 0x90 && e.d2 > 0) {
        if (e.ch === 9) { use(128, program[9], e.d1); use(128, 0, e.d1); }
        else { use(bankMsb[e.ch], program[e.ch], e.d1); use(0, program[e.ch], e.d1); }
      }
    }
  }
  return uses;
}

// ---- The soundfont's chunks ----
function chunks(b, from, to) {
  const out = {};
  for (let p = from; p + 8 <= to;) {
    const id = b.toString('latin1', p, p + 4), size = b.readUInt32LE(p + 4);
    const body = b.subarray(p + 8, p + 8 + size);
    if (id === 'LIST') out[body.toString('latin1', 0, 4)] = { list: chunks(b, p + 12, p + 8 + size), raw: body };
    else out[id] = body;
    p += 8 + size + (size & 1);
  }
  return out;
}
function records(buf, size) {
  const out = [];
  for (let p = 0; p + size <= buf.length; p += size) out.push(buf.subarray(p, p + size));
  return out;
}

const kInstrument = 41, kKeyRange = 43, kSampleId = 53;
function zonesOf(bags, gens, mods, first, last) {
  const zones = [];
  for (let z = first; z < last; ++z) {
    const g0 = bags[z].readUInt16LE(0), g1 = bags[z + 1].readUInt16LE(0);
    const m0 = bags[z].readUInt16LE(2), m1 = bags[z + 1].readUInt16LE(2);
    zones.push({ gens: gens.slice(g0, g1), mods: mods.slice(m0, m1) });
  }
  return zones;
}
function keyRange(zone) {
  const g = zone.gens.find((x) => x.readUInt16LE(0) === kKeyRange);
  return g ? [g[2], g[3]] : [0, 127];
}
const terminal = (zone, oper) => zone.gens.find((x) => x.readUInt16LE(0) === oper);
const hits = (range, keys) => [...keys].some((k) => k >= range[0] && k <= range[1]);

export function trim(sf2, pieces) {
  const riff = chunks(sf2, 12, sf2.length);
  const sdta = riff.sdta.list, pdta = riff.pdta.list;
  const phdr = records(pdta.phdr, 38), pbag = records(pdta.pbag, 4), pmod = records(pdta.pmod, 10);
  const pgen = records(pdta.pgen, 4), inst = records(pdta.inst, 22), ibag = records(pdta.ibag, 4);
  const imod = records(pdta.imod, 10), igen = records(pdta.igen, 4), shdr = records(pdta.shdr, 46);
  const uses = piecesUse(pieces);

  // What is kept, in the order it was: presets, their zones, instruments and samples.
  const keptPresets = [];
  const instKeys = new Map(); // instrument -> keys it must sound
  for (let i = 0; i + 1 < phdr.length; ++i) {
    const preset = phdr[i].readUInt16LE(20), bank = phdr[i].readUInt16LE(22);
    const keys = uses.get(`${bank}:${preset}`);
    if (!keys) continue;
    const zones = zonesOf(pbag, pgen, pmod, phdr[i].readUInt16LE(24), phdr[i + 1].readUInt16LE(24));
    const kept = zones.filter((z, n) => {
      const instrument = terminal(z, kInstrument);
      if (!instrument) return n === 0; // the global zone
      const range = keyRange(z);
      const played = [...keys].filter((k) => k >= range[0] && k <= range[1]);
      if (!played.length) return false;
      const id = instrument.readUInt16LE(2);
      if (!instKeys.has(id)) instKeys.set(id, new Set());
      for (const k of played) instKeys.get(id).add(k);
      return true;
    });
    keptPresets.push({ header: phdr[i], zones: kept });
  }
  const keptInst = [...instKeys.keys()].sort((a, b) => a - b);
  const sampleUsed = new Set();
  const instZones = new Map();
  for (const id of keptInst) {
    const zones = zonesOf(ibag, igen, imod, inst[id].readUInt16LE(20), inst[id + 1].readUInt16LE(20));
    const kept = zones.filter((z, n) => {
      const sample = terminal(z, kSampleId);
      if (!sample) return n === 0;
      if (!hits(keyRange(z), instKeys.get(id))) return false;
      sampleUsed.add(sample.readUInt16LE(2));
      return true;
    });
    instZones.set(id, kept);
  }
  // A stereo sample's partner goes with it.
  for (const s of [...sampleUsed]) {
    const type = shdr[s].readUInt16LE(44);
    if (type & 0x0e) sampleUsed.add(shdr[s].readUInt16LE(42));
  }
  const keptSamples = [...sampleUsed].sort((a, b) => a - b);

  // The samples' points, each followed by the 46 silent points the format asks for.
  const smpl = sdta.smpl;
  const newIndex = new Map(keptSamples.map((s, n) => [s, n]));
  const pieces16 = [];
  let offset = 0;
  const newShdr = keptSamples.map((s) => {
    const h = Buffer.from(shdr[s]);
    const start = h.readUInt32LE(20), end = h.readUInt32LE(24);
    const shift = offset - start;
    pieces16.push(smpl.subarray(start * 2, end * 2), Buffer.alloc(46 * 2));
    h.writeUInt32LE(offset, 20);
    h.writeUInt32LE(end + shift, 24);
    h.writeUInt32LE(h.readUInt32LE(28) + shift, 28);
    h.writeUInt32LE(h.readUInt32LE(32) + shift, 32);
    if (h.readUInt16LE(44) & 0x0e) h.writeUInt16LE(newIndex.get(h.readUInt16LE(42)) ?? 0, 42);
    offset += end - start + 46;
    return h;
  });
  const eos = Buffer.alloc(46);
  eos.write('EOS', 0, 'latin1');
  newShdr.push(eos);

  // The hydra again, every index renumbered.
  const instIndex = new Map(keptInst.map((id, n) => [id, n]));
  const out = { phdr: [], pbag: [], pmod: [], pgen: [], inst: [], ibag: [], imod: [], igen: [] };
  const bag = (gens, mods) => { const b = Buffer.alloc(4); b.writeUInt16LE(gens, 0); b.writeUInt16LE(mods, 2); return b; };
  for (const p of keptPresets) {
    const h = Buffer.from(p.header);
    h.writeUInt16LE(out.pbag.length, 24);
    out.phdr.push(h);
    for (const z of p.zones) {
      out.pbag.push(bag(out.pgen.length, out.pmod.length));
      out.pmod.push(...z.mods);
      for (const g of z.gens) {
        const c = Buffer.from(g);
        if (c.readUInt16LE(0) === kInstrument) c.writeUInt16LE(instIndex.get(c.readUInt16LE(2)), 2);
        out.pgen.push(c);
      }
    }
  }
  const eop = Buffer.alloc(38);
  eop.write('EOP', 0, 'latin1');
  eop.writeUInt16LE(out.pbag.length, 24);
  out.phdr.push(eop);
  out.pbag.push(bag(out.pgen.length, out.pmod.length));
  out.pmod.push(Buffer.alloc(10));
  out.pgen.push(Buffer.alloc(4));
  for (const id of keptInst) {
    const h = Buffer.from(inst[id]);
    h.writeUInt16LE(out.ibag.length, 20);
    out.inst.push(h);
    for (const z of instZones.get(id)) {
      out.ibag.push(bag(out.igen.length, out.imod.length));
      out.imod.push(...z.mods);
      for (const g of z.gens) {
        const c = Buffer.from(g);
        if (c.readUInt16LE(0) === kSampleId) c.writeUInt16LE(newIndex.get(c.readUInt16LE(2)), 2);
        out.igen.push(c);
      }
    }
  }
  const eoi = Buffer.alloc(22);
  eoi.write('EOI', 0, 'latin1');
  eoi.writeUInt16LE(out.ibag.length, 20);
  out.inst.push(eoi);
  out.ibag.push(bag(out.igen.length, out.imod.length));
  out.imod.push(Buffer.alloc(10));
  out.igen.push(Buffer.alloc(4));

  const chunk = (id, body) => {
    const h = Buffer.alloc(8);
    h.write(id, 0, 'latin1');
    h.writeUInt32LE(body.length, 4);
    return Buffer.concat([h, body, Buffer.alloc(body.length & 1)]);
  };
  const list = (type, parts) => chunk('LIST', Buffer.concat([Buffer.from(type, 'latin1'), ...parts]));
  const info = list('INFO', [riff.INFO.raw.subarray(4)]);
  const samples = list('sdta', [chunk('smpl', Buffer.concat(pieces16))]);
  const hydra = list('pdta', ['phdr', 'pbag', 'pmod', 'pgen', 'inst', 'ibag', 'imod', 'igen']
    .map((id) => chunk(id, Buffer.concat(out[id]))).concat([chunk('shdr', Buffer.concat(newShdr))]));
  const body = Buffer.concat([Buffer.from('sfbk', 'latin1'), info, samples, hydra]);
  return { bytes: chunk('RIFF', body), presets: keptPresets.length, samples: keptSamples.length };
}

if (process.argv[1] && import.meta.url.endsWith(process.argv[1].split('/').pop())) {
  const [, , input, output, ...pieces] = process.argv;
  const sf2 = readFileSync(input);
  const t = trim(sf2, pieces);
  writeFileSync(output, t.bytes);
  console.log(`soundfont: ${sf2.length} bytes, ${t.presets} presets kept of its set, ${t.samples} samples; trimmed: ${t.bytes.length} bytes`);
}
