// PDF export timing against the real binary and the real Chromium:
//  - program: one "/api/pdf" request, from sending it to its reply (reading and checking the
//    puzzle, choosing the name, running the browser on the print page, checking and moving the
//    file);
//  - browser alone: the same Chromium started by this script with the same eight arguments (the
//    same profile folder, the same print page address) printing the same page to a file.
// The two run alternately, round by round, after one warm-up round of each. Prints the median,
// minimum and maximum of each, and the ratio of the medians (goal: within 10%).
// Run: LEXORA_BIN=build/lexora scripts/netns.sh node bench/pdf.bench.js [rounds]
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startLexora, api, BASE } = require('../tests/harness');

const PUZZLE = {
  title: 'חגי תשרי',
  grid: [
    ['ש', 'ו', 'פ', 'ר', '', 'ה'],
    ['ו', '', '', 'י', '', 'ד'],
    ['ל', 'ו', 'ל', 'ב', '', 'ס'],
    ['ב', '', '', 'ה', '', ''],
    ['', 'ס', 'ו', 'כ', 'ה', ''],
  ],
  nums: [
    [1, 0, 0, 2, 0, 3],
    [0, 0, 0, 0, 0, 0],
    [4, 0, 0, 0, 0, 0],
    [0, 0, 0, 0, 0, 0],
    [0, 5, 0, 0, 0, 0],
  ],
  across: [
    { num: 1, text: 'תוקעים בו בראש השנה', len: '4' },
    { num: 4, text: 'אחד מארבעת המינים', len: '4' },
    { num: 5, text: 'יושבים בה שבעה ימים', len: '4' },
  ],
  down: [
    { num: 1, text: 'מקום שמעבירים בו', len: '4' },
    { num: 2, text: 'ריבה מפירות', len: '4' },
    { num: 3, text: 'ענף ריחני', len: '3' },
  ],
  showLen: true,
  solution: true,
};

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir, name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch {}
  }
  throw new Error(`no ${name} on PATH`);
}

// A folder whose "chromium" hands every call but the app window's to the real one, and whose
// "xdg-open" does nothing, so the program runs the real browser with nothing in between.
function browserFolder(real) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-bench-bin-'));
  fs.writeFileSync(
    path.join(dir, 'chromium'),
    `#!/bin/sh\nfor a in "$@"; do case "$a" in --app=*) exit 0;; esac; done\nexec ${JSON.stringify(real)} "$@"\n`,
    { mode: 0o755 },
  );
  fs.writeFileSync(path.join(dir, 'xdg-open'), '#!/bin/sh\nexit 0\n', { mode: 0o755 });
  return dir;
}

function runBrowser(program, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { stdio: 'ignore', detached: true });
    child.on('error', reject);
    child.on('exit', (code) => resolve(code));
  });
}

function stats(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const mid = s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
  return { median: mid, min: s[0], max: s[s.length - 1] };
}

function show(label, xs) {
  const { median, min, max } = stats(xs);
  return `${label.padEnd(14)} median ${median.toFixed(0)} ms (min ${min.toFixed(0)}, max ${max.toFixed(0)}, n ${xs.length})`;
}

async function main() {
  const rounds = Number(process.argv[2]) || 10;
  const real = process.env.CHROMIUM || onPath('chromium');
  const bin = browserFolder(real);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-bench-pdf-'));
  const lx = await startLexora({ env: { PATH: `${bin}${path.delimiter}${process.env.PATH}` } });
  try {
    const profile = path.join(lx.home, '.local', 'share', 'Lexora', 'pdf');
    const address = `${BASE}/print?k=${lx.token}`;
    const extra = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
    let n = 0;

    const viaProgram = async () => {
      const t0 = process.hrtime.bigint();
      const r = await api(lx, '/api/pdf', PUZZLE);
      const ms = Number(process.hrtime.bigint() - t0) / 1e6;
      if (r.status !== 200) throw new Error(`/api/pdf: ${r.status} ${r.text}`);
      return ms;
    };
    const alone = async () => {
      const out = path.join(work, `alone-${n++}.pdf`);
      const args = [
        '--headless=new',
        '--disable-gpu',
        '--no-first-run',
        '--no-pdf-header-footer',
        `--user-data-dir=${profile}`,
        '--virtual-time-budget=4000',
        `--print-to-pdf=${out}`,
        ...extra,
        address,
      ];
      const t0 = process.hrtime.bigint();
      await runBrowser(path.join(bin, 'chromium'), args);
      const ms = Number(process.hrtime.bigint() - t0) / 1e6;
      if (!fs.existsSync(out) || fs.statSync(out).size < 1000) throw new Error('the browser alone made no PDF');
      return ms;
    };

    // Warm-up: the first run makes the profile folder and fills the disk cache.
    await viaProgram();
    await alone();
    const program = [];
    const browser = [];
    for (let i = 0; i < rounds; i++) {
      // Alternate which one goes first, so neither always follows the other.
      if (i % 2 === 0) {
        program.push(await viaProgram());
        browser.push(await alone());
      } else {
        browser.push(await alone());
        program.push(await viaProgram());
      }
    }
    const ratio = stats(program).median / stats(browser).median;
    const paired = stats(program.map((p, i) => p / browser[i])).median;
    console.log(`PDF export of a two-page puzzle, ${rounds} rounds`);
    console.log(show('/api/pdf', program));
    console.log(show('browser alone', browser));
    console.log(`ratio of medians ${ratio.toFixed(3)} (paired median ${paired.toFixed(3)}; goal: at most 1.10)`);
  } finally {
    await lx.stop();
    fs.rmSync(work, { recursive: true, force: true });
    fs.rmSync(bin, { recursive: true, force: true });
    fs.rmSync(lx.home, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
