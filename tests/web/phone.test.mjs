// The page on a phone (390 x 844 CSS pixels, 3 device pixels to one, touch)
// and on a 1920 x 1080 desktop: the phone as large as the viewport allows on
// whole device pixels, every pixel of its screen the desktop's own colour,
// the page's controls around it; a finger's taps and holds on the keypad and
// strokes on the screen by mouse, pen and finger; and the page installed:
// its manifest and icons, its offline copy, a new build taking over, the
// browser asked to keep its storage.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { serve } from '../../tools/web/serve.mjs';
import {
  bringIn, desktopScreen, differingPixels, launcher, openTintora, reload, runDesktop, settle, startBrowser, stored,
  tempHome, testData, webFolder,
} from './support.mjs';

const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const kDesktop = { viewport: { width: 1920, height: 1080 } };
const kVirtualKey = { ENTER: 13, RIGHT: 39, DOWN: 40 };

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session?.close(); });

// Where the page puts the phone and its controls, in CSS pixels.
function placement(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = (e) => e.getBoundingClientRect().toJSON();
    return {
      layout: Module.tintoraWeb.layout(),
      ratio: devicePixelRatio,
      canvas: { ...box(canvas), pixelWidth: canvas.width, pixelHeight: canvas.height },
      controls: [...document.querySelectorAll('#buttons label, #buttons button, #hint')].map(box),
      viewport: { width: innerWidth, height: innerHeight },
      page: { width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight },
      hint: document.getElementById('hint').textContent,
    };
  });
}

// The phone fits the viewport without a scroll, its canvas one canvas pixel
// a device pixel on whole device pixels, the controls inside the viewport
// and clear of the phone.
function assertFits(p) {
  // The browser lays out in 1/64 CSS pixels.
  const whole = (css) => Math.abs(css * p.ratio - Math.round(css * p.ratio)) <= p.ratio / 64;
  assert.equal(Math.round(p.canvas.width * p.ratio), p.canvas.pixelWidth);
  assert.equal(Math.round(p.canvas.height * p.ratio), p.canvas.pixelHeight);
  assert.ok(whole(p.canvas.left) && whole(p.canvas.top) && whole(p.canvas.width), JSON.stringify(p.canvas));
  assert.ok(p.page.width <= p.viewport.width && p.page.height <= p.viewport.height, 'the page scrolls');
  for (const r of [p.canvas, ...p.controls]) {
    assert.ok(r.left >= 0 && r.top >= 0 && r.right <= p.viewport.width && r.bottom <= p.viewport.height,
              'outside the viewport: ' + JSON.stringify(r));
  }
  for (const r of p.controls) {
    const apart = r.right <= p.canvas.left || r.left >= p.canvas.right || r.bottom <= p.canvas.top ||
                  r.top >= p.canvas.bottom;
    assert.ok(apart, 'over the phone: ' + JSON.stringify(r));
  }
}

// How many device pixels of the phone's screen, in a screenshot of the
// whole page (a PNG), are not the colour of the desktop's screen pixel they
// show.
async function blurredPixels(page, screenshot, desktopPng) {
  const shot = screenshot.toString('base64');
  const want = fs.readFileSync(desktopPng).toString('base64');
  return page.evaluate(async ({ shot, want }) => {
    const decode = async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                            { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const scratch = new OffscreenCanvas(image.width, image.height).getContext('2d');
      scratch.drawImage(image, 0, 0);
      return scratch.getImageData(0, 0, image.width, image.height);
    };
    const [have, desktop] = [await decode(shot), await decode(want)];
    const { zoom, screen } = Module.tintoraWeb.layout();
    const box = document.getElementById('screen').getBoundingClientRect();
    const left = Math.round(box.left * devicePixelRatio) + screen.x;
    const top = Math.round(box.top * devicePixelRatio) + screen.y;
    let differing = 0;
    for (let y = 0; y < screen.height; ++y) {
      for (let x = 0; x < screen.width; ++x) {
        const i = ((top + y) * have.width + left + x) * 4;
        const j = (Math.floor(y / zoom) * desktop.width + Math.floor(x / zoom)) * 4;
        if (have.data[i] !== desktop.data[j] || have.data[i + 1] !== desktop.data[j + 1] ||
            have.data[i + 2] !== desktop.data[j + 2]) {
          ++differing;
        }
      }
    }
    return differing;
  }, { shot, want });
}

