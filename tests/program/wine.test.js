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
//
// The second group calls the service's operations on a running copy: the state with the output
// folder that Wine's shell gives, a Word file saved there (read back by LibreOffice), what the
// open operation hands to the shell's opener and what it refuses, the PDF message without Edge,
// the settings file in the roaming application-data folder, and a redirected Documents folder.
// Needs soffice and pdftotext besides.
//
// The third group drives the Windows platform layer itself (files, folders, environment, random
// source, the browser lookup, starting and waiting for programs, the immediate exit) through a
// probe program built from fixtures/system_probe.cpp and the platform sources.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const { samplePuzzle } = require('../sample');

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
const probeDir = path.join(driveC, 'lexora-bin'); // C:\lexora-bin
const probe = path.join(probeDir, 'system_probe.exe');
const probeBuilt = path.join(work, 'system_probe.exe');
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
    LANG: 'C.UTF-8', // arguments and environment values cross into Wine as UTF-8
    PATH: `${unixBin}:${process.env.PATH}`,
    ...extra,
  };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  return env;
}

const started = [];
function startCopy(extra) {
  const child = spawn('wine', [exe], { env: wineEnv(extra), stdio: ['ignore', 'ignore', 'pipe'] });
  child.startedAt = Date.now();
  // What Wine says about the copy (an unhandled exception, a lost server connection) is kept,
  // and shown with the exit code if the copy ends when no test expects it to, so that a
  // failure names its cause.
  child.stderrText = '';
  child.stderr.on('data', (d) => { child.stderrText += d.toString('utf8'); });
  child.exited = new Promise((resolve) => {
    child.on('exit', (code, signal) => {
      if (!child.stopping && !child.mayEnd) {
        console.error(`# a copy ended unasked (code ${code}, signal ${signal}); Wine said:\n` +
          child.stderrText.replace(/^/gm, '#   '));
      }
      resolve({ code, signal, at: Date.now() });
    });
  });
  started.push(child);
  return child;
}

