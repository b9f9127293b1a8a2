// Serves the browser build's folder on this machine only:
//   node serve.mjs FOLDER [PORT]
// prints the address to open. Tests import serve() and pass port 0 (any free
// port).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pipeline } from 'node:stream';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.htm': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Answers a request with a status of its own and no body but a word.
function refuse(response, status) {
  response.writeHead(status, { 'Content-Type': 'text/plain' }).end(status === 404 ? 'Not found\n' : 'Bad request\n');
}

export function serve(folder, port = 0, host = '127.0.0.1') {
  // Links are resolved before the check, so the real root is what a path
  // must stay inside.
  const root = fs.realpathSync(path.resolve(folder));
  const inside = (file) => file === root || file.startsWith(root + path.sep);
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      refuse(response, 400);
      return;
    }
    if (name.includes('\0')) {
      refuse(response, 400);
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const asked = path.resolve(root, '.' + name);
    if (!inside(asked)) {
      refuse(response, 404);
      return;
    }
    fs.realpath(asked, (linkError, file) => {
      if (linkError || !inside(file)) {
        refuse(response, 404);
        return;
      }
      // Opened without blocking, so a FIFO in the folder cannot hold the
      // server; what is answered is what was opened.
      fs.open(file, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK, (openError, fd) => {
        if (openError) {
          refuse(response, 404);
          return;
        }
        fs.fstat(fd, (statError, stat) => {
          if (statError || !stat.isFile()) {
            fs.close(fd, () => {});
            refuse(response, 404);
            return;
          }
          response.writeHead(200, {
            'Content-Type': kTypes[path.extname(file).toLowerCase()] || 'application/octet-stream',
            'Content-Length': stat.size,
            'Cache-Control': 'no-cache',
          });
          if (request.method === 'HEAD') {
            fs.close(fd, () => {});
            response.end();
            return;
          }
          // The status is already out: a read error, or a client gone, can
          // only cut the answer short, and the file is closed either way.
          pipeline(fs.createReadStream(null, { fd }), response, () => {});
        });
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve({ server, url: `http://${host}:${server.address().port}/` });
    });
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const [folder, port] = process.argv.slice(2);
  if (!folder || !fs.existsSync(path.join(folder, 'index.html'))) {
    console.error('usage: node serve.mjs FOLDER [PORT] (FOLDER holds the built index.html)');
    process.exit(2);
  }
  let served;
  try {
    served = await serve(folder, Number(port || 0));
  } catch (error) {
    if (error.code !== 'EADDRINUSE') throw error;
    // The port asked for is taken: any free one will do.
    served = await serve(folder, 0);
  }
  console.log(`Tintora is at ${served.url} (Ctrl+C stops the server)`);
}
