// The hosted page's service worker: it keeps one build of the page's files,
// complete, and shows the page when the network is gone.
//
// - A page load asks the server first, so the visit after a new build gets
//   the new page; when the server does not answer within a short wait (or
//   the device knows it is offline), the kept copy is shown.
// - The cache is named after the digest of the files it keeps, and a new
//   build installs only when what it fetched has that digest: a cache never
//   holds files of two builds. Once a new build is kept, the old one is
//   dropped.
'use strict';

const VERSION = '@VERSION@';
const CACHE = 'kusabi-' + VERSION;
const FILES = [@FILES@];
// The files whose digest names the build, in the order build-site.sh takes it.
const DIGESTED = ['index.html', 'manifest.webmanifest', 'icons/apple-touch-icon.png',
                  'icons/icon-192.png', 'icons/icon-512.png', 'icons/maskable-512.png'];
// A page load waits this long for the server before the kept copy is shown:
// a school network that has dropped out often still takes the connection.
const NETWORK_WAIT_MS = 2500;

const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // Straight from the server, past the browser's own HTTP cache.
    const got = new Map();
    for (const f of FILES.filter((f) => f !== './')) {
      const r = await fetch(new Request(f, { cache: 'no-store' }));
      if (!r.ok) throw new Error(f + ': ' + r.status);
      got.set(f, r);
    }
    const bodies = await Promise.all(DIGESTED.map((f) => got.get(f).clone().arrayBuffer()));
    const all = new Uint8Array(bodies.reduce((n, b) => n + b.byteLength, 0));
    bodies.reduce((at, b) => (all.set(new Uint8Array(b), at), at + b.byteLength), 0);
    const digest = hex(await crypto.subtle.digest('SHA-256', all)).slice(0, VERSION.length);
    // The server changed under the fetches (a new build being copied in):
    // keep nothing now; the next visit tries again.
    if (digest !== VERSION) throw new Error('files of another build: ' + digest);
    const cache = await caches.open(CACHE);
    for (const [f, r] of got) await cache.put(f, r);
    // The folder's own address is the page too.
    await cache.put('./', (await cache.match('index.html')).clone());
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('kusabi-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

function kept(request) {
  return caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }));
}

// The server's answer, or nothing once the wait is over or the answer is
// not the file.
function fromNetwork(event) {
  if (self.navigator.onLine === false) return Promise.resolve(null);
  // Asked again of the server even when the browser's HTTP cache thinks
  // its copy fresh (a copy of the old build, possibly): the server answers
  // "not modified" cheaply when nothing changed.
  const answer = fetch(event.request.url, { cache: 'no-cache', credentials: 'same-origin' })
    .then((r) => (r.ok ? r : null), () => null);
  const wait = new Promise((resolve) => setTimeout(() => resolve(null), NETWORK_WAIT_MS));
  return Promise.race([answer, wait]);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  const page = request.mode === 'navigate';
  const path = request.url.slice(self.registration.scope.length).split(/[?#]/)[0];
  if (!page && !FILES.includes(path)) return;
  event.respondWith((async () => {
    const fresh = await fromNetwork(event);
    if (fresh) return fresh;
    const copy = (await kept(page ? (path === '' ? './' : path) : request)) || (page && (await kept('./')));
    return copy || fetch(request);
  })());
});
