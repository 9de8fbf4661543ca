// How many touches hold each key, so that one finger letting go leaves another's hold.
export class KeyHolds {
  constructor() {
    this.counts = new Map();
  }

  // A touch on a control that sends `code` starts (down) or ends; returns whether the key goes
  // down or up with it: on the first touch that holds it, and on the last that lets it go.
  change(code, down) {
    const before = this.counts.get(code) || 0;
    const after = Math.max(0, before + (down ? 1 : -1));
    this.counts.set(code, after);
    return (before === 0) !== (after === 0);
  }
}
