// Key to canvas in a page: a key pressed (playwright) to the frame after the game shows it
// (`done` true in the page, given what `probe().whiteX` was before), median of `count` samples,
// each after `prepare`: { median, count } (the samples that showed within 2 s). Shared by the
// page's benches.
export async function keyToFrame(page, prepare, key, done, count = 30) {
  const samples = [];
  for (let n = 0; n < count; ++n) {
    await prepare();
    const measured = page.evaluate((doneSrc) => new Promise((resolve) => {
      const isDone = new Function('return ' + doneSrc)();
      let t0 = 0;
      addEventListener('keydown', (e) => { t0 = e.timeStamp; }, { once: true, capture: true });
      const before = window.q2.probe().whiteX;
      const check = () => {
        if (t0 && isDone(before)) requestAnimationFrame(() => resolve(performance.now() - t0));
        else requestAnimationFrame(check);
      };
      requestAnimationFrame(check);
      setTimeout(() => resolve(-1), 2000);
    }), done.toString());
    await page.waitForTimeout(20);
    await page.keyboard.down(key);
    const t = await measured;
    await page.keyboard.up(key);
    if (t >= 0) samples.push(t);
  }
  samples.sort((a, b) => a - b);
  return { median: samples.length ? samples[Math.floor(samples.length / 2)] : NaN, count: samples.length };
}
