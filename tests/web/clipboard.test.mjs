// The browser's clipboard in Chromium with its permissions granted: Copy
// writes the selection as a PNG, Ctrl+V floats a picture from the clipboard,
// the page's paste event does the same with the pictures it carries, and
// what is not a picture is refused on the page's line, nothing changed.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { devicePicture, openTintora, press, runDesktop, settle, startBrowser, tempHome } from './support.mjs';

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session?.close(); });

const kStroke = 'key ENTER\nkey RIGHT 20\nkey DOWN 12\nkey LEFT 7\nkey ENTER\n';
// A selection around the stroke's corner, held.
const kSelection = 'key 1\nkey ENTER\nkey LEFT 9\nkey UP 4\n';

async function openWithClipboard() {
  const opened = await openTintora(session);
  await opened.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(session.url).origin });
  return opened;
}

// The device screen on the canvas, a pixel per device pixel, as 0xRRGGBB.
async function deviceScreen(page) {
  return page.evaluate(() => {
    const { zoom, screen } = Module.tintoraWeb.layout();
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const pixels = [];
    for (let y = 0; y < screen.height / zoom; ++y) {
      for (let x = 0; x < screen.width / zoom; ++x) {
        const i = ((screen.y + y * zoom) * canvas.width + screen.x + x * zoom) * 4;
        pixels.push(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
      }
    }
    return pixels;
  });
}

const count = (pixels, rgb) => pixels.filter((p) => p === rgb).length;

// A solid picture of that colour as a PNG file's bytes, made by the page.
const kRed = 0xFF0000;
async function redPng(page, width, height) {
  return page.evaluate(async ([w, h]) => {
    const canvas = new OffscreenCanvas(w, h);
    const context = canvas.getContext('2d');
    context.fillStyle = '#ff0000';
    context.fillRect(0, 0, w, h);
    return Array.from(new Uint8Array(await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer()));
  }, [width, height]);
}

// The page's paste event carrying one file of these bytes and type.
async function pasteEvent(page, bytes, type) {
  await page.evaluate(([data, mime]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], 'pasted', { type: mime }));
    document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true }));
  }, [bytes, type]);
  await settle(page);
}

describe('the clipboard', () => {
  test('Copy writes the selection as a PNG of the pixels Copy To writes on the desktop', async () => {
    const home = tempHome('copy');
    runDesktop(home, kStroke + kSelection + 'menu Edit "Copy To"\nkey BACK 5\ntype block\nkey SOFT1\n');
    const bmp = Array.from(fs.readFileSync(devicePicture(home, 'block.bmp')));

    const { context, page, errors } = await openWithClipboard();
    await press(page, kStroke + kSelection);
    await page.keyboard.press('Control+c');
    await settle(page);
    const differing = await page.evaluate(async (desktopBmp) => {
      let items = [];
      for (let i = 0; i < 100 && !items.some((item) => item.types.includes('image/png')); ++i) {
        items = await navigator.clipboard.read();
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      const item = items.find((it) => it.types.includes('image/png'));
      if (!item) return 'no image/png on the clipboard';
      const pixelsOf = async (blob) => {
        const image = await createImageBitmap(blob);
        const scratch = new OffscreenCanvas(image.width, image.height).getContext('2d');
        scratch.drawImage(image, 0, 0);
        return { width: image.width, height: image.height, data: scratch.getImageData(0, 0, image.width, image.height).data };
      };
      const copied = await pixelsOf(await item.getType('image/png'));
      const desktop = await pixelsOf(new Blob([new Uint8Array(desktopBmp)], { type: 'image/bmp' }));
      if (copied.width !== desktop.width || copied.height !== desktop.height) {
        return `${copied.width} x ${copied.height} against ${desktop.width} x ${desktop.height}`;
      }
      let wrong = 0;
      for (let i = 0; i < copied.data.length; ++i) wrong += copied.data[i] !== desktop.data[i];
      return wrong;
    }, bmp);
    assert.equal(differing, 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('Ctrl+V floats the clipboard\'s picture, and Enter puts it down', async () => {
    const { context, page, errors } = await openWithClipboard();
    const png = await redPng(page, 30, 20);
    await page.evaluate(async (bytes) => {
      const blob = new Blob([new Uint8Array(bytes)], { type: 'image/png' });
      await navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]);
    }, png);
    assert.equal(count(await deviceScreen(page), kRed), 0);
    await page.keyboard.press('Control+v');
    await settle(page);
    // The cursor, moved off the placed block, leaves all of it in view.
    await press(page, 'key ENTER\nkey RIGHT 40\n');
    assert.equal(count(await deviceScreen(page), kRed), 30 * 20);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the page\'s paste event floats its picture, and refuses what is not one', async () => {
    const { context, page, errors } = await openWithClipboard();
    const before = await deviceScreen(page);
    await pasteEvent(page, Array.from(Buffer.from('not a picture at all')), 'image/png');
    assert.equal(await page.textContent('#status'), 'Not opened: Clipboard: not a BMP, JPEG, PNG or GIF picture');
    assert.deepEqual(await deviceScreen(page), before);

    await pasteEvent(page, await redPng(page, 12, 9), 'image/png');
    await press(page, 'key ENTER\nkey RIGHT 40\n');
    assert.equal(count(await deviceScreen(page), kRed), 12 * 9);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
