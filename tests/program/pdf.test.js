// Saving as PDF through the real program. With the real Chromium: the saved files are A4 PDFs of
// one page (puzzle) or two (puzzle and solution) holding the title and the clues, rendered to PNG
// under tests/artifacts/ for a person to look at. With a fake browser that writes what it is told
// to: how the program calls the browser and how it judges the outcome (the file's size alone),
// and which files it leaves.
// Run inside scripts/netns.sh: the program listens on 127.0.0.1:47821.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startLexora, api, waitFor, BASE, ROOT } = require('../harness.js');
const { samplePuzzle } = require('../sample.js');

const PDF_FAILED = 'לא הצלחנו ליצור PDF. אפשר להשתמש בכפתור ההדפסה ולבחור "שמירה כ-PDF".\n';
const ROOT_USER = typeof process.getuid === 'function' && process.getuid() === 0;

const puzzle = samplePuzzle;

function run(cmd, args) {
  return execFileSync(cmd, args, { maxBuffer: 64 << 20 }).toString('utf8');
}

// The first program of that name on this process's PATH (the fakes are only on the program's).
function onPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir, name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch {}
  }
  return null;
}

function normalize(s) {
  return s.replace(/[\u200e\u200f\u202a-\u202e\s()]/g, '');
}

function outputFolder(lx) {
  return path.join(lx.home, 'Documents', 'תשבצים');
}

function listing(lx) {
  const folder = outputFolder(lx);
  return fs.existsSync(folder) ? fs.readdirSync(folder).sort() : [];
}

function pdfCalls(lx) {
  return lx.browserCalls().filter((argv) => argv.some((a) => a.startsWith('--print-to-pdf=')));
}

function expectedArgs(profile, part, token) {
  return [
    '--headless=new',
    '--disable-gpu',
    '--no-first-run',
    '--no-pdf-header-footer',
    `--user-data-dir=${profile}`,
    '--virtual-time-budget=4000',
    `--print-to-pdf=${part}`,
    ...(ROOT_USER ? ['--no-sandbox'] : []),
    `${BASE}/print?k=${token}`,
  ];
}

async function savePdf(lx, body) {
  const r = await api(lx, '/api/pdf', body);
  assert.equal(r.status, 200, r.text);
  const saved = JSON.parse(r.text);
  // Two members, "name" then "path".
  assert.equal(r.text, JSON.stringify({ name: saved.name, path: saved.path }) + '\n');
  assert.equal(saved.path, path.join(outputFolder(lx), saved.name));
  return saved;
}

// --- The real browser -------------------------------------------------------------------------

// The fake on the program's PATH records its arguments and hands a PDF call to the real Chromium.
function realBrowserScript() {
  const chromium = process.env.CHROMIUM || onPath('chromium');
  return (
    "if (process.argv.some((a) => a.startsWith('--print-to-pdf='))) {" +
    ` const r = require('child_process').spawnSync(${JSON.stringify(chromium)}, process.argv.slice(2), { stdio: 'ignore' });` +
    ' process.exitCode = r.status === null ? 1 : r.status; }'
  );
}

function pageSize(info) {
  const m = info.match(/^Page size:\s+([\d.]+) x ([\d.]+) pts/m);
  assert.ok(m, info);
  return [Number(m[1]), Number(m[2])];
}

