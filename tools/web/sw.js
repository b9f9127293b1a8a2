// The page's service worker: the page, its script, module, data, manifest
// and icons kept in a cache of this build's own, so that a visit without a
// network starts the program. Each build writes its own stamp here, so the
// browser sees a new worker, which fills a new cache, takes over at once and
// drops the older builds' caches: the next visit runs the new build.
const kBuild = '@TINTORA_WEB_BUILD@';
const kPrefix = 'tintora-';
const kCache = kPrefix + kBuild;
const kFiles = ['./', 'index.html', 'tintora.js', 'tintora.wasm', 'tintora.data', 'manifest.webmanifest',
                'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  // Past the browser's own cache: the files of this build, not an older one.
  const requests = kFiles.map((file) => new Request(file, { cache: 'reload' }));
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(requests)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(kPrefix) && n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The address's query names a profile; the page is the same for all.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request)));
});
