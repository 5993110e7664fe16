// A room as a host of another version of the game opens it: its word, sealed with the key the
// code gives (as every version seals), says another version. Put on the broker (kept), as such
// a host would; cleared again by `clear`.
// Usage (a test's shell): node old_room.mjs BROKER_URL CODE put|clear
import mqtt from 'mqtt';
import sodium from 'libsodium-wrappers-sumo';

async function topicAndKey(code) {
  await sodium.ready;
  const key = sodium.crypto_pwhash(32, code, sodium.from_string('quendle2 room v1'),
    sodium.crypto_pwhash_OPSLIMIT_INTERACTIVE, sodium.crypto_pwhash_MEMLIMIT_INTERACTIVE,
    sodium.crypto_pwhash_ALG_ARGON2ID13);
  return { key, topic: 'quendle2/' + sodium.to_hex(sodium.crypto_generichash(16, sodium.from_string('topic'), key)) };
}

// `code` canonical ("VVVV-VVVV"); `put`: the word of version 2, or nothing (the room cleared).
export async function oldRoom(broker, code, put) {
  const { key, topic } = await topicAndKey(code);
  let payload = Buffer.alloc(0);
  if (put) {
    const word = new Uint8Array(1024);
    word.set([0x51, 0x32, 0x52, 0x4d, 2]); // "Q2RM", version 2
    const nonce = sodium.randombytes_buf(sodium.crypto_secretbox_NONCEBYTES);
    payload = Buffer.concat([Buffer.from(nonce), Buffer.from(sodium.crypto_secretbox_easy(word, nonce, key))]);
  }
  const client = mqtt.connect(broker, { protocolVersion: 4, reconnectPeriod: 0, connectTimeout: 5000 });
  await new Promise((resolve, reject) => { client.on('connect', resolve); client.on('error', reject); });
  await client.publishAsync(topic + '/host', payload, { qos: 1, retain: true });
  await client.endAsync();
}

if (process.argv[1] && process.argv[1].endsWith('old_room.mjs')) {
  const [, , broker, code, what] = process.argv;
  await oldRoom(broker, code, what === 'put');
}
