// The real binary: start-up, window opening, single instance, guard, routing and page headers.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startLexora, api, waitFor, BASE } = require('../harness.js');

const ROOT = 'http://127.0.0.1:47821/';
const asRoot = process.getuid && process.getuid() === 0;

test('opens the app window with the six arguments in order', async () => {
  const lx = await startLexora();
  try {
    await waitFor(() => lx.browserCalls().length > 0, 5000, 'the window opener');
    const [args] = lx.browserCalls();
    const profile = path.join(lx.home, '.local/share/Lexora/window');
    const want = [
      '--app=' + ROOT,
      '--user-data-dir=' + profile,
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-features=Translate',
      '--window-size=1280,860',
    ];
    assert.deepEqual(args, asRoot ? [...want, '--no-sandbox'] : want);
    assert.equal(lx.shellCalls().length, 0);
  } finally {
    await lx.stop();
  }
});

test('without a browser the shell opens the service root', async () => {
  const lx = await startLexora({ browser: false });
  try {
    await waitFor(() => lx.shellCalls().length > 0, 5000, 'the shell');
    assert.deepEqual(lx.shellCalls(), [[ROOT]]);
  } finally {
    await lx.stop();
  }
});

test('a second copy forwards to the first and ends with 0, touching no settings', async () => {
  const first = await startLexora();
  try {
    const second = await startLexora({ wait: false });
    const end = await second.exited;
    assert.deepEqual(end, { code: 0, signal: null });
    await waitFor(() => second.browserCalls().length > 0, 5000, 'the forwarded window');
    const calls = second.browserCalls();
    assert.equal(calls.length, 1);
    assert.equal(calls[0][0], '--app=' + ROOT);
    assert.equal(fs.existsSync(path.join(second.home, '.config')), false, 'no settings folder');
    // The first copy still serves, with its own token.
    assert.equal((await api(first, '/api/ping')).status, 200);
  } finally {
    await first.stop();
  }
});

test('the editor page: three headers, the token exactly once, any method', async () => {
  const lx = await startLexora();
  try {
    for (const method of ['GET', 'POST']) {
      const r = await fetch(BASE + '/', { method });
      const html = await r.text();
      assert.equal(r.status, 200);
      assert.equal(r.headers.get('content-type'), 'text/html; charset=utf-8');
      assert.equal(r.headers.get('cache-control'), 'no-store');
      assert.equal(r.headers.get('x-frame-options'), 'DENY');
      assert.equal(html.split(lx.token).length - 1, 1, 'the token occurs once');
      assert.doesNotMatch(html, /__[A-Z]+__/);
    }
  } finally {
    await lx.stop();
  }
});

test('guard: token before method; refusals in plain text; ping answers true', async () => {
  const lx = await startLexora();
  try {
    const wrong = lx.token.slice(0, 47) + (lx.token[47] === 'a' ? 'b' : 'a');
    const rows = [
      { name: 'no token', token: null, method: 'POST', status: 403, body: 'forbidden\n' },
      { name: 'no token, GET', token: null, method: 'GET', status: 403, body: 'forbidden\n' },
      { name: 'wrong last char', token: wrong, method: 'POST', status: 403, body: 'forbidden\n' },
      { name: 'one longer', token: lx.token + '0', method: 'POST', status: 403, body: 'forbidden\n' },
      { name: 'right token, GET', token: lx.token, method: 'GET', status: 405, body: 'method\n' },
      { name: 'right token, PUT', token: lx.token, method: 'PUT', status: 405, body: 'method\n' },
      { name: 'right token, POST', token: lx.token, method: 'POST', status: 200, body: 'true\n' },
    ];
    for (const row of rows) {
      const r = await api(lx, '/api/ping', '{}', { token: row.token, method: row.method });
      assert.equal(r.status, row.status, row.name);
      assert.equal(r.text, row.body, row.name);
      const type = row.status === 200 ? 'application/json' : 'text/plain; charset=utf-8';
      assert.equal(r.headers.get('content-type'), type, row.name);
      if (row.status !== 200) assert.equal(r.headers.get('x-content-type-options'), 'nosniff');
      assert.equal(r.headers.get('allow'), null, row.name);
      assert.equal(r.headers.get('access-control-allow-origin'), null, row.name);
    }
    const pre = await fetch(BASE + '/api/state', { method: 'OPTIONS' });
    assert.equal(pre.status, 403);
  } finally {
    await lx.stop();
  }
});

test('routing: 404 for other paths, 301 to the canonical path, foreign hosts refused', async () => {
  const lx = await startLexora();
  try {
    for (const p of ['/index.html', '/api', '/api/state/', '/favicon.ico']) {
      const r = await fetch(BASE + p);
      assert.equal(r.status, 404, p);
      assert.equal(await r.text(), '404 page not found\n', p);
    }
    const r = await fetch(BASE + '/x/../api//ping?a=1', { redirect: 'manual', method: 'POST' });
    assert.equal(r.status, 301);
    assert.equal(r.headers.get('location'), '/api/ping?a=1');
    // A page that rebinds its own host name to this address must not read the editor page.
    const { request } = require('node:http');
    const status = await new Promise((resolve, reject) => {
      const req = request(
        { host: '127.0.0.1', port: 47821, path: '/', headers: { Host: 'attacker.example:47821' } },
        (res) => {
          res.resume();
          resolve(res.statusCode);
        },
      );
      req.on('error', reject);
      req.end();
    });
    assert.equal(status, 403);
  } finally {
    await lx.stop();
  }
});

test('each start makes a new token; the old one is refused', async () => {
  const home = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'lexora-home-'));
  const a = await startLexora({ home });
  const old = a.token;
  await a.stop();
  const b = await startLexora({ home });
  try {
    assert.notEqual(b.token, old);
    assert.equal((await api(b, '/api/ping', '{}', { token: old })).status, 403);
  } finally {
    await b.stop();
  }
});
