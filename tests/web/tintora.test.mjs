// The browser build in Debian's Chromium, beside the desktop build run
// headless on the same keys: what the screen shows, the files it saves and
// brings down, pictures brought in from the disk, settings across a reload,
// a modal dialog, and the help page in a new tab.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  bringIn, clickButton, desktopScreen, devicePicture, differingPixels, openPage, openTintora, press, reload, runDesktop, saveToDisk, settle,
  startBrowser, stored, tempHome, testData,
} from './support.mjs';

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session?.close(); });

// The Save File As dialog of a new picture: its suggested name typed over,
// then the type list moved `typeSteps` entries (Bitmap, Jpeg, ...).
function saveAs(name, typeSteps = 0) {
  return 'key SOFT1\nkey BACK 5\ntype ' + name + '\n' +
         (typeSteps ? 'key DOWN 3\nkey RIGHT ' + typeSteps + '\n' : '') + 'key SOFT1\n';
}

const kStroke = 'key ENTER\nkey RIGHT 20\nkey DOWN 12\nkey LEFT 7\nkey ENTER\n';

describe('the page', () => {
  for (const profile of ['smartphone', 'smartphone-176', 'smartphone-qwerty', 'smartphone-2003', 'pocketpc']) {
    test(`loads without a console error and shows the desktop's first screen (${profile})`, async () => {
      const { context, page, errors } = await openTintora(session, { profile });
      assert.equal(await differingPixels(page, desktopScreen('first', '', ['--profile', profile])), 0);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

describe('the keypad', () => {
  test('clicks on its buttons draw as the keys do on the desktop', async () => {
    const { context, page, errors } = await openTintora(session);
    const kCentre = 13;
    const kRight = 39;
    const kDown = 40;
    await clickButton(page, kCentre);
    for (let i = 0; i < 9; ++i) await clickButton(page, kRight);
    for (let i = 0; i < 4; ++i) await clickButton(page, kDown);
    await clickButton(page, kCentre);
    await settle(page);
    const keys = 'key ENTER\nkey RIGHT 9\nkey DOWN 4\nkey ENTER\n';
    assert.equal(await differingPixels(page, desktopScreen('keypad', keys)), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('undo and redo', () => {
  test('the keys and the keypad take a stroke back and do it again, and the tab title marks unsaved work', async () => {
    const { context, page, errors } = await openTintora(session);
    const kUndo = 90;
    const kRedo = 89;
    // The stroke taken back leaves the cursor where the stroke ended.
    const blank = desktopScreen('undone', kStroke + 'down 17\nkey Z\nup 17\n');
    const drawn = desktopScreen('drawn', kStroke);
    assert.equal(await page.title(), 'Tintora');
    await press(page, kStroke);
    assert.equal(await page.title(), '*Tintora');
    const steps = [
      [async () => page.keyboard.press('Control+z'), blank, 'Tintora'],
      [async () => clickButton(page, kRedo), drawn, '*Tintora'],
      [async () => clickButton(page, kUndo), blank, 'Tintora'],
      [async () => page.keyboard.press('Control+Shift+Z'), drawn, '*Tintora'],
      [async () => page.keyboard.press('Control+z'), blank, 'Tintora'],
      [async () => page.keyboard.press('Control+y'), drawn, '*Tintora'],
    ];
    for (const [act, screen, title] of steps) {
      await act();
      await settle(page);
      assert.equal(await differingPixels(page, screen), 0);
      assert.equal(await page.title(), title);
    }
    await press(page, saveAs('kept'));
    assert.equal(await page.title(), 'kept.bmp - Tintora');
    await press(page, kStroke);
    assert.equal(await page.title(), '*kept.bmp - Tintora');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('letters from the keypad', () => {
  test('multi-tap into Save As, giving a saved cat.bmp', async () => {
    // c is 2 three times; the pause that keeps a letter is the page waiting
    // until the program has nothing left to do, a sleep on the desktop; then
    // a, t.
    const name = 'key SOFT1\nkey BACK 5\npad 2 3\n';
    const rest = 'pad 2\npad 8\n';
    const home = tempHome('multitap');
    const png = path.join(home, 'screen.png');
    runDesktop(home, name + 'sleep 1000\n' + rest + 'sleep 1000\nscreenshot ' + png + '\nkey SOFT1\n');
    const desktopFile = fs.readFileSync(devicePicture(home, 'cat.bmp'));

    const { context, page, errors } = await openTintora(session);
    await press(page, name);
    await press(page, rest);
    assert.equal(await differingPixels(page, png), 0, 'the name field differs from the desktop\'s');
    await press(page, 'key SOFT1\n');
    const download = await saveToDisk(page);
    assert.equal(download.name, 'cat.bmp');
    assert.ok(download.bytes.equals(desktopFile), 'the two saves differ');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('saving', () => {
  const cases = [
    { name: 'stroke', typeSteps: 0, file: 'stroke.bmp' },
    { name: 'photo', typeSteps: 1, file: 'photo.jpg' },
    { name: 'lossless', typeSteps: 2, file: 'lossless.png' },
    { name: 'few', typeSteps: 3, file: 'few.gif' },
  ];
  for (const c of cases) {
    test(`keys draw a stroke, and Save to disk brings down the desktop's ${c.file} byte for byte`, async () => {
      const home = tempHome('save');
      runDesktop(home, kStroke + saveAs(c.name, c.typeSteps));
      const desktopFile = fs.readFileSync(devicePicture(home, c.file));

      const { context, page, errors } = await openTintora(session);
      await press(page, kStroke + saveAs(c.name, c.typeSteps));
      const download = await saveToDisk(page);
      assert.equal(download.name, c.file);
      assert.ok(download.bytes.equals(desktopFile), 'the two saves differ');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  // A picture without a file is saved as the desktop's Save saves it when
  // the suggested name is kept: "Image" in the document's type.
  const kSaveAsSuggested = 'key SOFT1\nkey SOFT1\n';
  test('Save to disk of a new picture saves it as Image.bmp and brings that down', async () => {
    const home = tempHome('new');
    runDesktop(home, kStroke + kSaveAsSuggested);
    const { context, page, errors } = await openTintora(session);
    await press(page, kStroke);
    const download = await saveToDisk(page);
    assert.equal(download.name, 'Image.bmp');
    assert.ok(download.bytes.equals(fs.readFileSync(devicePicture(home, 'Image.bmp'))), 'the two saves differ');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a picture of thousands of colours saved as GIF is reduced as on the desktop', async () => {
    const picture = path.join(testData, 'bmpsuite/g/rgb24.bmp');
    const home = tempHome('gif');
    runDesktop(home, saveAs('many', 3), [picture]);
    const desktopFile = fs.readFileSync(devicePicture(home, 'many.gif'));
    const { context, page, errors } = await openTintora(session);
    await bringIn(page, picture);
    await press(page, saveAs('many', 3));
    const download = await saveToDisk(page);
    assert.equal(download.name, 'many.gif');
    assert.ok(download.bytes.equals(desktopFile), 'the two saves differ');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('Save to disk saves unsaved changes first', async () => {
    const more = 'key ENTER\nkey UP 9\nkey ENTER\n';
    const home = tempHome('changed');
    runDesktop(home, kStroke + saveAs('stroke') + more + 'key SOFT1\n');
    const { context, page, errors } = await openTintora(session);
    await press(page, kStroke + saveAs('stroke') + more);
    const download = await saveToDisk(page);
    assert.equal(download.name, 'stroke.bmp');
    assert.ok(download.bytes.equals(fs.readFileSync(devicePicture(home, 'stroke.bmp'))), 'the two saves differ');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('Save to disk of an uploaded picture that was edited saves it in its type', async () => {
    const made = tempHome('made');
    runDesktop(made, kStroke + saveAs('photo', 1));
    const photo = devicePicture(made, 'photo.jpg');
    runDesktop(made, kStroke + kSaveAsSuggested, [photo]);
    const { context, page, errors } = await openTintora(session);
    await bringIn(page, photo);
    await press(page, kStroke);
    const download = await saveToDisk(page);
    assert.equal(download.name, 'Image.jpg');
    assert.ok(download.bytes.equals(fs.readFileSync(devicePicture(made, 'Image.jpg'))), 'the two saves differ');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('pictures from the disk', () => {
  const picture = path.join(testData, 'bmpsuite/g/pal8.bmp');

  // The desktop opening the same file from its pictures folder.
  function desktopOpened(file) {
    const home = tempHome('open');
    const target = devicePicture(home, path.basename(file));
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.copyFileSync(file, target);
    const png = path.join(home, 'screen.png');
    runDesktop(home, 'screenshot ' + png + '\n', [target]);
    return png;
  }

  test('one picked with Open from disk opens as on the desktop', async () => {
    const { context, page, errors } = await openTintora(session);
    await bringIn(page, picture);
    assert.equal(await differingPixels(page, desktopOpened(picture)), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('they stay for the next visit, and one of a name already there is kept beside it', async () => {
    const { context, page } = await openTintora(session);
    await bringIn(page, picture);
    await bringIn(page, picture);
    await stored(page);
    await reload(page);
    const names = await page.evaluate(() => FS.readdir('/tintora/device/My Documents/My Pictures')
      .filter((name) => !name.startsWith('.')).sort());
    assert.deepEqual(names, ['pal8 2.bmp', 'pal8.bmp']);
    await context.close();
  });

  test('a PNG and a GIF open from the disk and dropped, as on the desktop', async () => {
    // Made by Pillow: a PNG with an alpha channel and a GIF with a
    // transparent colour, both laid over white.
    const folder = tempHome('formats');
    execFileSync('/usr/bin/python3', ['-c', [
      'import sys',
      'from PIL import Image, ImageDraw',
      'im = Image.new("RGBA", (60, 40), (0, 0, 0, 0))',
      'ImageDraw.Draw(im).ellipse((5, 5, 55, 35), fill=(200, 30, 90, 255))',
      'im.save(sys.argv[1] + "/round.png")',
      'im.convert("RGB").convert("P", palette=Image.ADAPTIVE, colors=8).save(sys.argv[1] + "/round.gif", transparency=0)',
    ].join('\n'), folder]);
    for (const name of ['round.png', 'round.gif']) {
      const file = path.join(folder, name);
      const home = tempHome('dump');
      const dump = path.join(home, 'dump.json');
      runDesktop(home, 'dump ' + dump + '\n', [file]);
      assert.equal(JSON.parse(fs.readFileSync(dump, 'utf8')).pictureWidth, 60, name);
      for (const drop of [false, true]) {
        const { context, page, errors } = await openTintora(session);
        await bringIn(page, file, { drop });
        assert.equal(await differingPixels(page, desktopOpened(file)), 0, name);
        assert.deepEqual(errors, []);
        await context.close();
      }
    }
  });

  test('one dropped on the page opens, and a bad one changes nothing, as on the desktop, and says why', async () => {
    const bad = path.join(tempHome('bad'), 'broken.jpg');
    fs.writeFileSync(bad, 'not a picture');
    for (const file of [picture, bad]) {
      const { context, page } = await openTintora(session);
      await bringIn(page, file, { drop: true });
      assert.equal(await differingPixels(page, desktopOpened(file)), 0, path.basename(file));
      assert.equal(await page.textContent('#status'),
                   file === bad ? 'Not opened: broken.jpg: not a BMP, JPEG, PNG or GIF picture' : '');
      await context.close();
    }
  });
});

describe('settings and dialogs', () => {
  // The colour cell of the toolbox opens the chooser; Right and Down move
  // its frame, Enter is Done.
  const kOpenChooser = 'key 4\n';
  const kPickColour = 'key RIGHT 3\nkey DOWN 2\nkey ENTER\n';

  test('the colour chooser opens, is driven and closes as on the desktop', async () => {
    const { context, page, errors } = await openTintora(session);
    await press(page, kOpenChooser);
    assert.equal(await differingPixels(page, desktopScreen('chooser', kOpenChooser)), 0);
    await press(page, kPickColour);
    assert.equal(await differingPixels(page, desktopScreen('chosen', kOpenChooser + kPickColour)), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the chosen colour and pen width are kept across a reload', async () => {
    const keys = kOpenChooser + kPickColour + 'key 5\nkey RIGHT 2\nkey ENTER\n';
    const home = tempHome('settings');
    runDesktop(home, keys + 'quit\n');
    const png = path.join(home, 'screen.png');
    runDesktop(home, 'screenshot ' + png + '\n');

    const { context, page, errors } = await openTintora(session);
    await press(page, keys);
    await stored(page);
    await reload(page);
    assert.equal(await differingPixels(page, png), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('unsaved work', () => {
  // The desktop's first screen after a run that left kStroke unsaved.
  function desktopRecovered() {
    const home = tempHome('recovered');
    runDesktop(home, kStroke, ['--recover']);
    const png = path.join(home, 'screen.png');
    runDesktop(home, 'screenshot ' + png + '\n', ['--recover']);
    return png;
  }

  const ends = [
    { name: 'a reload', async end(context, page) {
      await reload(page);
      return page;
    } },
    // A discarded tab's page is gone without a word to it: its renderer
    // ends as a crashed one does, and the tab is opened again.
    { name: 'a tab the browser discards', async end(context, page) {
      const cdp = await context.newCDPSession(page);
      const crashed = page.waitForEvent('crash');
      // The page never answers: it is gone.
      cdp.send('Page.crash').catch(() => {});
      await crashed;
      return (await openPage(session, context)).page;
    } },
  ];
  for (const { name, end } of ends) {
    test(`a stroke outlives ${name} and comes back as on the desktop`, async () => {
      const png = desktopRecovered();
      const { context, page, errors } = await openTintora(session);
      await press(page, kStroke);
      await stored(page);
      const again = await end(context, page);
      assert.equal(await differingPixels(again, png), 0);
      assert.ok((await again.title()).startsWith('*'), 'the tab does not mark the work unsaved');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

describe('the end', () => {
  test('Exit ends the program, the page says so, and the next visit starts it again', async () => {
    const { context, page, errors } = await openTintora(session);
    await press(page, 'menu Options Exit');
    await page.waitForFunction(() => document.body.classList.contains('ended'));
    assert.match(await page.textContent('#status'), /Tintora has ended/);
    await reload(page);
    assert.equal(await differingPixels(page, desktopScreen('restart', '')), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('pages', () => {
  test('Help opens the help page in a new tab at its anchor', async () => {
    const { context, page } = await openTintora(session);
    const [help] = await Promise.all([context.waitForEvent('page'), press(page, 'menu Help\n')]);
    await help.waitForLoadState();
    assert.match(help.url(), /^blob:.*#main$/);
    assert.match(await help.title(), /Tintora/);
    await context.close();
  });

  test('Visit Website opens the maker\'s address in a new tab', async () => {
    const { context, page } = await openTintora(session);
    // The maker's site is answered here, so the test reaches no network.
    const address = 'https://www.brivok.example/';
    await context.route(address + '**', (route) => route.fulfill({ contentType: 'text/html', body: '<title>Brivok</title>' }));
    const [site] = await Promise.all([context.waitForEvent('page'),
                                      press(page, 'menu Options About\nmenu "Visit Website"\n')]);
    await site.waitForLoadState();
    assert.equal(site.url(), address);
    await context.close();
  });
});
