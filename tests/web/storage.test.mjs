// The device's files in the browser's storage: a file far larger than one
// transaction holds, two tabs on the same storage, and a store that fails.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { bringIn, openTintora, press, reload, startBrowser, stored, tempHome, testData } from './support.mjs';

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session?.close(); });

const kPictures = '/tintora/device/My Documents/My Pictures';

// A new picture saved under its name through the Save soft key.
const saveNew = (name) => 'key SOFT1\nkey BACK 5\ntype ' + name + '\nkey SOFT1\n';

// The pictures folder as the page holds it: each file's size by its name.
function pictures(page) {
  return page.evaluate((folder) => Object.fromEntries(FS.readdir(folder).filter((name) => !name.startsWith('.'))
    .sort().map((name) => [name, FS.stat(folder + '/' + name).size])), kPictures);
}

// A later visit in a new tab of the same browser profile.
async function newTab(context) {
  const page = await context.newPage();
  await page.goto(session.url + '?profile=smartphone');
  await page.waitForFunction(() => Module.tintoraWeb && Module.tintoraWeb.isQuiet());
  return page;
}

describe('the browser\'s storage', () => {
  const picture = path.join(testData, 'bmpsuite/g/pal8.bmp');

  test('a file of 147 MB is kept, and so is every file brought in after it', async () => {
    const big = path.join(tempHome('big'), 'big.bmp');
    const size = 147 << 20;
    fs.writeFileSync(big, Buffer.alloc(size, 0x5a));
    const { context, page } = await openTintora(session, { screenTruth: false });
    await bringIn(page, big);
    await stored(page);
    await bringIn(page, picture);
    await stored(page);
    await reload(page);
    assert.deepEqual(await pictures(page), { 'big.bmp': size, 'pal8.bmp': fs.statSync(picture).size });
    const kept = await page.evaluate((file) => {
      const bytes = FS.readFile(file);
      return bytes.every((b) => b === 0x5a);
    }, kPictures + '/big.bmp');
    assert.ok(kept, 'the big file comes back byte for byte');
    await context.close();
  });

  test('two tabs each keep their own saves, and a new tab finds both', async () => {
    const { context, page: first } = await openTintora(session);
    const second = await newTab(context);
    await press(first, saveNew('one'));
    await stored(first);
    await press(second, saveNew('two'));
    await stored(second);
    const third = await newTab(context);
    assert.deepEqual(Object.keys(await pictures(third)), ['one.bmp', 'two.bmp']);
    await context.close();
  });

  test('a store that fails says so on the page and is tried again until the file is kept', async () => {
    const { context, page } = await openTintora(session);
    // The browser refuses the first write of the saved picture.
    await page.evaluate(() => {
      const put = IDBObjectStore.prototype.put;
      let refused = false;
      IDBObjectStore.prototype.put = function (value, key) {
        if (!refused && String(key).endsWith('/kept.bmp')) {
          refused = true;
          throw new DOMException('the disk is full', 'QuotaExceededError');
        }
        return put.call(this, value, key);
      };
    });
    await press(page, saveNew('kept'));
    await stored(page);
    assert.match(await page.textContent('#status'), /did not keep kept\.bmp \(QuotaExceededError\); Tintora tries again/);
    await page.waitForFunction(() => /keeps the device's files again/.test(document.getElementById('status').textContent));
    await reload(page);
    assert.deepEqual(Object.keys(await pictures(page)), ['kept.bmp']);
    await context.close();
  });
});
