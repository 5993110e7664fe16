// The player's kept choices in the browser's storage: the game's switches and the page's own.
// A damaged store changes nothing but one line in the console.
export const kKey = 'quendle2.settings';

export const defaults = Object.freeze({ music: true, effects: true, winPoints: 3, fast: false });

// What the store holds, each field checked; anything else is the default.
export function readSettings(storage) {
  let raw = null;
  try {
    raw = storage.getItem(kKey);
  } catch (err) {
    console.warn(`quendle2: the kept settings cannot be read (${err.message}); using the defaults`);
    return { ...defaults };
  }
  if (raw === null) return { ...defaults };
  let v;
  try {
    v = JSON.parse(raw);
  } catch (err) {
    v = undefined;
  }
  if (!v || typeof v !== 'object' || Array.isArray(v)) {
    console.warn('quendle2: the kept settings are damaged; using the defaults');
    return { ...defaults };
  }
  const s = { ...defaults };
  let junk = false;
  const take = (name, ok) => {
    if (!(name in v)) return;
    if (ok(v[name])) s[name] = v[name];
    else junk = true;
  };
  take('music', (x) => typeof x === 'boolean');
  take('effects', (x) => typeof x === 'boolean');
  take('fast', (x) => typeof x === 'boolean');
  take('winPoints', (x) => Number.isInteger(x) && x >= 1 && x <= 5);
  take('language', (x) => x === 'ja' || x === 'en');
  // The network dialog's servers as typed (the relay's password is never kept).
  const typed = (most) => (x) => typeof x === 'string' && x.length <= most && !/[\u0000-\u001f]/.test(x);
  take('lobby', typed(300));
  take('stun', typed(100));
  take('turn', typed(400));
  take('turnUser', typed(128));
  take('inputDelay', (x) => Number.isInteger(x) && x >= -1 && x <= 12); // -1: from the round trip
  if (junk) console.warn('quendle2: some kept settings are damaged; those are the defaults');
  return s;
}

export function writeSettings(storage, s) {
  try {
    storage.setItem(kKey, JSON.stringify(s));
  } catch (err) {
    console.warn(`quendle2: the settings cannot be kept (${err.message})`);
  }
}
