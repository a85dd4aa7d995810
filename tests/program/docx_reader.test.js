// Saving as Word through the real program, read back as a reader would: the page's request to
// "/api/docx" leaves a .docx file in the output folder, which unzip lists and tests and which
// LibreOffice (headless, with a profile of its own) converts to PDF for pdftotext and pdfinfo.
// The rendered pages are kept under tests/artifacts/ for a person to look at.
// Run inside scripts/netns.sh: the program listens on 127.0.0.1:47821.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startLexora, api, ROOT } = require('../harness.js');
const { samplePuzzle } = require('../sample.js');

const ENTRIES = [
  '[Content_Types].xml',
  '_rels/.rels',
  'docProps/core.xml',
  'word/_rels/document.xml.rels',
  'word/_rels/footer1.xml.rels',
  'word/document.xml',
  'word/footer1.xml',
  'word/media/emblem.png',
];

const puzzle = samplePuzzle;

function run(cmd, args, opts = {}) {
  return execFileSync(cmd, args, { maxBuffer: 64 << 20, ...opts }).toString('utf8');
}

// pdftotext's output without the directional marks it adds, white space and parentheses, so that
// mixed Hebrew, Latin and digits compare in logical order; needles go through the same.
function normalize(s) {
  return s.replace(/[\u200e\u200f\u202a-\u202e\s()]/g, '');
}

function outputFolder(lx) {
  return path.join(lx.home, 'Documents', 'תשבצים');
}

async function saveDocx(lx, body) {
  const r = await api(lx, '/api/docx', body);
  assert.equal(r.status, 200, r.text);
  return JSON.parse(r.text);
}

test('saved Word files get free names in the output folder and are sound archives', async (t) => {
  const lx = await startLexora();
  t.after(() => lx.stop());

  const first = await saveDocx(lx, puzzle('', false));
  const second = await saveDocx(lx, puzzle('', false));
  assert.equal(first.name, 'תשבץ.docx');
  assert.equal(second.name, 'תשבץ (2).docx');
  assert.equal(first.path, path.join(outputFolder(lx), 'תשבץ.docx'));
  assert.equal(second.path, path.join(outputFolder(lx), 'תשבץ (2).docx'));

  for (const saved of [first, second]) {
    assert.equal(fs.statSync(saved.path).mode & 0o777, 0o644);
    // unzip tests every entry's CRC and lists the names in archive order.
    const tested = run('unzip', ['-tq', saved.path]);
    assert.match(tested, /No errors detected/);
    assert.deepEqual(run('unzip', ['-Z1', saved.path]).trim().split('\n'), ENTRIES);
    // Every entry is deflated ("defN"/"defX"/"defF"/"defS" in zipinfo's short listing).
    const listing = run('unzip', ['-Zs', saved.path]).split('\n').filter((l) => /^-/.test(l));
    assert.equal(listing.length, 8);
    for (const line of listing) assert.match(line, /\bdef[NXFS]\b/, line);
    const core = run('unzip', ['-p', saved.path, 'docProps/core.xml']);
    assert.match(core, /<dc:title>תשבץ<\/dc:title>/);
  }
});

test('an invalid puzzle saves nothing', async (t) => {
  const lx = await startLexora();
  t.after(() => lx.stop());
  const bad = puzzle('x', false);
  bad.grid = [['א', 'ב']];
  const r = await api(lx, '/api/docx', bad);
  assert.equal(r.status, 400);
  assert.equal(r.text.trim(), 'התשבץ לא תקין');
  assert.equal(fs.existsSync(outputFolder(lx)), false);
});

test('LibreOffice reads the saved document: puzzle page, solution page, footer', async (t) => {
  const lx = await startLexora();
  t.after(() => lx.stop());
  const title = 'מילים & "ברכות"';
  const saved = await saveDocx(lx, puzzle(title, true));
  assert.equal(saved.name, 'מילים & ברכות.docx');
  const core = run('unzip', ['-p', saved.path, 'docProps/core.xml']);
  assert.match(core, /<dc:title>מילים &amp; ברכות<\/dc:title>/);

  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-docx-'));
  t.after(() => fs.rmSync(work, { recursive: true, force: true }));
  const doc = path.join(work, 'saved.docx');
  fs.copyFileSync(saved.path, doc);
  run(
    'soffice',
    [
      `-env:UserInstallation=file://${path.join(work, 'profile')}`,
      '--headless',
      '--norestore',
      '--convert-to',
      'pdf',
      '--outdir',
      work,
      doc,
    ],
    { cwd: work, timeout: 300000 },
  );
  const pdf = path.join(work, 'saved.pdf');
  assert.ok(fs.existsSync(pdf), 'LibreOffice made no PDF');

  const info = run('pdfinfo', [pdf]);
  assert.match(info, /^Pages:\s+2$/m);
  const page = (n) => normalize(run('pdftotext', ['-enc', 'UTF-8', '-f', `${n}`, '-l', `${n}`, pdf, '-']));
  const has = (text, needle) => text.includes(normalize(needle));
  const first = page(1);
  const second = page(2);
  for (const want of [
    title,
    '4 הגדרות · מאוזן ומאונך',
    'מאוזן',
    'מאונך',
    'ברכה נפוצה (4)',
    'מילת הכרת טובה (4)',
    'יום המנוחה (3)',
    'פרח ריחני (3)',
    'התשבץ נוצר בחינם בתוכנה של',
  ]) {
    assert.ok(has(first, want), `page 1 lacks "${want}":\n${first}`);
  }
  assert.ok(!has(first, 'פתרון'), first);
  for (const want of [`פתרון: ${title}`, 'התשבץ המלא', 'התשבץ נוצר בחינם בתוכנה של']) {
    assert.ok(has(second, want), `page 2 lacks "${want}":\n${second}`);
  }
  assert.ok(!has(second, 'ברכה נפוצה'), `clues on the solution page:\n${second}`);

  const artifacts = path.join(ROOT, 'tests', 'artifacts');
  fs.mkdirSync(artifacts, { recursive: true });
  run('pdftoppm', ['-r', '80', '-png', pdf, path.join(artifacts, 'program-docx')]);
  assert.ok(fs.existsSync(path.join(artifacts, 'program-docx-1.png')));
  assert.ok(fs.existsSync(path.join(artifacts, 'program-docx-2.png')));
});
