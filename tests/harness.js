// Starts the real Lexora binary for whole-program and browser tests.
//
// Each start gets a temporary HOME (or the one given, to test a restart) and a PATH whose first
// folder holds a fake browser ("chromium") and a fake "xdg-open" that record their arguments, one
// JSON line per call, so no window opens and no real profile is touched. The program always
// listens on 127.0.0.1:47821: run these tests inside scripts/netns.sh.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '..');

// Temporary folders made here are removed when the test process ends.
const made = [];
process.on('exit', () => {
  for (const dir of made) fs.rmSync(dir, { recursive: true, force: true });
});
function tempDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  made.push(dir);
  return dir;
}
const BASE = 'http://127.0.0.1:47821';

function binaryPath() {
  return path.resolve(ROOT, process.env.LEXORA_BIN || 'build/lexora');
}

// Writes a recording fake program named `name` into `dir`. `extra` is shell run after recording.
function writeFake(dir, name, log, extra = '') {
  const file = path.join(dir, name);
  fs.writeFileSync(
    file,
    `#!/usr/bin/env node
const fs = require('fs');
fs.appendFileSync(${JSON.stringify(log)}, JSON.stringify(process.argv.slice(2)) + '\\n');
${extra}
`,
    { mode: 0o755 },
  );
  return file;
}

function readCalls(log) {
  if (!fs.existsSync(log)) return [];
  return fs
    .readFileSync(log, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((l) => JSON.parse(l));
}

async function waitFor(predicate, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await predicate()) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

async function isServing() {
  try {
    const r = await fetch(BASE + '/', { signal: AbortSignal.timeout(1000) });
    await r.arrayBuffer();
    return r.status === 200;
  } catch {
    return false;
  }
}

// Options: home (reuse a HOME folder), browser (false: no browser at all on PATH, so the shell
// route is taken), env (extra environment), fakeBrowserScript (extra JS run by the fake browser),
// wait (false: do not wait for the service).
async function startLexora(opts = {}) {
  const home = opts.home || tempDir('lexora-home-');
  const bin = tempDir('lexora-bin-');
  const browserLog = path.join(bin, 'browser.log');
  const shellLog = path.join(bin, 'shell.log');
  if (opts.browser !== false) writeFake(bin, 'chromium', browserLog, opts.fakeBrowserScript || '');
  writeFake(bin, 'xdg-open', shellLog);
  // Without the fake browser, PATH holds only our folder (with node for the fake shell), so that
  // no browser installed on this machine is found either.
  fs.symlinkSync(process.execPath, path.join(bin, 'node'));
  const env = {
    PATH: opts.browser === false ? bin : `${bin}:/usr/local/bin:/usr/bin:/bin`,
    HOME: home,
    TMPDIR: opts.tmpdir || os.tmpdir(),
    ...(opts.env || {}),
  };
  const proc = spawn(binaryPath(), [], { env, stdio: 'ignore' });
  const exited = new Promise((resolve) => proc.on('exit', (code, signal) => resolve({ code, signal })));
  const lx = {
    base: BASE,
    home,
    bin,
    proc,
    exited,
    token: null,
    browserCalls: () => readCalls(browserLog),
    shellCalls: () => readCalls(shellLog),
    async stop() {
      if (proc.exitCode === null && proc.signalCode === null) proc.kill('SIGKILL');
      await exited;
    },
  };
  if (opts.wait === false) return lx;
  let ended = false;
  exited.then(() => (ended = true));
  await waitFor(async () => ended || (await isServing()), 10000, 'the service to answer');
  if (ended) throw new Error('lexora ended before serving');
  const html = await (await fetch(BASE + '/')).text();
  const m = html.match(/const TOKEN = "([0-9a-f]{48})"/);
  lx.token = m ? m[1] : null;
  return lx;
}

// POSTs to an API path with the token; returns {status, headers, text}.
async function api(lx, route, body, { token = lx.token, method = 'POST', headers = {} } = {}) {
  const h = { ...headers };
  if (token !== null && token !== undefined) h['X-Token'] = token;
  const init = { method, headers: h };
  if (body !== undefined && method !== 'GET' && method !== 'HEAD') {
    init.body = typeof body === 'string' ? body : JSON.stringify(body);
  }
  const r = await fetch(BASE + route, init);
  return { status: r.status, headers: r.headers, text: await r.text() };
}

module.exports = { startLexora, tempDir, api, waitFor, binaryPath, writeFake, readCalls, BASE, ROOT };
