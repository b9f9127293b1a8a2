// What the browser tests share: the browser build served on this machine,
// Debian's Chromium driven by playwright-core, the desktop build run headless
// on the same keys, and comparisons of what both show and save.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { serve } from '../../tools/web/serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const webFolder = process.env.TINTORA_WEB_DIR || path.join(root, 'build-web/web');
export const launcher = process.env.TINTORA_LAUNCHER || path.join(root, 'build-test/tools/tintora/tintora');
export const testData = path.join(root, 'tests/data');

// Desktop key names of the automation scripts and the browser's names of the
// same keys.
const kBrowserKeys = {
  LEFT: 'ArrowLeft', RIGHT: 'ArrowRight', UP: 'ArrowUp', DOWN: 'ArrowDown', ENTER: 'Enter',
  SOFT1: 'F1', SOFT2: 'F2', BACK: 'Escape', STAR: '*', POUND: '#',
};

// The virtual-key codes of the keypad's buttons by their script names; a
// digit or a letter is its own code.
const kDeviceKeys = {
  LEFT: 37, UP: 38, RIGHT: 39, DOWN: 40, ENTER: 13, SOFT1: 112, SOFT2: 113, BACK: 27, STAR: 119, POUND: 120,
};

function deviceKeyOfName(name) {
  if (kDeviceKeys[name]) return kDeviceKeys[name];
  if (/^[0-9A-Z]$/.test(name)) return name.charCodeAt(0);
  throw new Error('no keypad button ' + name);
}

function chromiumPath() {
  if (process.env.TINTORA_CHROMIUM) return process.env.TINTORA_CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

export async function startBrowser() {
  const { server, url } = await serve(webFolder);
  // Without the background services Chromium would try the closed network.
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  return {
    browser,
    url,
    async close() {
      await browser.close();
      server.close();
    },
  };
}

// The page of a fresh browser profile (its own storage), once the program
// shows its first screen and waits. The screen-truth check runs after every
// input unless asked not to; `errors` collects every console error (a
// failed check among them) and uncaught exception. `device` is the
// browser's viewport, pixel ratio and touch (Playwright's context options);
// `initScript` runs in the page before its own scripts.
export async function openTintora(session, { device = {}, initScript, ...options } = {}) {
  const context = await session.browser.newContext({ acceptDownloads: true, ...device });
  if (initScript) await context.addInitScript(initScript);
  return { context, ...await openPage(session, context, options) };
}

// Another tab of the same browser profile, as openTintora opens the first;
// `url` is the served build's address.
export async function openPage(session, context, { profile = 'smartphone', screenTruth = true, url = session.url } = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url + '?profile=' + profile + (screenTruth ? '&screen-truth' : ''));
  await shown(page);
  if (screenTruth && !await page.evaluate(() => Module.tintoraWeb.checksScreens)) {
    throw new Error('the page does not check the screen');
  }
  return { page, errors };
}

// A later visit: the page loaded again in the same browser profile.
export async function reload(page) {
  await page.reload();
  await shown(page);
}

async function shown(page) {
  await page.waitForFunction(() => Number(document.getElementById('screen').dataset.frames) > 0);
  await settle(page);
}

// Until the program waits for input with none queued and no deadline of its
// own, so the screen stays as it is, or has ended.
export async function settle(page) {
  await page.waitForFunction(() => Module.tintoraWeb.isQuiet() || document.body.classList.contains('ended'));
}

// Until what the program holds is in the browser's storage: once input
// pauses the program stores its folders, and that store has finished.
export async function stored(page) {
  await settle(page);
  await page.waitForFunction(() => !Module.tintoraWeb.storing());
}

// A file brought in through "Open from disk" or dropped on the page, once
// the program has taken it.
export async function bringIn(page, file, { drop = false } = {}) {
  const before = await page.evaluate(() => Module.tintoraWeb.received());
  if (drop) {
    const bytes = fs.readFileSync(file).toString('base64');
    await page.evaluate(({ name, base64 }) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
    }, { name: path.basename(file), base64: bytes });
  } else {
    await page.setInputFiles('#open-from-disk', file);
  }
  await page.waitForFunction((count) => Module.tintoraWeb.received() > count, before);
  await settle(page);
}