test('the real Chromium saves A4 PDFs of the puzzle and of its solution', { timeout: 180000 }, async (t) => {
  assert.ok(process.env.CHROMIUM || onPath('chromium'), 'no chromium on PATH');
  const lx = await startLexora({ fakeBrowserScript: realBrowserScript() });
  t.after(() => lx.stop());
  const artifacts = path.join(ROOT, 'tests', 'artifacts');
  fs.mkdirSync(artifacts, { recursive: true });
  const page = (pdf, n) => normalize(run('pdftotext', ['-enc', 'UTF-8', '-f', `${n}`, '-l', `${n}`, pdf, '-']));
  const has = (text, needle) => text.includes(normalize(needle));
  const clues = ['ברכה נפוצה (4)', 'מילת הכרת טובה (4)', 'יום המנוחה (3)', 'פרח ריחני (3)'];

  const cases = [
    { title: 'חגים ומועדים', solution: false, pages: 1, art: 'program-pdf-puzzle' },
    { title: 'חגים ומועדים', solution: true, pages: 2, art: 'program-pdf-solution' },
  ];
  for (const c of cases) {
    const saved = await savePdf(lx, puzzle(c.title, c.solution));
    assert.equal(saved.name, c.solution ? `${c.title} (2).pdf` : `${c.title}.pdf`);
    assert.ok(!fs.existsSync(saved.path + '.part'), 'the .part file is left');
    const head = fs.readFileSync(saved.path).subarray(0, 5).toString('latin1');
    assert.equal(head, '%PDF-');

    const info = run('pdfinfo', [saved.path]);
    assert.match(info, new RegExp(`^Pages:\\s+${c.pages}$`, 'm'));
    const [w, h] = pageSize(info);
    assert.ok(Math.abs(w - 595) < 1 && Math.abs(h - 842) < 1, `not A4: ${w} x ${h}`);

    const first = page(saved.path, 1);
    for (const want of [c.title, '4 הגדרות · מאוזן ומאונך', 'מאוזן', 'מאונך', ...clues]) {
      assert.ok(has(first, want), `page 1 lacks "${want}":\n${first}`);
    }
    assert.ok(!has(first, 'פתרון'), first);
    if (c.solution) {
      const second = page(saved.path, 2);
      assert.ok(has(second, `פתרון: ${c.title}`), second);
      assert.ok(!has(second, 'ברכה נפוצה'), `clues on the solution page:\n${second}`);
    }
    for (const old of fs.readdirSync(artifacts).filter((f) => f.startsWith(c.art + '-'))) {
      fs.rmSync(path.join(artifacts, old));
    }
    run('pdftoppm', ['-r', '60', '-png', saved.path, path.join(artifacts, c.art)]);
    for (let n = 1; n <= c.pages; n++) {
      assert.ok(fs.existsSync(path.join(artifacts, `${c.art}-${n}.png`)));
    }
  }
  assert.deepEqual(listing(lx), ['חגים ומועדים (2).pdf', 'חגים ומועדים.pdf']);
  // The browser was called with the eight arguments, the profile inside the data folder.
  const profile = path.join(lx.home, '.local', 'share', 'Lexora', 'pdf');
  const folder = outputFolder(lx);
  assert.deepEqual(pdfCalls(lx), [
    expectedArgs(profile, path.join(folder, 'חגים ומועדים.pdf.part'), lx.token),
    expectedArgs(profile, path.join(folder, 'חגים ומועדים (2).pdf.part'), lx.token),
  ]);
  assert.ok(fs.statSync(profile).isDirectory(), 'the browser made no profile folder');
});

// --- A fake browser ---------------------------------------------------------------------------

// The fake reads what to do from the file named in LEXORA_FAKE_PDF, for a PDF call only:
// {bytes: N} writes N bytes to the print-to-PDF path (none when N is null), {page: true} writes
// the print page as the browser loads it; {exit: code} is its exit status; {fdsTo: file} lists
// what its open file descriptors refer to in that file.
const FAKE_SCRIPT = `
const out = process.argv.find((a) => a.startsWith('--print-to-pdf='));
if (out && process.env.LEXORA_FAKE_PDF) {
  const file = out.slice('--print-to-pdf='.length);
  const ctl = JSON.parse(fs.readFileSync(process.env.LEXORA_FAKE_PDF, 'utf8'));
  const done = () => process.exit(ctl.exit || 0);
  if (ctl.fdsTo) {
    const fds = fs.readdirSync('/proc/self/fd').map((fd) => {
      try { return fs.readlinkSync('/proc/self/fd/' + fd); } catch { return ''; }
    });
    fs.writeFileSync(ctl.fdsTo, JSON.stringify(fds));
  }
  if (ctl.page) {
    fetch(process.argv[process.argv.length - 1])
      .then((r) => r.text())
      .then((html) => { fs.writeFileSync(file, '%PDF-' + html); done(); });
  } else {
    if (ctl.bytes !== null) fs.writeFileSync(file, Buffer.alloc(ctl.bytes, 'x'));
    done();
  }
}
`;

async function startFake(t, env = {}) {
  const ctl = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-fakepdf-')), 'ctl.json');
  const lx = await startLexora({ fakeBrowserScript: FAKE_SCRIPT, env: { LEXORA_FAKE_PDF: ctl, ...env } });
  t.after(async () => {
    await lx.stop();
    fs.rmSync(path.dirname(ctl), { recursive: true, force: true });
  });
  lx.tell = (what) => fs.writeFileSync(ctl, JSON.stringify(what));
  return lx;
}

