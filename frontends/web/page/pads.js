// Game pads through the Gamepad API, mapped as on the desktop: the first pad is the white
// player's keypad, a second pad the red player's keys, Start and Back the F1 and F3 shortcuts.
// A stick held to one side is a held key: one key down when it leaves the dead zone, one key
// up when it comes back. A pad that goes lets go of what it held.
const kSideKeys = [
  { left: 100, right: 102, push: 104, back: 98 }, // white: keypad 4, 6, 8, 2
  { left: 83, right: 70, push: 67, back: 69 }, // red: S, F, C, E
];
const kDeadZone = 12000 / 32767; // as the desktop's, of the stick's full lean
// The standard mapping's buttons.
const A = 0, B = 1, BACK = 8, START = 9, LEFT = 14, RIGHT = 15;

export class Pads {
  // sink({ kind: 'down' | 'up' | 'start' | 'pause', code })
  constructor(sink) {
    this.sink = sink;
    this.pads = new Map(); // gamepad index -> { side, held: {left, right, push, back}, start, pause }
  }

  poll() {
    const list = navigator.getGamepads ? [...navigator.getGamepads()].filter((p) => p && p.connected) : [];
    const seen = new Set(list.map((p) => p.index));
    for (const [index, pad] of this.pads) if (!seen.has(index)) { this.release(pad); this.pads.delete(index); }
    for (const gp of list) {
      let pad = this.pads.get(gp.index);
      if (!pad) {
        const taken = new Set([...this.pads.values()].map((p) => p.side));
        const side = taken.has(0) ? (taken.has(1) ? -1 : 1) : 0;
        if (side < 0) continue; // a third pad has no player
        pad = { side, held: { left: false, right: false, push: false, back: false }, start: false, pause: false };
        this.pads.set(gp.index, pad);
      }
      const pressed = (b) => !!(gp.buttons[b] && gp.buttons[b].pressed);
      const x = gp.axes.length ? gp.axes[0] : 0;
      const left = pressed(LEFT) || x < -kDeadZone;
      const right = pressed(RIGHT) || x > kDeadZone;
      // Releases first, so that a quick change of direction ends on the new one.
      if (!left) this.hold(pad, 'left', false);
      if (!right) this.hold(pad, 'right', false);
      this.hold(pad, 'left', left);
      this.hold(pad, 'right', right);
      this.hold(pad, 'push', pressed(A));
      this.hold(pad, 'back', pressed(B));
      if (pressed(START) && !pad.start) this.sink({ kind: 'start' });
      if (pressed(BACK) && !pad.pause) this.sink({ kind: 'pause' });
      pad.start = pressed(START);
      pad.pause = pressed(BACK);
    }
  }

  hold(pad, move, now) {
    if (pad.held[move] === now) return;
    pad.held[move] = now;
    this.sink({ kind: now ? 'down' : 'up', code: kSideKeys[pad.side][move] });
  }

  release(pad) {
    for (const move of Object.keys(pad.held)) this.hold(pad, move, false);
  }

  // The page lost the player's attention: what is still held counts again at the pad's next move.
  releaseAll() {
    for (const pad of this.pads.values()) this.release(pad);
  }
}