// The browser's names of the keys that pick a menu item.
function browserKeyOfCode(code) {
  if (code >= 0x31 && code <= 0x39) return String.fromCharCode(code);
  const names = { 13: 'Enter', 40: 'ArrowDown' };
  if (!names[code]) throw new Error('no browser key for code ' + code);
  return names[code];
}

// The item texts of a `menu` line: words, or texts in double quotes.
function menuItems(text) {
  return Array.from(text.matchAll(/"([^"]*)"|(\S+)/g), (m) => m[1] ?? m[2]);
}

// Opens the "Menu" soft key's menu and picks each item by its text in the
// live menu, as the script command `menu` does.
async function pickMenuItems(page, items) {
  await page.keyboard.press(kBrowserKeys.SOFT2);
  for (const item of items) {
    await settle(page);
    const codes = await page.evaluate((text) => Module.tintoraWeb.menuItemKeys(text), item);
    if (!codes.length) throw new Error('no menu item ' + item);
    for (const code of codes) await page.keyboard.press(browserKeyOfCode(code));
  }
}

// The lines of an automation script ("key NAME [N]", "type TEXT",
// "menu TEXT ...") as the browser's keyboard sends them, and "pad NAME [N]"
// as clicks on the keypad's button.
export async function press(page, script) {
  for (const line of script.split('\n').map((l) => l.trim()).filter(Boolean)) {
    const [command, ...rest] = line.split(' ');
    if (command === 'menu') {
      await pickMenuItems(page, menuItems(rest.join(' ')));
    } else if (command === 'type') {
      await page.keyboard.type(rest.join(' '));
    } else if (command === 'pad') {
      for (let i = 0; i < Number(rest[1] || 1); ++i) await clickButton(page, deviceKeyOfName(rest[0]));
    } else if (command === 'key') {
      const name = kBrowserKeys[rest[0]] || rest[0];
      for (let i = 0; i < Number(rest[1] || 1); ++i) await page.keyboard.press(name);
    } else {
      throw new Error('no browser form of ' + line);
    }
  }
  await settle(page);
}

export function tempHome(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'tintora-web-' + name + '-'));
}

export function devicePicture(home, name) {
  return path.join(home, 'device', 'My Documents', 'My Pictures', name);
}

// The desktop's screen after the same keys, as a PNG file.
export function desktopScreen(name, keys, args = []) {
  const home = tempHome(name);
  const png = path.join(home, 'screen.png');
  runDesktop(home, keys + 'screenshot ' + png + '\n', args);
  return png;
}

// The desktop build run headless on a script, in `home`.
export function runDesktop(home, script, args = []) {
  const run = spawnSync(launcher, ['--headless', '--home', home, '--script', '-', ...args],
                        { input: script, encoding: 'utf8' });
  if (run.status !== 0) throw new Error('the desktop run failed: ' + run.stderr);
  return run;
}

// Clicks the keypad's button of a virtual-key code.
export async function clickButton(page, deviceKey) {
  const button = (await page.evaluate(() => Module.tintoraWeb.layout())).buttons.find((b) => b.key === deviceKey);
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.click(box.x + button.x + button.width / 2, box.y + button.y + button.height / 2);
}

// How many pixels of the phone's screen on the page differ from the PNG file.
export async function differingPixels(page, png) {
  const data = fs.readFileSync(png).toString('base64');
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const { zoom, screen } = Module.tintoraWeb.layout();
    if (image.width * zoom !== screen.width || image.height * zoom !== screen.height) return -1;
    const scratch = new OffscreenCanvas(image.width, image.height).getContext('2d');
    scratch.drawImage(image, 0, 0);
    const want = scratch.getImageData(0, 0, image.width, image.height).data;
    const canvas = document.getElementById('screen');
    const have = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let differing = 0;
    for (let y = 0; y < image.height; ++y) {
      for (let x = 0; x < image.width; ++x) {
        const i = (y * image.width + x) * 4;
        const j = ((screen.y + y * zoom) * canvas.width + screen.x + x * zoom) * 4;
        if (want[i] !== have[j] || want[i + 1] !== have[j + 1] || want[i + 2] !== have[j + 2]) ++differing;
      }
    }
    return differing;
  }, data);
}

// The file that "Save to disk" brings down.
export async function saveToDisk(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-to-disk')]);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}
