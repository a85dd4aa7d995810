// The PDF export's time limit in the real binary: a browser that never ends is killed, with the
// helper processes it started, 60 s after its start, and the request answers with the PDF
// message. Meanwhile every other connection is served at once. The partial ".part" file that
// the browser wrote stays; nothing stands at the chosen name.
// Run inside scripts/netns.sh: the program listens on 127.0.0.1:47821.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startLexora, api, waitFor, BASE } = require('../harness.js');
const { samplePuzzle } = require('../sample.js');

const PDF_FAILED = 'לא הצלחנו ליצור PDF. אפשר להשתמש בכפתור ההדפסה ולבחור "שמירה כ-PDF".\n';
const LIMIT_MS = 60000;
// Process start-up, the browser's own start and the test's timers add a little.
const SLACK_MS = 5000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// For a PDF call the fake writes a partial file, starts a helper of its own (as a browser does),
// records both process ids and hangs.
const HANGING_BROWSER = `
const out = process.argv.find((a) => a.startsWith('--print-to-pdf='));
if (out) {
  fs.writeFileSync(out.slice('--print-to-pdf='.length), Buffer.alloc(500, 'x'));
  const helper = require('child_process').spawn(process.execPath, ['-e', 'setInterval(() => {}, 1000)'], { stdio: 'ignore' });
  fs.writeFileSync(process.env.LEXORA_FAKE_PIDS, JSON.stringify([process.pid, helper.pid]));
  setInterval(() => {}, 1000);
}
`;

// Gone, or a zombie that only waits to be reaped.
function gone(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] === 'Z';
  } catch {
    return true;
  }
}

test('a browser that hangs is killed after 60 s; other requests are served meanwhile', { timeout: 120000 }, async (t) => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-hang-'));
  const pidsFile = path.join(work, 'pids.json');
  const lx = await startLexora({ fakeBrowserScript: HANGING_BROWSER, env: { LEXORA_FAKE_PIDS: pidsFile } });
  let pids = [];
  t.after(async () => {
    for (const pid of pids) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {}
    }
    await lx.stop();
    fs.rmSync(work, { recursive: true, force: true });
  });
  const title = 'תשבץ תקוע';
  const folder = path.join(lx.home, 'Documents', 'תשבצים');
  const body = samplePuzzle(title);


  const t0 = Date.now();
  let answered = null;
  const pdf = api(lx, '/api/pdf', body).then((r) => {
    answered = Date.now() - t0;
    return r;
  });
  await waitFor(() => answered !== null || fs.existsSync(pidsFile), 10000, 'the fake browser');
  if (answered !== null) assert.fail(`the export answered at once: ${JSON.stringify(await pdf)}`);
  pids = JSON.parse(fs.readFileSync(pidsFile, 'utf8'));
  assert.equal(pids.length, 2);

  // Pings, the print page and the editor page, once a second, each on its own connection.
  const slowest = { ms: 0, what: '' };
  let rounds = 0;
  while (answered === null) {
    for (const [what, req] of [
      ['ping', () => api(lx, '/api/ping', '{}')],
      ['print page', () => fetch(`${BASE}/print?k=${lx.token}`).then(async (r) => ({ status: r.status, text: await r.text() }))],
      ['editor', () => fetch(`${BASE}/`).then(async (r) => ({ status: r.status, text: await r.text() }))],
    ]) {
      const s = Date.now();
      const r = await req();
      const ms = Date.now() - s;
      assert.equal(r.status, 200, `${what} at ${Date.now() - t0} ms`);
      if (ms > slowest.ms) Object.assign(slowest, { ms, what });
    }
    rounds++;
    await sleep(1000);
  }
  const r = await pdf;
  assert.equal(r.status, 400);
  assert.equal(r.text, PDF_FAILED);
  assert.ok(answered >= LIMIT_MS, `answered after ${answered} ms`);
  assert.ok(answered < LIMIT_MS + SLACK_MS, `answered after ${answered} ms`);
  assert.ok(rounds >= 50, `only ${rounds} rounds of other requests`);
  // A request that waited for the export would have taken seconds.
  assert.ok(slowest.ms < 2000, `the slowest ${slowest.what} took ${slowest.ms} ms`);

  // The browser and its helper are gone.
  await waitFor(() => pids.every(gone), 5000, 'the browser processes to end');

  // The partial file stays beside the free name, which holds nothing.
  assert.deepEqual(fs.readdirSync(folder), [`${title}.pdf.part`]);
  assert.equal(fs.statSync(path.join(folder, `${title}.pdf.part`)).size, 500);

  // The service goes on serving.
  assert.equal((await api(lx, '/api/ping', '{}')).status, 200);
});
