// The device's folders in the browser's storage (IndexedDB), merged file by
// file. The database is the one the browser build has always kept them in
// (named after the folder, a record a file or folder: its time, mode and
// bytes), so the files of earlier visits load. A file larger than a chunk
// keeps its bytes in chunk records of their own, each written in a
// transaction of its own, so no transaction grows with the file.
//
// A store writes each file this tab changed since it last loaded or stored
// it, and removes only what this tab had and has removed: another tab's
// files, which this tab never saw, are never replaced by this tab's view of
// the folder, nor deleted. A file that could not be stored stays changed, so
// the next store tries it again.
Module.tintoraStorage = (() => {
  const kVersion = 22;  // 21: the records of files alone; 22 adds the chunks
  const kFiles = 'FILE_DATA';
  const kChunks = 'CHUNKS';
  const kChunkBytes = 8 << 20;
  let database = null;
  let root = '';
  // What this tab last loaded or stored of each path: its time and size.
  const known = new Map();

  function done(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  // One transaction; settles when it has committed or failed.
  function transaction(stores, mode, work) {
    return new Promise((resolve, reject) => {
      const t = database.transaction(stores, mode);
      let result;
      t.oncomplete = () => resolve(result);
      t.onabort = () => reject(t.error || new Error('the transaction was aborted'));
      try {
        result = work(t);
      } catch (error) {
        t.abort();
        reject(error);
      }
    });
  }

  // A chunk's key: its file, the time its version was stored, its place.
  const chunkRange = (path, stamp) => IDBKeyRange.bound([path, stamp], [path, stamp, []]);
  const allChunks = (path) => IDBKeyRange.bound([path], [path, []]);

  function version(stat) { return stat.mtime.getTime() + ':' + stat.size; }

  async function open(folder) {
    root = folder;
    const request = indexedDB.open(folder, kVersion);
    request.onupgradeneeded = () => {
      const db = request.result;
      const files = db.objectStoreNames.contains(kFiles) ? request.transaction.objectStore(kFiles)
                                                          : db.createObjectStore(kFiles);
      if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', { unique: false });
      if (!db.objectStoreNames.contains(kChunks)) db.createObjectStore(kChunks);
    };
    database = await done(request);
    // A newer build in another tab asks for the database: let it have it.
    database.onversionchange = () => database.close();
  }

  // Every record into the tab's file system, in one transaction, so a file
  // and its chunks are read as one version.
  async function load() {
    const records = [];
    await transaction([kFiles, kChunks], 'readonly', (t) => {
      const chunks = t.objectStore(kChunks);
      const cursor = t.objectStore(kFiles).openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        const record = { path: c.key, entry: c.value };
        records.push(record);
        if (c.value.chunks) {
          chunks.getAll(chunkRange(c.key, c.value.stamp)).onsuccess = (e) => { record.parts = e.target.result; };
        }
        c.continue();
      };
    });
    records.sort((a, b) => (a.path < b.path ? -1 : 1));
    // (No destructuring in a loop's head: Emscripten's minifier loses it.)
    for (const record of records) {
      const path = record.path;
      const entry = record.entry;
      const parts = record.parts;
      if (FS.isDir(entry.mode)) {
        FS.mkdirTree(path, entry.mode);
      } else {
        let contents = entry.contents;
        if (entry.chunks) {
          if (!parts || parts.length !== entry.chunks) continue;
          contents = new Uint8Array(entry.size);
          let at = 0;
          for (const part of parts) {
            contents.set(part, at);
            at += part.length;
          }
        }
        FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
        FS.writeFile(path, contents, { canOwn: true });
        FS.chmod(path, entry.mode);
      }
      FS.utime(path, entry.timestamp.getTime(), entry.timestamp.getTime());
      known.set(path, { version: version(FS.stat(path)), stamp: entry.stamp });
    }
  }

  // The files and folders below the root, each with its facts.
  function walk() {
    const found = new Map();
    const visit = (folder) => {
      for (const name of FS.readdir(folder)) {
        if (name === '.' || name === '..') continue;
        const path = folder + '/' + name;
        const stat = FS.stat(path);
        if (FS.isDir(stat.mode)) {
          found.set(path, stat);
          visit(path);
        } else if (FS.isFile(stat.mode)) {
          found.set(path, stat);
        }
      }
    };
    visit(root);
    return found;
  }

  async function put(path, stat) {
    const entry = { timestamp: stat.mtime, mode: stat.mode };
    const before = known.get(path);
    if (FS.isFile(stat.mode)) {
      const bytes = FS.readFile(path);
      if (bytes.length <= kChunkBytes) {
        entry.contents = bytes;
      } else {
        entry.stamp = Date.now();
        entry.size = bytes.length;
        entry.chunks = Math.ceil(bytes.length / kChunkBytes);
        try {
          for (let i = 0; i < entry.chunks; ++i) {
            const part = bytes.slice(i * kChunkBytes, (i + 1) * kChunkBytes);
            await transaction([kChunks], 'readwrite', (t) => t.objectStore(kChunks).put(part, [path, entry.stamp, i]));
          }
        } catch (error) {
          // What this version stored is of no use without its record.
          await transaction([kChunks], 'readwrite', (t) => t.objectStore(kChunks).delete(chunkRange(path, entry.stamp)))
            .catch(() => {});
          throw error;
        }
      }
    }
    await transaction([kFiles], 'readwrite', (t) => t.objectStore(kFiles).put(entry, path));
    // The chunks of the version this tab knew go; a version another tab
    // stored meanwhile is that tab's to replace.
    if (before && before.stamp !== undefined) {
      await transaction([kChunks], 'readwrite', (t) => t.objectStore(kChunks).delete(chunkRange(path, before.stamp)));
    }
    known.set(path, { version: version(stat), stamp: entry.stamp });
  }

  async function remove(path) {
    await transaction([kFiles, kChunks], 'readwrite', (t) => {
      t.objectStore(kFiles).delete(path);
      t.objectStore(kChunks).delete(allChunks(path));
    });
    known.delete(path);
  }

  // Stores what changed; the names of what could not be stored, each with
  // the browser's reason.
  async function store() {
    const failed = [];
    const attempt = async (path, work) => {
      try {
        await work();
      } catch (error) {
        failed.push(path.substring(path.lastIndexOf('/') + 1) + ' (' + (error && error.name || error) + ')');
      }
    };
    const local = walk();
    for (const path of local.keys()) {
      const stat = local.get(path);
      const before = known.get(path);
      if (!before || before.version !== version(stat)) await attempt(path, () => put(path, stat));
    }
    // Deepest first, so a folder goes after what it held.
    const gone = [...known.keys()].filter((path) => !local.has(path)).sort().reverse();
    for (const path of gone) await attempt(path, () => remove(path));
    return failed;
  }

  return {
    // Opens the database and loads the folder; the reason when it cannot.
    async mount(folder) {
      try {
        FS.mkdirTree(folder);
        await open(folder);
        await load();
      } catch (error) {
        return String(error);
      }
      return '';
    },
    store,
  };
})();
