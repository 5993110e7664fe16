// The English texts for the page: the Qt Linguist file's finished translations as one JSON
// object, source text to translation. Usage: node ts2json.mjs IN.ts OUT.json
import { readFileSync, writeFileSync } from 'node:fs';

const [, , input, output] = process.argv;
const xml = readFileSync(input, 'utf8');
const decode = (s) =>
  s.replace(/&(#x[0-9a-f]+|#[0-9]+|amp|lt|gt|quot|apos);/gi, (_, e) => {
    if (e[0] === '#') return String.fromCodePoint(e[1] === 'x' || e[1] === 'X' ? parseInt(e.slice(2), 16) : +e.slice(1));
    return { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" }[e.toLowerCase()];
  });
const out = {};
for (const m of xml.matchAll(/<message>([\s\S]*?)<\/message>/g)) {
  const source = /<source>([\s\S]*?)<\/source>/.exec(m[1]);
  const translation = /<translation(?![^>]*type="(?:unfinished|obsolete|vanished)")[^>]*>([\s\S]*?)<\/translation>/.exec(m[1]);
  if (source && translation) out[decode(source[1])] = decode(translation[1]);
}
writeFileSync(output, JSON.stringify(out));
