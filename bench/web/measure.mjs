// Figures of the browser build for docs/performance.md: the bundle's size,
// plain and gzipped; and in Debian's headless Chromium the time from asking
// for the page to its first screen, opening a picture brought in from the
// disk (until the program waits again), and one step of a held arrow with
// the pen down. Each time is the median of its runs, each run in a fresh
// browser profile.
//   node bench/web/measure.mjs PICTURE [RUNS]   (from the checkout; the web
//   build in build-web/web or $TINTORA_WEB_DIR)
import fs from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import zlib from 'node:zlib';

import { openTintora, press, settle, startBrowser, webFolder } from '../../tests/web/support.mjs';

let plain = 0;
let gzipped = 0;
const sizes = [];
for (const name of fs.readdirSync(webFolder).sort()) {
  const bytes = fs.readFileSync(path.join(webFolder, name));
  const packed = zlib.gzipSync(bytes, { level: 9 }).length;
  plain += bytes.length;
  gzipped += packed;
  sizes.push(`${name} ${(bytes.length / 1e3).toFixed(1)} kB (${(packed / 1e3).toFixed(1)} kB)`);
}
console.log(`the bundle: ${(plain / 1e6).toFixed(2)} MB, ${(gzipped / 1e6).toFixed(2)} MB gzip -9: ${sizes.join(', ')}`);

const [picture, runsText] = process.argv.slice(2);
const runs = Number(runsText || 5);
const kHeldSteps = 200;

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

const session = await startBrowser();
const firstScreen = [];
const open = [];
const step = [];
for (let i = 0; i < runs; ++i) {
  const { context, page } = await openTintora(session, { screenTruth: false });
  firstScreen.push(await page.evaluate(() => performance.getEntriesByType('navigation')[0].startTime +
                                             Number(document.getElementById('screen').dataset.firstFrameAt)));
  // The service worker has kept its offline copy, so it takes no time from
  // what follows.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  if (picture) {
    const count = await page.evaluate(() => Module.tintoraWeb.received());
    const before = performance.now();
    await page.setInputFiles('#open-from-disk', picture);
    await page.waitForFunction((c) => Module.tintoraWeb.received() > c && Module.tintoraWeb.isWaiting(), count,
                               { polling: 5 });
    open.push(performance.now() - before);
    await settle(page);
    await press(page, 'key BACK\n');
  }
  // The key-downs of a held key, all queued at once: the program's own
  // pace, not the driver's round trip per key.
  await press(page, 'key ENTER\n');
  step.push(await page.evaluate(async (count) => {
    const started = performance.now();
    for (let n = 0; n < count; ++n) {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', repeat: n > 0 }));
    }
    window.dispatchEvent(new KeyboardEvent('keyup', { key: 'ArrowRight' }));
    while (!Module.tintoraWeb.isWaiting()) await new Promise((resolve) => setTimeout(resolve, 0));
    return (performance.now() - started) / count;
  }, kHeldSteps));
  await settle(page);
  await context.close();
}
await session.close();
console.log(`first screen after the page is asked for: ${median(firstScreen).toFixed(0)} ms (median of ${runs})`);
if (picture) console.log(`open ${picture}: ${median(open).toFixed(0)} ms (median of ${runs})`);
console.log(`held-arrow step, pen down: ${median(step).toFixed(2)} ms (median of ${runs} runs of ${kHeldSteps} key-downs)`);