// The viewport changed (a phone turned, a window resized): once the program
// has laid the page out again.
async function turn(page, viewport) {
  await page.evaluate(() => { window.layoutBefore = Module.tintoraWeb.layout(); });
  await page.setViewportSize(viewport);
  await page.waitForFunction(() => Module.tintoraWeb.layout() !== window.layoutBefore);
  await settle(page);
}

describe('the page around the phone', () => {
  // The colour chooser: a screen of many colours side by side.
  const kChooser = 'key 4\n';
  const cases = [
    {
      name: 'a phone',
      device: kPhone,
      shot: 'phone.png',
      check(p) {
        assert.ok(p.layout.screen.width / p.ratio >= 320, 'screen ' + p.layout.screen.width / p.ratio);
        for (const b of p.layout.buttons) assert.ok(b.height / p.ratio >= 40, 'button ' + JSON.stringify(b));
        assert.match(p.hint, /tap/i);
        assert.match(p.hint, /hold/i);
        assert.doesNotMatch(p.hint, /F1|Esc/);
      },
    },
    {
      name: 'a phone, the qwerty profile, whose wider screen is drawn at a smaller zoom',
      device: kPhone,
      profile: 'smartphone-qwerty',
      check(p) {
        for (const b of p.layout.buttons) assert.ok(b.height / p.ratio >= 40, 'button ' + JSON.stringify(b));
      },
    },
    {
      name: 'a phone turned on its side',
      device: kPhone,
      turned: { width: 844, height: 390 },
      check(p) { assert.ok(p.layout.zoom >= 1); },
    },
    {
      name: 'a 1920 x 1080 desktop',
      device: kDesktop,
      shot: 'web.png',
      check(p) {
        assert.ok(p.layout.zoom >= 2, 'zoom ' + p.layout.zoom);
        assert.match(p.hint, /F1 \(left soft key\)/);
      },
    },
  ];
  for (const c of cases) {
    test(`on ${c.name} the phone fits at whole device pixels and its screen shows only the program's colours`,
         async () => {
      const profile = c.profile || 'smartphone';
      const { context, page, errors } = await openTintora(session, { device: c.device, profile });
      await page.keyboard.press('4');
      await settle(page);
      if (c.turned) await turn(page, c.turned);
      const p = await placement(page);
      assertFits(p);
      c.check(p);
      const shot = await page.screenshot();
      assert.equal(await blurredPixels(page, shot, desktopScreen('chooser', kChooser, ['--profile', profile])), 0);
      // The README's pictures of the page: the phone and its controls.
      if (c.shot && process.env.TINTORA_WEB_SHOTS) {
        const clip = await page.evaluate(() => {
          const boxes = ['screen', 'controls'].map((id) => document.getElementById(id).getBoundingClientRect());
          const [left, top] = [Math.min(...boxes.map((b) => b.left)), Math.min(...boxes.map((b) => b.top))];
          const [right, bottom] = [Math.max(...boxes.map((b) => b.right)), Math.max(...boxes.map((b) => b.bottom))];
          return { x: left, y: top, width: right - left, height: Math.min(bottom, innerHeight) - top };
        });
        await page.screenshot({ path: path.join(process.env.TINTORA_WEB_SHOTS, c.shot), clip });
      }
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

// A finger on the page through the browser's own touch input.
async function touches(page) {
  const cdp = await page.context().newCDPSession(page);
  return {
    start: (x, y) => cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] }),
    move: (x, y) => cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] }),
    end: () => cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
    mouse: (type, x, y, pointerType) => cdp.send('Input.dispatchMouseEvent',
      { type, x, y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1, clickCount: 1, pointerType }),
  };
}

// The CSS pixel at the middle of a keypad button, or of a screen pixel.
async function buttonPoint(page, deviceKey) {
  const p = await placement(page);
  const b = p.layout.buttons.find((button) => button.key === deviceKey);
  return [p.canvas.left + (b.x + b.width / 2) / p.ratio, p.canvas.top + (b.y + b.height / 2) / p.ratio];
}
async function screenPoint(page, x, y) {
  const p = await placement(page);
  const { zoom, screen } = p.layout;
  return [p.canvas.left + (screen.x + (x + 0.5) * zoom) / p.ratio, p.canvas.top + (screen.y + (y + 0.5) * zoom) / p.ratio];
}

// Each buzz the page asks of the device, and whether each context menu the
// browser raised was turned down.
const kWatchBrowser = () => {
  window.buzzes = [];
  navigator.vibrate = (ms) => { window.buzzes.push(ms); return true; };
  window.menus = [];
  window.addEventListener('contextmenu', (e) => window.menus.push(e.defaultPrevented));
};

