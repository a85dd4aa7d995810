// Smoke test of the Windows program under Wine (slow: a fresh Wine prefix, and the 45 s idle
// shutdown). Run it inside a private network namespace, since the program always listens on
// 127.0.0.1:47821:
//   scripts/netns.sh node --test tests/program/wine.test.js
// The program file is taken from LEXORA_EXE, else build-windows/Lexora.exe. Needs wine64 and
// MinGW-w64 (the stand-in programs are compiled from fixtures/argv_recorder.c).
//
// No real browser is involved: the shell's opener ends in Wine's winebrowser, which calls
// xdg-open, and a recording xdg-open stands first on the Unix PATH; Edge and rundll32.exe are
// replaced, where a test needs it, by a recorder that writes down how it was started.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');

const root = path.resolve(__dirname, '..', '..');
const exe = path.resolve(root, process.env.LEXORA_EXE || 'build-windows/Lexora.exe');
const ROOT_URL = 'http://127.0.0.1:47821/';
const IDLE_LIMIT_MS = 45000;
const WATCHDOG_PERIOD_MS = 5000;

const STARTF_USESHOWWINDOW = 0x1;
const STARTF_USESTDHANDLES = 0x100;
const SW_HIDE = 0;
const FILE_TYPE_CHAR = 2; // what the null device reports

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-wine-'));
const prefix = path.join(work, 'prefix');
const unixBin = path.join(work, 'bin');
const xdgLog = path.join(work, 'xdg-open.log');
const recorder = path.join(work, 'argv_recorder.exe');
const driveC = path.join(prefix, 'drive_c');
const edgeDir = path.join(driveC, 'Program Files (x86)', 'Microsoft', 'Edge', 'Application');
const shellDir = path.join(driveC, 'lexora-shell'); // C:\lexora-shell, first on the Windows PATH

function wineEnv(extra = {}) {
  const env = {
    ...process.env,
    WINEPREFIX: prefix,
    WINEDEBUG: '-all',
    // No Mono or Gecko installer, no desktop menu entries.
    WINEDLLOVERRIDES: 'mscoree,mshtml=;winemenubuilder.exe=d',
    HOME: work,
    PATH: `${unixBin}:${process.env.PATH}`,
    ...extra,
  };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  return env;
}

const started = [];
function startCopy(extra) {
  const child = spawn('wine', [exe], { env: wineEnv(extra), stdio: 'ignore' });
  child.startedAt = Date.now();
  child.exited = new Promise((resolve) => {
    child.on('exit', (code, signal) => resolve({ code, signal, at: Date.now() }));
  });
  started.push(child);
  return child;
}

function get(url) {
  return new Promise((resolve, reject) => {
    const req = http.get(url, { timeout: 5000 }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers,
        body: Buffer.concat(chunks).toString('utf8') }));
      res.on('error', reject);
    });
    req.on('timeout', () => req.destroy(new Error('timeout')));
    req.on('error', reject);
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls until fn returns a value other than undefined, or fails after limitMs.
async function waitFor(what, limitMs, fn) {
  const end = Date.now() + limitMs;
  let last;
  while (Date.now() < end) {
    try {
      const v = await fn();
      if (v !== undefined) return v;
    } catch (e) {
      last = e;
    }
    await sleep(250);
  }
  throw new Error(`gave up waiting for ${what}${last ? `: ${last.message}` : ''}`);
}

function xdgOpenCalls() {
  if (!fs.existsSync(xdgLog)) return [];
  return fs.readFileSync(xdgLog, 'utf8').split('\n').filter(Boolean);
}

// What the recorder wrote: {flags, show, stdin, stdout, stderr, line, args}.
function readRecord(file) {
  if (!fs.existsSync(file)) return undefined;
  const text = fs.readFileSync(file, 'utf8');
  if (!text.endsWith('end\n')) return undefined; // still being written
  const rec = { args: [] };
  for (const line of text.split('\n')) {
    const eq = line.indexOf('=');
    if (eq < 0) continue;
    const key = line.slice(0, eq);
    const value = line.slice(eq + 1);
    if (key === 'arg') rec.args.push(value);
    else rec[key] = /^\d+$/.test(value) ? Number(value) : value;
  }
  return rec;
}

async function stop(child) {
  if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  await child.exited;
  // The port is free again once the wine server has dropped the copy's socket.
  await waitFor('the port to be free', 20000, () => get(ROOT_URL).then(() => undefined, () => true));
}

test.before(() => {
  assert.ok(fs.existsSync(exe), `no program file at ${exe}; build it first`);
  fs.mkdirSync(unixBin);
  fs.writeFileSync(path.join(unixBin, 'xdg-open'),
    `#!/bin/sh\nprintf '%s\\n' "$*" >> '${xdgLog}'\n`, { mode: 0o755 });
  execFileSync('x86_64-w64-mingw32-gcc-posix', ['-municode', '-mwindows', '-O2', '-o', recorder,
    path.join(__dirname, 'fixtures', 'argv_recorder.c'), '-lshell32'], { stdio: 'inherit' });
  execFileSync('wineboot', ['-i'], { env: wineEnv(), stdio: 'ignore', timeout: 240000 });
  execFileSync('wineserver', ['-w'], { env: wineEnv(), stdio: 'ignore', timeout: 120000 });
});

test.after(() => {
  for (const child of started) {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  }
  try {
    execFileSync('wineserver', ['-k'], { env: wineEnv(), stdio: 'ignore', timeout: 60000 });
  } catch {
    // no server left to end
  }
  fs.rmSync(work, { recursive: true, force: true });
});

