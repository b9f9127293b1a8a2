// The local server of the browser build: what it serves, what it refuses,
// and that it keeps serving after a request it refuses or cannot read.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { serve } from '../../tools/web/serve.mjs';

// The request line goes out as written, so "/../" reaches the server
// unnormalised.
function get(url, target) {
  return new Promise((resolve) => {
    const request = http.get(url + target.slice(1), { path: target }, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body }));
      response.on('error', () => resolve({ status: 'cut', body }));
    });
    request.on('error', () => resolve({ status: 'cut', body: '' }));
  });
}

describe('the local server', () => {
  let scratch;
  let served;
  before(async () => {
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tintora-serve-'));
    const folder = path.join(scratch, 'web');
    fs.mkdirSync(path.join(folder, 'sub'), { recursive: true });
    fs.writeFileSync(path.join(folder, 'index.html'), 'the page');
    fs.writeFileSync(path.join(folder, 'sub', 'inner.js'), 'inner');
    fs.writeFileSync(path.join(scratch, 'secret.txt'), 'secret');
    fs.mkdirSync(path.join(scratch, 'outside'));
    fs.writeFileSync(path.join(scratch, 'outside', 'index.html'), 'secret');
    fs.symlinkSync(path.join(scratch, 'secret.txt'), path.join(folder, 'out.txt'));
    fs.symlinkSync(path.join(scratch, 'outside'), path.join(folder, 'outdir'));
    fs.symlinkSync('/etc/passwd', path.join(folder, 'passwd'));
    fs.symlinkSync('sub/inner.js', path.join(folder, 'in.js'));
    fs.symlinkSync('nowhere', path.join(folder, 'dangling.js'));
    served = await serve(folder);
  });
  after(() => {
    served?.server.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  });

  test('serves the folder, and a link that stays inside it', async () => {
    assert.deepEqual(await get(served.url, '/'), { status: 200, body: 'the page' });
    assert.deepEqual(await get(served.url, '/sub/inner.js'), { status: 200, body: 'inner' });
    assert.deepEqual(await get(served.url, '/in.js'), { status: 200, body: 'inner' });
  });

  test('refuses every path that leaves the folder, by name or by link, and keeps serving', async () => {
    const cases = [
      ['/../secret.txt', 404],
      ['/%2e%2e/secret.txt', 404],
      ['/..%2fsecret.txt', 404],
      ['/sub/../../secret.txt', 404],
      ['/%2e%2e%2f%2e%2e%2fetc/passwd', 404],
      ['/out.txt', 404],
      ['/outdir/', 404],
      ['/outdir/index.html', 404],
      ['/passwd', 404],
      ['/dangling.js', 404],
      ['/sub', 404],
      ['/missing.html', 404],
      ['/%00', 400],
      ['/index.html%00.js', 400],
      ['/%E0%A4%A', 400],
    ];
    for (const [target, status] of cases) {
      const answer = await get(served.url, target);
      assert.equal(answer.status, status, target);
      assert.doesNotMatch(answer.body, /secret|root:/, target);
      assert.deepEqual(await get(served.url, '/'), { status: 200, body: 'the page' }, 'after ' + target);
    }
  });

  test('a file it cannot read cuts that answer short and the server goes on', async () => {
    // /proc/self/mem is a regular file whose read fails at offset 0.
    const proc = await serve('/proc/self');
    try {
      assert.equal((await get(proc.url, '/mem')).body, '');
      assert.equal((await get(proc.url, '/nothing-here')).status, 404);
    } finally {
      proc.server.close();
    }
  });
});