describe('a finger on the phone', () => {
  test('taps on the keypad are the desktop\'s key presses, each with a short buzz', async () => {
    const { context, page, errors } = await openTintora(session, { device: kPhone, initScript: kWatchBrowser });
    const taps = ['ENTER', ...Array(5).fill('RIGHT'), ...Array(3).fill('DOWN'), 'ENTER'];
    for (const name of taps) {
      const [x, y] = await buttonPoint(page, kVirtualKey[name]);
      await page.touchscreen.tap(x, y);
    }
    await settle(page);
    assert.equal(await differingPixels(page, desktopScreen('taps', 'key ENTER\nkey RIGHT 5\nkey DOWN 3\nkey ENTER\n')), 0);
    assert.deepEqual(await page.evaluate(() => window.buzzes), Array(taps.length).fill(10));
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a held button repeats as a held key does on the desktop, and the long press raises no menu', async () => {
    // The desktop's screen after each of the first key-downs of a held Right
    // with the pen down.
    const kMostDowns = 60;
    const home = tempHome('hold');
    let script = 'key ENTER\n';
    for (let n = 1; n <= kMostDowns; ++n) script += `down RIGHT\nscreenshot ${path.join(home, n + '.png')}\n`;
    runDesktop(home, script + 'up RIGHT\n');

    const { context, page, errors } = await openTintora(session, { device: kPhone, initScript: kWatchBrowser });
    const finger = await touches(page);
    await page.touchscreen.tap(...await buttonPoint(page, kVirtualKey.ENTER));
    await settle(page);
    // Each repeat shows a frame: a few of them, then the finger lifts.
    const frames = await page.evaluate(() => Number(document.getElementById('screen').dataset.frames));
    await finger.start(...await buttonPoint(page, kVirtualKey.RIGHT));
    await page.waitForFunction((f) => Number(document.getElementById('screen').dataset.frames) >= f + 6, frames);
    await finger.end();
    await settle(page);
    let downs = 0;
    for (let n = 1; n <= kMostDowns && !downs; ++n) {
      if (await differingPixels(page, path.join(home, n + '.png')) === 0) downs = n;
    }
    assert.ok(downs >= 2, 'the hold was ' + downs + ' key-downs on the desktop');
    assert.ok((await page.evaluate(() => window.menus)).every((prevented) => prevented));
    assert.deepEqual(errors, []);
    await context.close();
  });

  for (const pointer of ['mouse', 'pen', 'touch']) {
    test(`a stroke on the screen by ${pointer} is the desktop's stylus stroke, and the page stays where it is`,
         async () => {
      const { context, page, errors } = await openTintora(session, { device: kPhone, initScript: kWatchBrowser });
      const input = await touches(page);
      const [from, to] = [await screenPoint(page, 40, 60), await screenPoint(page, 170, 210)];
      if (pointer === 'touch') {
        await input.start(...from);
        await input.move(...to);
        await input.end();
      } else {
        await input.mouse('mousePressed', ...from, pointer);
        await input.mouse('mouseMoved', ...to, pointer);
        await input.mouse('mouseReleased', ...to, pointer);
      }
      await settle(page);
      const stroke = desktopScreen('stroke', 'press 40 60\ndrag 170 210\nrelease 170 210\n');
      assert.equal(await differingPixels(page, stroke), 0);
      assert.ok(await differingPixels(page, desktopScreen('first', '')) > 0, 'nothing was drawn');
      const still = await page.evaluate(() => ({ x: scrollX, y: scrollY, scale: visualViewport.scale,
                                                 selected: String(getSelection()) }));
      assert.deepEqual(still, { x: 0, y: 0, scale: 1, selected: '' });
      assert.deepEqual(await page.evaluate(() => window.buzzes), []);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

describe('the installed page', () => {
  test('its manifest names the program, a standalone display, a theme colour, a start and the program\'s icon',
       async () => {
    const { context, page } = await openTintora(session, { screenTruth: false });
    const home = tempHome('icon');
    const icon = path.join(home, 'icon.png');
    execFileSync(path.join(path.dirname(launcher), '../export_icon/export_icon'), [icon, '1']);
    const found = await page.evaluate(async (iconBase64) => {
      const decode = async (blob) => {
        const image = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
        const scratch = new OffscreenCanvas(image.width, image.height).getContext('2d');
        scratch.drawImage(image, 0, 0);
        return scratch.getImageData(0, 0, image.width, image.height);
      };
      const address = new URL(document.querySelector('link[rel="manifest"]').href);
      const manifest = await (await fetch(address)).json();
      const original = await decode(new Blob([Uint8Array.from(atob(iconBase64), (c) => c.charCodeAt(0))]));
      const icons = [];
      for (const entry of manifest.icons) {
        const image = await decode(await (await fetch(new URL(entry.src, address))).blob());
        // Each of the icon's pixels is a square of the same colour.
        const scale = image.width / original.width;
        let differing = 0;
        for (let y = 0; y < original.height; ++y) {
          for (let x = 0; x < original.width; ++x) {
            const i = (y * original.width + x) * 4;
            const j = (Math.floor((y + 0.5) * scale) * image.width + Math.floor((x + 0.5) * scale)) * 4;
            for (let k = 0; k < 4; ++k) if (original.data[i + k] !== image.data[j + k]) ++differing;
          }
        }
        icons.push({ sizes: entry.sizes, type: entry.type, width: image.width, height: image.height, differing });
      }
      return { ...manifest, icons, startResolves: new URL(manifest.start_url, address).href };
    }, fs.readFileSync(icon).toString('base64'));
    assert.ok(found.name.includes('Tintora') && found.short_name === 'Tintora');
    assert.equal(found.display, 'standalone');
    assert.match(found.theme_color, /^#[0-9a-f]{6}$/);
    assert.equal(found.startResolves, session.url);
    assert.deepEqual(found.icons, [
      { sizes: '192x192', type: 'image/png', width: 192, height: 192, differing: 0 },
      { sizes: '512x512', type: 'image/png', width: 512, height: 512, differing: 0 },
    ]);
    await context.close();
  });

  // The page once its service worker keeps the offline copy.
  async function installed(page) {
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  }

  test('a reload without a network starts the program', async () => {
    const { context, page, errors } = await openTintora(session);
    await installed(page);
    await context.setOffline(true);
    await reload(page);
    assert.equal(await differingPixels(page, desktopScreen('first', '')), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a new build takes over at the next visit, which says "Updated" once', async () => {
    // A copy of the build, served on its own, stamped anew as a new build is.
    const folder = tempHome('build');
    fs.cpSync(webFolder, folder, { recursive: true });
    const { server, url } = await serve(folder);
    const { context, page } = await openTintora(session, { url, screenTruth: false });
    await installed(page);
    const stamp = (text) => text.match(/tintora-build" content="([0-9a-f]+)"/)[1];
    const old = stamp(fs.readFileSync(path.join(folder, 'index.html'), 'utf8'));
    const next = old.split('').reverse().join('') + 'a';
    for (const name of ['index.html', 'sw.js']) {
      const file = path.join(folder, name);
      fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replaceAll(old, next));
    }
    const shown = async () => page.evaluate(() => ({
      build: document.querySelector('meta[name="tintora-build"]').content,
      status: document.getElementById('status').textContent,
    }));
    // This visit still runs the kept build while the new one is fetched.
    await reload(page);
    assert.deepEqual(await shown(), { build: old, status: '' });
    // The new worker has taken over once it alone keeps a copy; it takes
    // the page over, then finishes its start.
    await page.evaluate(async (n) => {
      for (;;) {
        const changed = new Promise((resolve) => {
          navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true });
          navigator.serviceWorker.controller.addEventListener('statechange', resolve, { once: true });
        });
        if (JSON.stringify(await caches.keys()) === JSON.stringify(['tintora-' + n])) return;
        await changed;
      }
    }, next);
    await reload(page);
    assert.deepEqual(await shown(), { build: next, status: 'Updated' });
    await reload(page);
    assert.deepEqual(await shown(), { build: next, status: '' });
    await context.close();
    server.close();
  });

  test('the browser is asked to keep the storage when the program first stores a file', async () => {
    const countAsks = () => {
      window.persistAsked = 0;
      const ask = navigator.storage.persist.bind(navigator.storage);
      navigator.storage.persist = () => { ++window.persistAsked; return ask(); };
    };
    const { context, page } = await openTintora(session, { initScript: countAsks });
    assert.equal(await page.evaluate(() => window.persistAsked), 0);
    for (const asked of [1, 1]) {
      await bringIn(page, path.join(testData, 'bmpsuite/g/pal8.bmp'));
      await stored(page);
      assert.equal(await page.evaluate(() => window.persistAsked), asked);
    }
    await context.close();
  });
});
