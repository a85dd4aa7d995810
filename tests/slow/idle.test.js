// The idle watchdog of the real binary: it ends the process with code 0 between 45 and 50 s
// after the last accepted call; pings keep it alive; refused calls and page loads do not.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startLexora, api, BASE } = require('../harness.js');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Timers of the test itself and process start-up add a little: allow 1.5 s beyond 50 s.
const SLACK_MS = 1500;

test('without any call the process ends 45 to 50 s after start, with code 0', { timeout: 70000 }, async () => {
  const t0 = Date.now();
  const lx = await startLexora();
  const end = await lx.exited;
  const took = Date.now() - t0;
  assert.deepEqual(end, { code: 0, signal: null });
  assert.ok(took > 45000, `ended after ${took} ms`);
  assert.ok(took < 50000 + SLACK_MS, `ended after ${took} ms`);
});

test('pings keep it alive; refused calls and page loads do not', { timeout: 130000 }, async () => {
  const lx = await startLexora();
  let ended = false;
  lx.exited.then(() => (ended = true));
  // 60 s of pinging every 10 s, as the editor page does.
  let lastPing = 0;
  for (let i = 0; i < 6; i++) {
    assert.equal((await api(lx, '/api/ping', '{}')).status, 200);
    lastPing = Date.now();
    await sleep(10000);
  }
  assert.equal(ended, false, 'still serving after 60 s of pings');
  // Then only refused calls and page loads, every 4 s.
  while (!ended && Date.now() - lastPing < 60000) {
    await api(lx, '/api/ping', '{}', { token: 'x'.repeat(48) }).catch(() => {});
    await api(lx, '/api/ping', '{}', { method: 'GET' }).catch(() => {});
    await fetch(BASE + '/').then((r) => r.arrayBuffer()).catch(() => {});
    await sleep(4000);
  }
  const end = await lx.exited;
  const after = Date.now() - lastPing;
  assert.deepEqual(end, { code: 0, signal: null });
  assert.ok(after > 45000 && after < 50000 + SLACK_MS, `ended ${after} ms after the last ping`);
});