test('the outcome is judged by the size of the file alone; failures leave no file', async (t) => {
  const lx = await startFake(t);
  const title = 'ערב שבת שלום';
  const name = (n) => (n === 1 ? `${title}.pdf` : `${title} (${n}).pdf`);
  const steps = [
    // [what the fake does, saved as (null: refused), files afterwards]
    [{ bytes: 999 }, null, []],
    [{ bytes: 0 }, null, []],
    [{ bytes: null }, null, []],
    [{ bytes: null, exit: 1 }, null, []],
    [{ bytes: 999, exit: 2 }, null, []],
    [{ bytes: 1000 }, 1, [name(1)]],
    [{ bytes: 4096, exit: 3 }, 2, [name(2), name(1)]],
    [{ bytes: 999 }, null, [name(2), name(1)]],
    [{ page: true, exit: 1 }, 3, [name(2), name(3), name(1)]],
  ];
  for (const [what, n, after] of steps) {
    const label = JSON.stringify(what);
    lx.tell(what);
    const calls = pdfCalls(lx).length;
    const r = await api(lx, '/api/pdf', puzzle(title, false));
    assert.equal(pdfCalls(lx).length, calls + 1, `${label}: the browser was not called once`);
    if (n === null) {
      assert.equal(r.status, 400, label);
      assert.equal(r.text, PDF_FAILED, label);
    } else {
      assert.equal(r.status, 200, `${label}: ${r.text}`);
      assert.equal(r.text, JSON.stringify({ name: name(n), path: path.join(outputFolder(lx), name(n)) }) + '\n');
      if (what.bytes) assert.deepEqual(fs.readFileSync(path.join(outputFolder(lx), name(n))), Buffer.alloc(what.bytes, 'x'));
    }
    assert.deepEqual(listing(lx), after, label);
  }

  // The browser loaded the print page while the request waited, and it showed this puzzle.
  const printed = fs.readFileSync(path.join(outputFolder(lx), name(3)), 'utf8');
  assert.match(printed, /^%PDF-<!doctype html>/i);
  assert.ok(printed.includes(`"title":"${title}"`), 'the print page did not show the exported puzzle');

  // An invalid puzzle starts no browser.
  const calls = pdfCalls(lx).length;
  const bad = puzzle(title, false);
  bad.nums = [[1]];
  const r = await api(lx, '/api/pdf', bad);
  assert.equal(r.status, 400);
  assert.equal(r.text, 'התשבץ לא תקין\n');
  assert.equal(pdfCalls(lx).length, calls);
});

test('the browser gets the eight arguments; paths with spaces arrive whole', async (t) => {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lexora data '));
  t.after(() => fs.rmSync(data, { recursive: true, force: true }));
  const configs = [
    ['the default data folder', {}, (lx) => path.join(lx.home, '.local', 'share', 'Lexora', 'pdf')],
    ['XDG_DATA_HOME', { XDG_DATA_HOME: data }, () => path.join(data, 'Lexora', 'pdf')],
  ];
  for (const [label, env, profile] of configs) {
    const lx = await startFake(t, env);
    lx.tell({ bytes: 1000 });
    for (const title of ['  מילים   עם רווחים  ', 'a b']) {
      const r = await api(lx, '/api/pdf', puzzle(title, false));
      assert.equal(r.status, 200, `${label}: ${r.text}`);
    }
    const folder = outputFolder(lx);
    assert.deepEqual(pdfCalls(lx), [
      expectedArgs(profile(lx), path.join(folder, 'מילים   עם רווחים.pdf.part'), lx.token),
      expectedArgs(profile(lx), path.join(folder, 'a b.pdf.part'), lx.token),
    ], label);
    assert.deepEqual(listing(lx), ['a b.pdf', 'מילים   עם רווחים.pdf'], label);
    await lx.stop();
  }
});

test("the browser holds none of the service's sockets", async (t) => {
  // An inherited copy of the listening socket would keep the port taken after the program ends,
  // and the next start would take it for a running copy.
  const lx = await startFake(t);
  const fdsTo = path.join(lx.bin, 'fds.json');
  lx.tell({ bytes: 1000, fdsTo });
  const r = await api(lx, '/api/pdf', puzzle('שקעים', false));
  assert.equal(r.status, 200, r.text);
  const fds = JSON.parse(fs.readFileSync(fdsTo, 'utf8'));
  assert.ok(fds.includes('/dev/null'), `no descriptors listed: ${fds}`);
  assert.deepEqual(fds.filter((f) => f.startsWith('socket:')), [], 'sockets inherited by the browser');
});

test('without any browser the PDF export fails at once and leaves nothing', async (t) => {
  const lx = await startLexora({ browser: false });
  t.after(() => lx.stop());
  const t0 = Date.now();
  const r = await api(lx, '/api/pdf', puzzle('אין דפדפן', true));
  const took = Date.now() - t0;
  assert.equal(r.status, 400);
  assert.equal(r.text, PDF_FAILED);
  assert.ok(took < 5000, `took ${took} ms`);
  // The folder is made before the browser is looked for; nothing is left in it.
  assert.deepEqual(listing(lx), []);
  // Only the start-up's shell call (the editor's address, as there is no browser window).
  await waitFor(() => lx.shellCalls().length > 0, 5000, 'the window opener');
  assert.deepEqual(lx.shellCalls(), [[`${BASE}/`]]);
});
