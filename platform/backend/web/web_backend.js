// The page's side of the web backend (web_backend.cpp): the queue of input
// from the keyboard and the pointer, the frames on the canvas, the browser's
// storage behind the device's folders, the page's controls for pictures on
// the person's own disk, and the browser's clipboard. The canvas is sized in
// device pixels and placed on whole device pixels, so each phone pixel is a
// square of them: the backend draws the keypad at its zoom and the page
// scales the screen up without smoothing. The page holds a canvas #screen
// and, beside or below it, #controls with a file input #open-from-disk, a
// button #save-to-disk, a line #hint and a line #status.
Module.tintoraWeb = (() => {
  const Kind = { keyDown: 1, keyUp: 2, pointerDown: 3, pointerMove: 4, pointerUp: 5, area: 6, saveToDisk: 7 };
  const Clipboard = { unavailable: -1, tooLarge: -2 };
  const queue = [];
  let waker = null;
  let canvas = null;
  let context = null;
  let pointerId = null;
  let storing = Promise.resolve();
  let storesAsked = 0;
  let storesDone = 0;
  let received = 0;
  // The program waits for input with no deadline: until input comes it does nothing.
  let untilInput = false;
  let layout = { zoom: 1, width: 0, height: 0, screen: { x: 0, y: 0, width: 0, height: 0 },
                 keypad: { x: 0, y: 0, width: 0, height: 0 }, buttons: [] };
  let screenScratch = null;
  let persistAsked = false;
  // CSS pixels between the phone and the page's controls.
  const kControlsGap = 6;
  // A press of a keypad button buzzes this long, where the device can.
  const kPressBuzzMs = 10;

  function element(id) { return document.getElementById(id); }

  function status(text) {
    const line = element('status');
    if (line) line.textContent = text;
  }

  function wake() {
    if (!waker) return;
    const w = waker;
    waker = null;
    w(1);
  }

  function push(kind, fields, key) {
    queue.push({ kind, fields, key: key || '' });
    wake();
  }

  // A finger is the pointer: the keypad takes its touch layout and the hint
  // speaks of taps.
  function touch() { return window.matchMedia('(pointer: coarse)').matches; }

  // The controls go beside the phone on a screen wider than tall, else below.
  function beside() { return window.innerWidth > window.innerHeight; }

  // The room the page leaves for the phone, in device pixels.
  function area() {
    const ratio = window.devicePixelRatio || 1;
    const controls = element('controls');
    controls.classList.toggle('beside', beside());
    const width = beside() ? window.innerWidth - 2 * (controls.offsetWidth + kControlsGap) : window.innerWidth;
    const height = beside() ? window.innerHeight : window.innerHeight - controls.offsetHeight - kControlsGap;
    return [Math.max(1, Math.floor(width * ratio)), Math.max(1, Math.floor(height * ratio))];
  }

  // The canvas at whole device pixels, centred, with the controls beside or
  // below it.
  function place() {
    const ratio = window.devicePixelRatio || 1;
    const controls = element('controls');
    const wide = beside();
    controls.classList.toggle('beside', wide);
    // Whole CSS pixels, which are whole device pixels at a whole ratio; at
    // any other the browser puts the canvas on the nearest device pixel.
    const below = wide ? 0 : (controls.offsetHeight + kControlsGap) * ratio;
    const left = Math.max(0, Math.floor((window.innerWidth * ratio - layout.width) / 2 / ratio)) * ratio;
    const top = Math.max(0, Math.floor((window.innerHeight * ratio - layout.height - below) / 2 / ratio)) * ratio;
    if (canvas.width !== layout.width || canvas.height !== layout.height) {
      canvas.width = layout.width;
      canvas.height = layout.height;
    }
    canvas.style.width = layout.width / ratio + 'px';
    canvas.style.height = layout.height / ratio + 'px';
    canvas.style.left = left / ratio + 'px';
    canvas.style.top = top / ratio + 'px';
    if (wide) {
      controls.style.left = (left + layout.width) / ratio + kControlsGap + 'px';
      controls.style.top = Math.max(0, (top + layout.height / 2) / ratio - controls.offsetHeight / 2) + 'px';
    } else {
      controls.style.left = '0px';
      controls.style.top = (top + layout.height) / ratio + kControlsGap + 'px';
    }
    context.fillStyle = layout.body;
    context.fillRect(0, 0, canvas.width, canvas.height);
    document.body.style.background = layout.body;
  }

  // Canvas pixels under a pointer event.
  function canvasPoint(e) {
    const box = canvas.getBoundingClientRect();
    return [Math.floor((e.clientX - box.left) * canvas.width / box.width),
            Math.floor((e.clientY - box.top) * canvas.height / box.height)];
  }

  function pointer(kind, e) {
    const [x, y] = canvasPoint(e);
    push(kind, [e.pointerType === 'mouse' ? 1 : 0, 0, 0, x, y]);
    const button = layout.buttons.find((b) => x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height);
    canvas.title = button && e.pointerType === 'mouse' ? button.keys : '';
    if (kind === Kind.pointerDown && button && navigator.vibrate) navigator.vibrate(kPressBuzzMs);
  }

  // Ctrl and these: About, Copy, and Ctrl+V, which reads the clipboard
  // itself (the browser's own paste would bring the picture in twice).
  const programChords = ['a', 'c', 'v'];

  // Keys the browser keeps for itself (reload, full screen, its tools) and
  // any Alt or Meta chord pass through; the program sees the rest and the
  // page does not act on them.
  function browserKey(e) {
    return e.altKey || e.metaKey || e.key === 'F5' || e.key === 'F11' || e.key === 'F12' ||
           (e.ctrlKey && !programChords.includes(e.key.toLowerCase()));
  }

  function key(kind, e) {
    if (!browserKey(e)) e.preventDefault();
    push(kind, [e.repeat ? 1 : 0, e.ctrlKey ? 1 : 0, e.shiftKey ? 1 : 0, 0, 0], e.key);
  }

  // A file the person picked or dropped goes into the device's pictures
  // folder; the program is handed its path.
  async function receive(file) {
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      status('Could not read ' + file.name + ': ' + error.message);
      return;
    }
    const data = _malloc(Math.max(bytes.length, 1));
    const name = allocateUTF8(file.name);
    if (!data || !name) {
      status('Not enough memory for ' + file.name + '.');
    } else {
      HEAPU8.set(bytes, data);
      status('');
      Module._tintora_web_receive(name, data, bytes.length);
    }
    _free(data);
    _free(name);
    wake();
    ++received;
  }

  async function receiveAll(files) {
    for (const file of files) await receive(file);
  }

  // The file the program saved for "Save to disk", as a download.
  function download(path) {
    const name = path.substring(path.lastIndexOf('/') + 1);
    const url = URL.createObjectURL(new Blob([FS.readFile(path)], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    status('Saved ' + name + ' to disk.');
  }

  // The clipboard. The pictures of a paste event stand in for the
  // browser's clipboard at the next read, which the event asks for with the
  // program's Ctrl+V.
  let pasted = null;
  let offered = new Map();

  function paste(e) {
    e.preventDefault();
    const items = e.clipboardData ? Array.from(e.clipboardData.items) : [];
    pasted = items.filter((i) => i.kind === 'file' && i.type.startsWith('image/')).map((i) => i.getAsFile());
    push(Kind.keyDown, [0, 1, 0, 0, 0], 'v');
    push(Kind.keyUp, [0, 1, 0, 0, 0], 'v');
  }

  async function clipboardTypes() {
    offered = new Map();
    if (pasted) {
      for (const file of pasted) if (!offered.has(file.type)) offered.set(file.type, file);
      pasted = null;
    } else if (navigator.clipboard && navigator.clipboard.read) {
      let items = [];
      try {
        items = await navigator.clipboard.read();
      } catch (error) {
        // Refused, or nothing there: no picture is offered.
      }
      for (const item of items) {
        for (const type of item.types) {
          if (type.startsWith('image/') && !offered.has(type)) offered.set(type, item);
        }
      }
    }
    return Array.from(offered.keys()).join('\n');
  }

  async function readClipboard(type, limit, bytesOut) {
    const source = offered.get(type);
    if (!source) return Clipboard.unavailable;
    let bytes;
    try {
      const blob = source instanceof Blob ? source : await source.getType(type);
      if (blob.size > limit) return Clipboard.tooLarge;
      bytes = new Uint8Array(await blob.arrayBuffer());
    } catch (error) {
      return Clipboard.unavailable;
    }
    const data = _malloc(Math.max(bytes.length, 1));
    if (!data) return Clipboard.unavailable;
    HEAPU8.set(bytes, data);
    HEAPU32[bytesOut >> 2] = data;
    return bytes.length;
  }

  function offerPicture(png, size) {
    if (!navigator.clipboard || !navigator.clipboard.write || typeof ClipboardItem === 'undefined') return;
    const blob = new Blob([HEAPU8.slice(png, png + size)], { type: 'image/png' });
    navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })])
      .catch((error) => status('The browser\'s clipboard did not take the copy: ' + error.message));
  }

  function attach() {
    canvas = element('screen');
    context = canvas.getContext('2d');
    window.addEventListener('resize', () => push(Kind.area, [0, 0, 0, ...area()]));
    window.addEventListener('keydown', (e) => key(Kind.keyDown, e), true);
    window.addEventListener('keyup', (e) => key(Kind.keyUp, e), true);
    canvas.addEventListener('pointerdown', (e) => {
      if (e.button !== 0 || pointerId !== null) return;
      pointerId = e.pointerId;
      canvas.setPointerCapture(pointerId);
      e.preventDefault();
      pointer(Kind.pointerDown, e);
    });
    canvas.addEventListener('pointermove', (e) => {
      if (pointerId === null || e.pointerId === pointerId) pointer(Kind.pointerMove, e);
    });
    canvas.addEventListener('pointerleave', () => {
      if (pointerId === null) push(Kind.pointerMove, [0, 0, 0, -1, -1]);
    });
    const up = (e) => {
      if (e.pointerId !== pointerId) return;
      pointerId = null;
      pointer(Kind.pointerUp, e);
    };
    canvas.addEventListener('pointerup', up);
    canvas.addEventListener('pointercancel', up);
    // A long press on the phone is a held key or the stylus, never the
    // browser's menu.
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());

    const open = element('open-from-disk');
    open.addEventListener('change', async () => {
      const files = Array.from(open.files);
      open.value = '';
      open.blur();
      await receiveAll(files);
    });
    const save = element('save-to-disk');
    save.addEventListener('click', () => {
      save.blur();
      push(Kind.saveToDisk, [0, 0, 0, 0, 0]);
    });
    document.addEventListener('paste', paste);
    document.addEventListener('dragover', (e) => {
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
    });
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      receiveAll(Array.from(e.dataTransfer.files));
    });
    // What the program wrote reaches the storage before the tab goes away.
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') store();
    });
  }

  // A store that leaves a file behind says so on the page, and tries again
  // a while later as well as at the next pause of input.
  const kStoreRetryMs = 5000;
  let unkept = false;
  let retry = null;
  function store() {
    // Files the program keeps should outlast the browser's clean-ups of
    // storage: asked once, when it first keeps one.
    if (!persistAsked && navigator.storage && navigator.storage.persist) {
      persistAsked = true;
      navigator.storage.persist().catch(() => {});
    }
    ++storesAsked;
    storing = storing.then(async () => {
      let failed;
      try {
        failed = await Module.tintoraStorage.store();
      } catch (error) {
        failed = [String(error)];
      }
      if (failed.length) {
        status('The browser did not keep ' + failed.join(', ') + '; Tintora tries again.');
        if (retry === null) retry = setTimeout(() => { retry = null; store(); }, kStoreRetryMs);
      } else if (unkept) {
        status('The browser keeps the device\'s files again.');
      }
      unkept = failed.length > 0;
      ++storesDone;
    });
  }

  attach();

  return {
    take(fields, keyName, keySize) {
      const e = queue.shift();
      if (!e) return 0;
      HEAP32.set(e.fields, fields >> 2);
      stringToUTF8(e.key, keyName, keySize);
      return e.kind;
    },
    wait(timeoutMs) {
      if (queue.length) return Promise.resolve(1);
      return new Promise((resolve) => {
        let timer = null;
        untilInput = timeoutMs < 0;
        waker = (value) => {
          if (timer !== null) clearTimeout(timer);
          resolve(value);
        };
        if (timeoutMs >= 0) {
          timer = setTimeout(() => {
            waker = null;
            resolve(0);
          }, timeoutMs);
        }
      });
    },
    area(size) { HEAP32.set(area(), size >> 2); },
    touch,
    // The hint names the keys the person has: a finger's taps and holds, or
    // the desktop's keys.
    desktopKeys(keys) {
      element('hint').textContent = touch() ? 'Tap a key, hold it to repeat; draw on the screen.'
                                            : 'Keys: ' + keys + '; or click the keypad. A picture dropped here opens.';
    },
    // The canvas's size, and the screen's, the keypad's and its buttons'
    // places on it, in device pixels.
    layout(value) {
      if (value) {
        layout = value;
        place();
      }
      return layout;
    },
    // The virtual-key codes that pick the open menu's item with the text.
    menuItemKeys(text) {
      const name = allocateUTF8(text);
      const keys = UTF8ToString(Module._tintora_web_menu_item_keys(name));
      _free(name);
      return keys ? keys.split(',').map(Number) : [];
    },
    // Files brought in from the disk so far, stored or not.
    received() { return received; },
    // Stores of the device's folders in the browser's storage finished so far.
    stored() { return storesDone; },
    // A store asked for has not finished.
    storing() { return storesDone < storesAsked; },
    // The program waits for input and none is queued (automation waits for this).
    isWaiting() { return waker !== null && queue.length === 0; },
    // As isWaiting, and no deadline of its own (a held key's repeat, the
    // store after input pauses) is due: it stays as it is until input comes.
    isQuiet() { return waker !== null && queue.length === 0 && untilInput; },
    showKeypad(rgba, width, height) {
      context.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                                         width, height), layout.keypad.x, layout.keypad.y);
    },
    showScreen(rgba, width, height) {
      if (!screenScratch || screenScratch.width !== width || screenScratch.height !== height) {
        screenScratch = new OffscreenCanvas(width, height);
      }
      screenScratch.getContext('2d').putImageData(
        new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height), 0, 0);
      const { x, y, width: w, height: h } = layout.screen;
      context.imageSmoothingEnabled = false;
      context.drawImage(screenScratch, x, y, w, h);
      if (!canvas.dataset.frames) {
        status('');
        canvas.dataset.firstFrameAt = performance.now();
        if (Module.onFirstScreen) Module.onFirstScreen();
      }
      canvas.dataset.frames = (Number(canvas.dataset.frames) || 0) + 1;
    },
    mount(folder) { return Module.tintoraStorage.mount(folder); },
    store,
    status,
    download,
    clipboardTypes,
    readClipboard,
    offerPicture,
    ended(code) {
      // What the program wrote as it ended reaches the storage.
      store();
      status('Tintora has ended' + (code ? ' (status ' + code + ')' : '') + '. Reload the page to start it again.');
      document.body.classList.add('ended');
    },
  };
})();
