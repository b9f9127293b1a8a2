// The page's side of the web backend (web_backend.cpp): the queue of input
// from the keyboard and the pointer, the frames on the canvas (the backend
// draws the phone at its zoom, the canvas shows it pixel for pixel), the
// browser's storage behind the device's folders, and the page's controls for
// pictures on the person's own disk. The page holds a canvas
// #screen, a file input #open-from-disk, a button #save-to-disk and a line
// #status.
Module.tintoraWeb = (() => {
  const Kind = { keyDown: 1, keyUp: 2, pointerDown: 3, pointerMove: 4, pointerUp: 5, area: 6 };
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
  let layout = { zoom: 1, screen: { x: 0, y: 0, width: 0, height: 0 }, buttons: [] };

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

  // The room the page leaves for the phone, in canvas pixels.
  function area() {
    const reserved = ['controls', 'status'].reduce((sum, id) => sum + (element(id) ? element(id).offsetHeight : 0), 0);
    return [Math.max(1, window.innerWidth - 32), Math.max(1, window.innerHeight - reserved - 48)];
  }

  // Canvas pixels under a pointer event.
  function canvasPoint(e) {
    const box = canvas.getBoundingClientRect();
    return [Math.floor((e.clientX - box.left) * canvas.width / box.width),
            Math.floor((e.clientY - box.top) * canvas.height / box.height)];
  }

  function pointer(kind, e) {
    const [x, y] = canvasPoint(e);
    push(kind, [0, 0, 0, x, y]);
    const button = layout.buttons.find((b) => x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height);
    canvas.title = button ? button.keys : '';
  }

  // Keys the browser keeps for itself (reload, full screen, its tools) and
  // any Alt or Meta chord pass through; the program sees the rest and the
  // page does not act on them.
  function browserKey(e) {
    return e.altKey || e.metaKey || e.key === 'F5' || e.key === 'F11' || e.key === 'F12' ||
           (e.ctrlKey && e.key.toLowerCase() !== 'a');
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

  function saveToDisk() {
    const path = UTF8ToString(Module._tintora_web_document_file());
    if (!path) {
      status('This picture has no file yet: save it in Tintora first (the Save soft key).');
      return;
    }
    const name = path.substring(path.lastIndexOf('/') + 1);
    const url = URL.createObjectURL(new Blob([FS.readFile(path)], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    status('Saved ' + name + ' to disk, as it was last saved in Tintora.');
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
      saveToDisk();
    });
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

  function store() {
    ++storesAsked;
    storing = storing.then(() => new Promise((resolve) => {
      FS.syncfs(false, (error) => {
        if (error) status('The browser did not keep the device\'s files: ' + error);
        ++storesDone;
        resolve();
      });
    }));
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
    // The screen's and the keypad buttons' places on the canvas.
    layout(value) {
      if (value) layout = value;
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
    show(rgba, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      context.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                                         width, height), 0, 0);
      if (!canvas.dataset.frames) {
        status('');
        canvas.dataset.firstFrameAt = performance.now();
      }
      canvas.dataset.frames = (Number(canvas.dataset.frames) || 0) + 1;
    },
    async mount(folder) {
      try {
        FS.mkdirTree(folder);
        FS.mount(IDBFS, {}, folder);
      } catch (error) {
        return 'cannot mount ' + folder + ': ' + error;
      }
      return new Promise((resolve) => FS.syncfs(true, (error) => resolve(error ? String(error) : '')));
    },
    store,
    status,
    ended(code) {
      // What the program wrote as it ended reaches the storage.
      store();
      status('Tintora has ended' + (code ? ' (status ' + code + ')' : '') + '. Reload the page to start it again.');
      document.body.classList.add('ended');
    },
  };
})();