let first;

test('a first copy serves the editor page and opens it through the shell', { timeout: 120000 },
  async () => {
    first = startCopy();
    const res = await waitFor('the editor page', 90000, () => get(ROOT_URL));
    assert.equal(res.status, 200);
    assert.match(res.headers['content-type'], /^text\/html/);
    assert.match(res.body, /<title>Lexora \| Halvenor<\/title>/);
    assert.doesNotMatch(res.body, /__[A-Z]+__/, 'every placeholder filled');
    assert.match(res.body, /"[0-9a-f]{48}"/, 'a token in the page');
    // No Edge in this prefix: rundll32.exe url.dll,FileProtocolHandler hands the address on,
    // and Wine passes it to xdg-open.
    const calls = await waitFor('the shell to open the address', 30000,
      () => (xdgOpenCalls().length >= 1 ? xdgOpenCalls() : undefined));
    assert.deepEqual(calls, [ROOT_URL]);
  });

test('a second copy points a window at the first and exits with code 0', { timeout: 120000 },
  async () => {
    assert.ok(first, 'the first copy is running');
    const second = startCopy();
    const end = await second.exited;
    assert.deepEqual({ code: end.code, signal: end.signal }, { code: 0, signal: null });
    const calls = await waitFor('the second window', 30000,
      () => (xdgOpenCalls().length >= 2 ? xdgOpenCalls() : undefined));
    assert.deepEqual(calls, [ROOT_URL, ROOT_URL]);
    assert.equal(first.exitCode, null, 'the first copy still runs');
    assert.equal((await get(ROOT_URL)).status, 200, 'and still serves');
  });

test('left without calls, the first copy ends by itself after the idle limit with code 0',
  { timeout: 150000 }, async () => {
    assert.ok(first, 'the first copy is running');
    const end = await first.exited;
    const ranMs = end.at - first.startedAt;
    assert.deepEqual({ code: end.code, signal: end.signal }, { code: 0, signal: null });
    assert.ok(ranMs > IDLE_LIMIT_MS, `ran ${ranMs} ms, more than the idle limit`);
    // The limit plus one watchdog period, and room for Wine's own start-up.
    assert.ok(ranMs < IDLE_LIMIT_MS + WATCHDOG_PERIOD_MS + 20000, `ran ${ranMs} ms`);
    await waitFor('the port to be free', 20000,
      () => get(ROOT_URL).then(() => undefined, () => true));
  });

test('Edge under "ProgramFiles(x86)" is started with the six switches and null standard streams',
  { timeout: 120000 }, async () => {
    fs.mkdirSync(edgeDir, { recursive: true });
    const edge = path.join(edgeDir, 'msedge.exe');
    fs.copyFileSync(recorder, edge);
    const log = `${edge}.log`;
    const shellCallsBefore = xdgOpenCalls().length;
    const copy = startCopy();
    try {
      const rec = await waitFor('Edge to be started', 90000, () => readRecord(log));
      const users = fs.readdirSync(path.join(driveC, 'users')).filter((u) => u !== 'Public');
      assert.equal(users.length, 1, 'one user folder in the prefix');
      const profile = path.win32.join('C:\\users', users[0], 'AppData', 'Local', 'Lexora', 'window');
      assert.deepEqual(rec.args, [
        String.raw`C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe`,
        `--app=${ROOT_URL}`,
        `--user-data-dir=${profile}`,
        '--no-first-run',
        '--no-default-browser-check',
        '--disable-features=Translate',
        '--window-size=1280,860',
      ]);
      assert.ok(rec.line.startsWith('"C:\\Program Files (x86)\\'), 'the program name is quoted');
      assert.equal(rec.flags & STARTF_USESTDHANDLES, STARTF_USESTDHANDLES, 'standard handles set');
      assert.equal(rec.flags & STARTF_USESHOWWINDOW, 0, 'the window is shown normally');
      for (const stream of ['stdin', 'stdout', 'stderr']) {
        assert.equal(rec[stream], FILE_TYPE_CHAR, `${stream} on the null device`);
      }
      assert.equal(xdgOpenCalls().length, shellCallsBefore, 'the shell was not used');
    } finally {
      await stop(copy);
      fs.rmSync(edge);
    }
  });

test('without Edge the shell opener is looked up through PATH and started hidden',
  { timeout: 120000 }, async () => {
    fs.mkdirSync(shellDir, { recursive: true });
    const opener = path.join(shellDir, 'rundll32.exe');
    fs.copyFileSync(recorder, opener);
    const copy = startCopy({ WINEPATH: String.raw`C:\lexora-shell` });
    try {
      const rec = await waitFor('the shell opener to be started', 90000,
        () => readRecord(`${opener}.log`));
      assert.deepEqual(rec.args,
        [String.raw`C:\lexora-shell\rundll32.exe`, 'url.dll,FileProtocolHandler', ROOT_URL]);
      assert.equal(rec.flags & STARTF_USESHOWWINDOW, STARTF_USESHOWWINDOW, 'show flag given');
      assert.equal(rec.show, SW_HIDE, 'the window is hidden');
      for (const stream of ['stdin', 'stdout', 'stderr']) {
        assert.equal(rec[stream], FILE_TYPE_CHAR, `${stream} on the null device`);
      }
    } finally {
      await stop(copy);
    }
  });