function get(url) {
  return new Promise((resolve, reject) => {
    // A connection of its own: the program closes idle ones, which a reused one could meet.
    const req = http.get(url, { timeout: 5000, agent: false }, (res) => {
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
  child.stopping = true;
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
  const platform = ['system_windows.cpp', 'paths.cpp', 'cmdline.cpp', 'utf16.cpp'];
  execFileSync('x86_64-w64-mingw32-g++-posix', ['-std=c++20', '-O1', '-static', '-o', probeBuilt,
    '-D_WIN32_WINNT=0x0A00', '-DWIN32_LEAN_AND_MEAN', '-DNOMINMAX', '-DUNICODE', '-D_UNICODE',
    `-I${root}`, path.join(__dirname, 'fixtures', 'system_probe.cpp'),
    ...platform.map((f) => path.join(root, 'platform', f)), '-lbcrypt', '-lws2_32', '-lshell32'],
  { stdio: 'inherit' });
  execFileSync('wineboot', ['-i'], { env: wineEnv(), stdio: 'ignore', timeout: 240000 });
  execFileSync('wineserver', ['-w'], { env: wineEnv(), stdio: 'ignore', timeout: 120000 });
  // One server for the whole run. A server left to itself ends a few seconds after its last
  // client, and a program started just then can meet it half gone ("recvmsg: Connection reset
  // by peer"), which has nothing to do with what is under test.
  execFileSync('wineserver', ['-p'], { env: wineEnv(), stdio: 'ignore', timeout: 60000 });
  fs.mkdirSync(probeDir, { recursive: true });
  fs.copyFileSync(probeBuilt, probe);
});

test.after(() => {
  for (const child of started) {
    child.stopping = true;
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
    second.mayEnd = true;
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
    first.mayEnd = true;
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

// --- The service's operations under Wine ---------------------------------------------------------

// POSTs body (text) to pathname with the token; answers {status, type, text, ms}.
function post(pathname, token, body = '{}') {
  return new Promise((resolve, reject) => {
    const begin = Date.now();
    const data = Buffer.from(body, 'utf8');
    const req = http.request(`${ROOT_URL.slice(0, -1)}${pathname}`, {
      method: 'POST',
      timeout: 90000,
      agent: false,
      headers: { 'X-Token': token, 'Content-Type': 'application/json',
        'Content-Length': data.length },
    }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'],
        text: Buffer.concat(chunks).toString('utf8'), ms: Date.now() - begin }));
      res.on('error', reject);
    });
    req.on('timeout', () => req.destroy(new Error('timeout')));
    req.on('error', reject);
    req.end(data);
  });
}

// The shell's opener for the operations' copies: the recorder, first on the Windows PATH.
const opener = path.join(shellDir, 'rundll32.exe');
const openerLog = `${opener}.log`;
const OPENER = 'C:\\lexora-shell\\rundll32.exe';

// Starts a copy whose shell opener is the recorder (there is no Edge), waits for its page, reads
// the token from it, and waits until the window was opened through the opener.
async function startServing() {
  fs.mkdirSync(shellDir, { recursive: true });
  fs.copyFileSync(recorder, opener);
  fs.rmSync(openerLog, { force: true });
  const copy = startCopy({ WINEPATH: 'C:\\lexora-shell' });
  const page = await waitFor('the editor page', 90000, () => get(ROOT_URL));
  const m = /const TOKEN = "([0-9a-f]{48})";/.exec(page.body);
  assert.ok(m, 'the token in the page');
  copy.token = m[1];
  const rec = await waitFor('the window through the shell', 30000, () => readRecord(openerLog));
  assert.deepEqual(rec.args, [OPENER, 'url.dll,FileProtocolHandler', ROOT_URL]);
  return copy;
}

// A Windows path on drive C, as the file's place on the Unix side of the prefix. (A new prefix
// links the user's Documents folder to the Unix HOME; the path through drive_c follows the link.)
function unixPath(winPath) {
  assert.match(winPath, /^C:\\/, `a path on drive C: ${winPath}`);
  return path.join(driveC, ...winPath.slice(3).split('\\'));
}

const PDF_FAILED = 'לא הצלחנו ליצור PDF. אפשר להשתמש בכפתור ההדפסה ולבחור "שמירה כ-PDF".';
const SHELL_FOLDERS =
  'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders';

// The JSON text the program writes for a value: standard escapes, and "<", ">", "&" escaped.
const htmlSafe = (json) => json.replace(/</g, '\\u003c').replace(/>/g, '\\u003e')
  .replace(/&/g, '\\u0026');

test.describe('the service\'s operations under Wine', () => {
  let copy;
  let documents; // what the shell gives as the Documents folder, a Windows path
  let folder; // the output folder, a Windows path

  test.before(async () => {
    const [docs, profile] = runProbe([['documents'], ['env', 'USERPROFILE']]);
    assert.equal(docs, `${profile}\\Documents`, 'Documents inside the user folder in a new prefix');
    documents = docs;
    folder = `${documents}\\תשבצים`;
    for (const place of ['Program Files (x86)', 'Program Files',
      path.join('users', winUser(), 'AppData', 'Local')]) {
      const edge = path.join(driveC, place, 'Microsoft', 'Edge', 'Application', 'msedge.exe');
      assert.ok(!fs.existsSync(edge), `no Edge at ${edge}`);
    }
    copy = await startServing();
  });

  test.after(async () => {
    if (copy) await stop(copy);
  });

  test('"/api/state" names the output folder inside the shell\'s Documents folder', async () => {
    const r = await post('/api/state', copy.token);
    assert.equal(r.status, 200, r.text);
    assert.match(r.type, /^application\/json/);
    // A first run: nothing accepted, no draft; each backslash of the path doubled in the JSON.
    const folderJson = `"${folder.replace(/\\/g, '\\\\')}"`;
    assert.equal(r.text, `{"accepted":false,"draft":null,"folder":${folderJson}}\n`);
    assert.equal(JSON.parse(r.text).folder, path.win32.join('C:\\users', winUser(), 'Documents',
      'תשבצים'));
    // Nothing is made just by asking.
    assert.ok(!fs.existsSync(unixPath(folder)), 'the output folder is not made by the state call');
  });

  test('"/api/docx" saves a Word file named after the title, which LibreOffice reads',
    { timeout: 240000 }, async () => {
      const title = 'תשבץ: חגים?';
      const name = 'תשבץ חגים.docx';
      const r = await post('/api/docx', copy.token, JSON.stringify(samplePuzzle(title)));
      assert.equal(r.status, 200, r.text);
      assert.match(r.type, /^application\/json/);
      const file = `${folder}\\${name}`;
      assert.equal(r.text, `{"name":"${name}","path":"${file.replace(/\\/g, '\\\\')}"}\n`);
      const saved = unixPath(file);
      assert.ok(fs.statSync(saved).isFile(), `the file on the Unix side at ${saved}`);
      assert.deepEqual(fs.readFileSync(saved).subarray(0, 4), Buffer.from('PK\x03\x04', 'latin1'),
        'a ZIP archive');

      // The same title again takes the next free name.
      const again = await post('/api/docx', copy.token, JSON.stringify(samplePuzzle(title)));
      assert.equal(again.status, 200, again.text);
      assert.deepEqual(JSON.parse(again.text),
        { name: 'תשבץ חגים (2).docx', path: `${folder}\\תשבץ חגים (2).docx` });
      assert.deepEqual(fs.readdirSync(unixPath(folder)).sort(),
        ['תשבץ חגים (2).docx', 'תשבץ חגים.docx']);

      // An invalid record saves nothing.
      const bad = samplePuzzle(title);
      bad.grid = [['א', 'ב']];
      const refused = await post('/api/docx', copy.token, JSON.stringify(bad));
      assert.equal(refused.status, 400);
      assert.equal(refused.text, 'התשבץ לא תקין\n');
      assert.equal(fs.readdirSync(unixPath(folder)).length, 2);

      const office = path.join(work, 'office');
      fs.mkdirSync(office);
      const doc = path.join(office, 'saved.docx');
      fs.copyFileSync(saved, doc);
      execFileSync('soffice', [`-env:UserInstallation=file://${path.join(office, 'profile')}`,
        '--headless', '--norestore', '--convert-to', 'pdf', '--outdir', office, doc],
      { cwd: office, stdio: 'ignore', timeout: 180000, env: { ...process.env, HOME: office } });
      const pdf = path.join(office, 'saved.pdf');
      assert.ok(fs.existsSync(pdf), 'LibreOffice made no PDF');
      const text = execFileSync('pdftotext', ['-enc', 'UTF-8', pdf, '-']).toString('utf8');
      // Without the direction marks and white space that pdftotext adds.
      const plain = (s) => s.replace(/[\u200e\u200f\u202a-\u202e\s]/g, '');
      assert.ok(plain(text).includes(plain(title)), `the title in the document:\n${text}`);
      assert.ok(plain(text).includes(plain('ברכה נפוצה')), `a clue in the document:\n${text}`);
    });

  // Each connection has a thread and an I/O context of its own, made and ended with it; under
  // Windows rules a socket that outlives its context breaks the heap within a few rounds.
  test('many connections at once are served side by side, and the copy stays up',
    { timeout: 120000 }, async () => {
      for (let round = 0; round < 40; round++) {
        const replies = await Promise.all([
          post('/api/ping', copy.token), post('/api/ping', copy.token),
          post('/api/state', copy.token), post('/api/state', copy.token),
          get(ROOT_URL), get(ROOT_URL),
          post('/api/print', copy.token, JSON.stringify(samplePuzzle(`סבב ${round}`))),
          get(`${ROOT_URL}print?k=${copy.token}`),
        ]);
        assert.deepEqual(replies.map((r) => r.status), [200, 200, 200, 200, 200, 200, 200, 200],
          `round ${round}`);
      }
      assert.equal(copy.exitCode, null, 'the copy still runs');
    });

  test('"/api/open" opens the output folder and files directly in it, hidden, and nothing else',
    { timeout: 120000 }, async () => {
      const file = `${folder}\\תשבץ חגים.docx`;
      const open = (body) => post('/api/open', copy.token, JSON.stringify(body));
      fs.rmSync(openerLog, { force: true });
      // Refused, by the Windows path rules: only the folder itself or a file directly inside.
      for (const refused of [
        `${folder}\\..\\תשבץ חגים.docx`,
        `${folder}\\sub\\תשבץ חגים.docx`,
        documents,
        `c${file.slice(1)}`, // another letter case of the drive
        `${folder.toUpperCase()}\\x.docx`,
        'C:\\Windows\\System32\\cmd.exe',
        'תשבץ חגים.docx',
      ]) {
        const r = await open({ path: refused });
        assert.equal(r.status, 400, `${refused}: ${r.text}`);
        assert.equal(r.text, 'forbidden\n', refused);
      }
      await sleep(1500);
      assert.ok(!fs.existsSync(openerLog), 'nothing was opened for a refused path');
      // Allowed: each target handed to the shell's opener, cleaned, in a hidden window.
      for (const [body, target] of [
        [{ path: file }, file],
        [{}, folder],
        [{ path: `${folder.replace(/\\/g, '/')}/תשבץ חגים.docx` }, file],
        [{ path: `${folder}\\sub\\..\\תשבץ חגים.docx` }, file],
        [{ path: `${folder}\\` }, folder],
      ]) {
        fs.rmSync(openerLog, { force: true });
        const r = await open(body);
        assert.equal(r.status, 200, r.text);
        assert.equal(r.text, 'true\n');
        const rec = await waitFor(`the opener for ${JSON.stringify(body)}`, 30000,
          () => readRecord(openerLog));
        assert.deepEqual(rec.args, [OPENER, 'url.dll,FileProtocolHandler', target]);
        assert.equal(rec.flags & STARTF_USESHOWWINDOW, STARTF_USESHOWWINDOW);
        assert.equal(rec.show, SW_HIDE, 'the opener\'s window is hidden');
      }
    });

  test('"/api/pdf" without Edge answers the PDF message at once and leaves no file',
    async () => {
      const before = fs.readdirSync(unixPath(folder)).sort();
      const r = await post('/api/pdf', copy.token, JSON.stringify(samplePuzzle('קובץ PDF')));
      assert.equal(r.status, 400);
      assert.equal(r.text, `${PDF_FAILED}\n`);
      assert.ok(r.ms < 5000, `answered after ${r.ms} ms`);
      assert.deepEqual(fs.readdirSync(unixPath(folder)).sort(), before, 'no new file');
      // The puzzle became the last one all the same: the print page shows its title.
      const page = await get(`${ROOT_URL}print?k=${copy.token}`);
      assert.equal(page.status, 200);
      assert.ok(page.body.includes('קובץ PDF'), 'the print page holds the puzzle');
    });

  test('the settings file lands in AppData\\Roaming\\Lexora and is read at the next start',
    { timeout: 120000 }, async () => {
      const settings = path.join(driveC, 'users', winUser(), 'AppData', 'Roaming', 'Lexora',
        'settings.json');
      assert.ok(!fs.existsSync(settings), 'no settings file before the first change');

      const accepted = await post('/api/accept', copy.token);
      assert.equal(accepted.status, 200, accepted.text);
      assert.equal(accepted.text, 'true\n');
      assert.equal(fs.readFileSync(settings, 'utf8'), '{\n  "accepted": true\n}');

      const draft = { title: 'חגים <ומועדים>', words: 'שלום - ברכה\nתודה & כבוד - הכרת טובה',
        showLen: true, solution: false };
      const sent = await post('/api/draft', copy.token, JSON.stringify(draft, null, 1));
      assert.equal(sent.status, 200, sent.text);
      assert.equal(sent.text, 'true\n');
      assert.equal(fs.readFileSync(settings, 'utf8'),
        htmlSafe(JSON.stringify({ accepted: true, draft }, null, 2)));

      const state = await post('/api/state', copy.token);
      assert.equal(state.text, htmlSafe(`{"accepted":true,"draft":${JSON.stringify(draft)},` +
        `"folder":${JSON.stringify(folder)}}`) + '\n');

      // A new copy reads the file back.
      await stop(copy);
      copy = await startServing();
      const restarted = await post('/api/state', copy.token);
      assert.equal(restarted.status, 200, restarted.text);
      assert.deepEqual(JSON.parse(restarted.text), { accepted: true, draft, folder });
    });
  // The shell reads the folder's place when a process first asks (Wine, like Windows, keeps it
  // for the life of the process), so a copy started after the change is the one to ask.
  test('a copy started after Documents was redirected saves into the redirected folder',
    { timeout: 120000 }, async () => {
      const redirected = 'C:\\מסמכים של דנה';
      fs.mkdirSync(unixPath(redirected));
      const setDocuments = (value) => execFileSync('wine', ['reg', 'add', SHELL_FOLDERS,
        '/v', 'Personal', '/t', 'REG_EXPAND_SZ', '/d', value, '/f'],
      { env: wineEnv(), stdio: 'ignore' });
      await stop(copy);
      copy = undefined;
      setDocuments(redirected);
      try {
        copy = await startServing();
        const state = await post('/api/state', copy.token);
        assert.equal(state.status, 200, state.text);
        assert.equal(JSON.parse(state.text).folder, `${redirected}\\תשבצים`);
        const saved = await post('/api/docx', copy.token, JSON.stringify(samplePuzzle('')));
        assert.equal(saved.status, 200, saved.text);
        assert.deepEqual(JSON.parse(saved.text),
          { name: 'תשבץ.docx', path: `${redirected}\\תשבצים\\תשבץ.docx` });
        assert.ok(fs.statSync(unixPath(`${redirected}\\תשבצים\\תשבץ.docx`)).isFile());
      } finally {
        setDocuments('%USERPROFILE%\\Documents');
      }
    });
});

// --- The platform layer ------------------------------------------------------------------------

// Runs the probe with commands (arrays of arguments); returns one output line per command.
function runProbe(commands, { env = {}, cwd = work } = {}) {
  const args = [];
  commands.forEach((c, i) => {
    if (i > 0) args.push('--');
    args.push(...c);
  });
  const out = execFileSync('wine', [probe, ...args], { env: wineEnv(env), cwd, timeout: 120000 });
  const lines = out.toString('utf8').split('\n');
  lines.pop();
  assert.equal(lines.length, commands.length, `one line per command: ${lines.join(' | ')}`);
  return lines;
}

const hexOf = (text) => Buffer.from(text, 'utf8').toString('hex');
const winUser = () => fs.readdirSync(path.join(driveC, 'users')).filter((u) => u !== 'Public')[0];

test.describe('the Windows platform layer', () => {
  test('folders and environment values as the system reports them, in UTF-8', () => {
    const [temp, settings, local, tmpVar, tempVar, appData, localAppData, value, unset] = runProbe([
      ['temp'], ['settings'], ['local'], ['env', 'TMP'], ['env', 'TEMP'], ['env', 'APPDATA'],
      ['env', 'LOCALAPPDATA'], ['env', 'LEXORA_PROBE_VALUE'], ['env', 'LEXORA_PROBE_UNSET'],
    ], { env: { LEXORA_PROBE_VALUE: 'ערך עם רווח; ✓' } });
    const home = path.win32.join('C:\\users', winUser());
    assert.equal(temp, path.win32.normalize(tmpVar || tempVar).replace(/\\$/, ''),
      'the temporary folder, without a separator at the end');
    assert.ok(!temp.endsWith('\\'));
    assert.equal(settings, appData);
    assert.equal(settings, path.win32.join(home, 'AppData', 'Roaming'));
    assert.equal(local, localAppData);
    assert.equal(local, path.win32.join(home, 'AppData', 'Local'));
    assert.equal(value, 'ערך עם רווח; ✓');
    assert.equal(unset, '');
  });

  test('the Documents folder is the shell\'s answer, also when it is redirected', () => {
    const home = path.win32.join('C:\\users', winUser());
    assert.deepEqual(runProbe([['documents']]), [path.win32.join(home, 'Documents')]);
    const redirected = 'C:\\מסמכים מועברים';
    fs.mkdirSync(path.join(driveC, 'מסמכים מועברים'));
    execFileSync('wine', ['reg', 'add',
      'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders',
      '/v', 'Personal', '/t', 'REG_EXPAND_SZ', '/d', redirected, '/f'],
    { env: wineEnv(), stdio: 'ignore' });
    try {
      assert.deepEqual(runProbe([['documents']]), [redirected]);
    } finally {
      execFileSync('wine', ['reg', 'add',
        'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders',
        '/v', 'Personal', '/t', 'REG_EXPAND_SZ', '/d', '%USERPROFILE%\\Documents', '/f'],
      { env: wineEnv(), stdio: 'ignore' });
    }
  });

  test('files and folders: make, write, read, create exclusively, rename over, remove', () => {
    const base = 'C:\\lexora-files\\תיקייה\\sub dir';
    const unixBase = path.join(driveC, 'lexora-files', 'תיקייה', 'sub dir');
    const file = `${base}\\מסמך (2).docx`;
    const other = `${base}\\other.txt`;
    const content = Buffer.from([0, 1, 0xff, 0x0a, 0x0d, 0x41]).toString('hex');
    const rows = [
      ['missing folder, missing file', ['exists', 'C:\\lexora-files\\nothing\\x'], 'notfound'],
      ['missing file', ['exists', 'C:\\lexora-files'], 'notfound'],
      ['make the folder and its parents', ['mkdirs', base], 'ok'],
      ['make it again', ['mkdirs', `${base}\\`], 'ok'],
      ['the folder exists', ['exists', base], 'found'],
      ['a name Windows refuses cannot be answered', ['exists', `${base}\\a<b`], 'unknown'],
      ['write a new file', ['write', file, content], 'ok'],
      ['read it back', ['read', file], `ok ${content}`],
      ['write over it, shorter', ['write', file, hexOf('short')], 'ok'],
      ['read the shorter text', ['read', file], `ok ${hexOf('short')}`],
      ['create where a file is', ['create', file, hexOf('x')], 'exists'],
      ['create where a folder is', ['create', base, hexOf('x')], 'exists'],
      ['create a new file', ['create', other, hexOf('other')], 'created'],
      ['rename over the first', ['rename', other, file], 'ok'],
      ['the renamed content', ['read', file], `ok ${hexOf('other')}`],
      ['the old name is gone', ['exists', other], 'notfound'],
      ['remove the file', ['remove', file], 'ok'],
      ['remove it again', ['remove', file], 'ok'],
      ['removed', ['exists', file], 'notfound'],
    ];
    const out = runProbe(rows.map((r) => r[1]));
    rows.forEach(([name, , want], i) => assert.equal(out[i], want, `row: ${name}`));
    // The folder is where the Windows name says, with its Hebrew name.
    assert.ok(fs.statSync(unixBase).isDirectory());
  });

  test('file errors name the path and give the system\'s reason', () => {
    fs.mkdirSync(path.join(driveC, 'lexora-errors'), { recursive: true });
    fs.writeFileSync(path.join(driveC, 'lexora-errors', 'plain'), 'x');
    const [read, mkdir, rename, write] = runProbe([
      ['read', 'C:\\lexora-errors\\missing\\f.txt'],
      ['mkdirs', 'C:\\lexora-errors\\plain\\sub'],
      ['rename', 'C:\\lexora-errors\\none', 'C:\\lexora-errors\\two'],
      ['write', 'C:\\lexora-errors\\missing\\f.txt', '41'],
    ]);
    assert.match(read, /^error open C:\\lexora-errors\\missing\\f\.txt: \S/);
    assert.match(mkdir, /^error mkdir C:\\lexora-errors\\plain: \S/, 'the file in the way');
    assert.match(rename, /^error rename C:\\lexora-errors\\none C:\\lexora-errors\\two: \S/);
    assert.match(write, /^error open C:\\lexora-errors\\missing\\f\.txt: \S/);
  });

  test('random bytes come in the size asked for and differ between calls', () => {
    const [a, b, big] = runProbe([['random', '24'], ['random', '24'], ['random', '100000']]);
    assert.match(a, /^[0-9a-f]{48}$/);
    assert.match(b, /^[0-9a-f]{48}$/);
    assert.notEqual(a, b);
    assert.equal(big.length, 200000);
    // 100000 bytes of a real random source use every byte value.
    assert.equal(new Set(big.match(/../g)).size, 256);
  });

  test('Edge is looked for under "ProgramFiles(x86)", "ProgramFiles", "LocalAppData", in order',
    () => {
      const tail = ['Microsoft', 'Edge', 'Application', 'msedge.exe'];
      const places = [
        ['ProgramFiles(x86)', path.join(driveC, 'Program Files (x86)'), 'C:\\Program Files (x86)'],
        ['ProgramFiles', path.join(driveC, 'Program Files'), 'C:\\Program Files'],
        ['LocalAppData', path.join(driveC, 'users', winUser(), 'AppData', 'Local'),
          path.win32.join('C:\\users', winUser(), 'AppData', 'Local')],
      ];
      const unixEdge = (i) => path.join(places[i][1], ...tail);
      const winEdge = (i) => path.win32.join(places[i][2], ...tail);
      for (let i = 0; i < places.length; i += 1) fs.rmSync(unixEdge(i), { force: true });
      try {
        assert.deepEqual(runProbe([['browser']]), [''], 'none installed');
        // Install from the last place to the first; each time the earliest place wins.
        for (let i = places.length - 1; i >= 0; i -= 1) {
          fs.mkdirSync(path.dirname(unixEdge(i)), { recursive: true });
          fs.copyFileSync(recorder, unixEdge(i));
          assert.deepEqual(runProbe([['browser']]), [winEdge(i)], `found under ${places[i][0]}`);
        }
      } finally {
        for (let i = 0; i < places.length; i += 1) fs.rmSync(unixEdge(i), { force: true });
      }
    });

  test('a started program gets its arguments back whole and its standard streams on NUL', () => {
    const dir = path.join(driveC, 'lexora-args dir');
    fs.mkdirSync(dir, { recursive: true });
    fs.copyFileSync(recorder, path.join(dir, 'rec.exe'));
    const program = 'C:\\lexora-args dir\\rec.exe';
    const log = path.join(dir, 'rec.exe.log');
    const args = ['a b', '', 'quote"inside', 'ends with\\', 'two\\\\', 'back\\"quote', '"', '\t',
      'עברית עם רווח', '--print-to-pdf=C:\\Users\\Dana Levi\\תשבץ (2).pdf.part', 'x'];
    for (const hidden of ['1', '0']) {
      fs.rmSync(log, { force: true });
      assert.deepEqual(runProbe([['start', hidden, program, ...args]]), ['ok']);
      const rec = readRecordSoon(log);
      assert.deepEqual(rec.args, [program, ...args], `hidden=${hidden}: arguments`);
      assert.equal(rec.flags & STARTF_USESTDHANDLES, STARTF_USESTDHANDLES);
      for (const stream of ['stdin', 'stdout', 'stderr']) {
        assert.equal(rec[stream], FILE_TYPE_CHAR, `hidden=${hidden}: ${stream} on NUL`);
      }
      if (hidden === '1') {
        assert.equal(rec.flags & STARTF_USESHOWWINDOW, STARTF_USESHOWWINDOW);
        assert.equal(rec.show, SW_HIDE);
      } else {
        assert.equal(rec.flags & STARTF_USESHOWWINDOW, 0, 'shown normally');
      }
    }
  });

  test('a bare program name is found through PATH, never in the current folder', () => {
    const pathDir = path.join(driveC, 'lexora-path');
    fs.mkdirSync(pathDir, { recursive: true });
    fs.copyFileSync(recorder, path.join(pathDir, 'onpath.exe'));
    // A program of that name in the current folder only must not be started.
    const cwd = fs.mkdtempSync(path.join(work, 'cwd-'));
    fs.copyFileSync(recorder, path.join(cwd, 'herelocal.exe'));
    const out = runProbe([['start', '1', 'onpath.exe', 'one'], ['start', '1', 'herelocal.exe']],
      { env: { WINEPATH: 'C:\\lexora-path' }, cwd });
    assert.equal(out[0], 'ok');
    assert.match(out[1], /^error .*herelocal\.exe/);
    const rec = readRecordSoon(path.join(pathDir, 'onpath.exe.log'));
    assert.deepEqual(rec.args, ['C:\\lexora-path\\onpath.exe', 'one']);
    assert.ok(!fs.existsSync(path.join(cwd, 'herelocal.exe.log')),
      'nothing ran from the current folder');
  });

  test('a waited-for program gives its exit code; a killed one ends at once', () => {
    const me = 'C:\\lexora-bin\\system_probe.exe';
    const [exited, killed, missing] = runProbe([
      ['child', me, 'exit', '7'],
      ['childkill', me, 'sleep', '60000'],
      ['child', 'C:\\lexora-bin\\no such program.exe'],
    ]);
    assert.equal(exited, 'exit 7');
    const [, code, ms] = killed.split(' ');
    assert.equal(code, '1', 'the exit code that kill gives');
    assert.ok(Number(ms) < 10000, `ended ${ms} ms after the start, not after a minute`);
    assert.match(missing, /^error exec C:\\lexora-bin\\no such program\.exe: \S/);
  });

  test('the listener is not shared, and a started program that outlives its starter holds no port',
    async () => {
      // The probe listens as the program does, tries a second listener on the same address,
      // starts a long-lived program detached, and ends.
      const lines = execFileSync('wine', [probe, 'listen', '47900', '--', 'listen', '47900', '--',
        'start', '1', 'C:\\lexora-bin\\system_probe.exe', 'sleep', '20000', '--', 'exit', '0'],
      { env: wineEnv(), timeout: 60000 }).toString('utf8').split('\n');
      assert.equal(lines[0], 'ok', 'the first listener');
      assert.equal(lines[1], 'error 10048', 'a second listener: address in use');
      assert.equal(lines[2], 'ok', 'the program started');
      const refused = () => new Promise((resolve) => {
        const req = http.get('http://127.0.0.1:47900/', { timeout: 2000 }, () => resolve(false));
        req.on('error', (e) => resolve(e.code === 'ECONNREFUSED'));
        req.on('timeout', () => { req.destroy(); resolve(false); });
      });
      // The sleeper still runs for 20 s; the port must be free well before that.
      await waitFor('the port to be free', 5000, async () => ((await refused()) ? true : undefined));
    });

  test('the immediate exit ends the process with its code while another thread holds a lock',
    () => {
      let status = 0;
      const begin = Date.now();
      try {
        execFileSync('wine', [probe, 'exit', '3'], { env: wineEnv(), timeout: 60000 });
      } catch (e) {
        status = e.status;
      }
      assert.equal(status, 3);
      assert.ok(Date.now() - begin < 30000);
    });
});

// Reads a recorder's log, waiting a little for the started program to write it.
function readRecordSoon(file) {
  const end = Date.now() + 30000;
  for (;;) {
    const rec = readRecord(file);
    if (rec) return rec;
    if (Date.now() > end) throw new Error(`no record in ${file}`);
    execFileSync('sleep', ['0.2']);
  }
}
