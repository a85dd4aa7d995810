// Opening files and the output folder through the real program: "/api/open" hands the output
// folder, or a path directly inside it, to the shell opener (a recording fake "xdg-open" on PATH)
// and refuses every other path with 400 "forbidden" without calling anything.
// Run inside scripts/netns.sh: the program listens on 127.0.0.1:47821.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startLexora, api, waitFor } = require('../harness.js');
const { samplePuzzle } = require('../sample.js');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function outputFolder(lx) {
  return path.join(lx.home, 'Documents', 'תשבצים');
}

const PUZZLE = samplePuzzle('לפתיחה');

// Posts to "/api/open" and waits for the one shell call that an allowed request makes.
async function openAndWait(lx, body) {
  const before = lx.shellCalls().length;
  const r = await api(lx, '/api/open', body);
  assert.equal(r.status, 200, `${JSON.stringify(body).slice(0, 200)}: ${r.status} ${r.text}`);
  assert.equal(r.text, 'true\n');
  await waitFor(() => lx.shellCalls().length > before, 5000, 'the shell opener');
  const calls = lx.shellCalls();
  assert.equal(calls.length, before + 1, 'more than one shell call for one request');
  return calls[calls.length - 1];
}

test('allowed targets are handed to the shell, cleaned', async (t) => {
  const lx = await startLexora();
  t.after(() => lx.stop());
  const folder = outputFolder(lx);
  assert.equal(fs.existsSync(folder), false);

  // {} opens the output folder, which is made when it is missing.
  assert.deepEqual(await openAndWait(lx, {}), [folder]);
  assert.ok(fs.statSync(folder).isDirectory());
  assert.equal(fs.statSync(folder).mode & 0o777, 0o755);

  // The path of an export reply opens that file.
  const saved = await api(lx, '/api/docx', PUZZLE);
  assert.equal(saved.status, 200, saved.text);
  const file = JSON.parse(saved.text).path;
  assert.equal(path.dirname(file), folder);
  assert.deepEqual(await openAndWait(lx, { path: file }), [file]);

  const pad = ' '.repeat(5000);
  const cases = [
    ['the folder itself', { path: folder }, folder],
    ['the folder with a trailing separator', { path: folder + '/' }, folder],
    ['the folder with "." after it', { path: folder + '/.' }, folder],
    ['a subfolder, which is directly inside', { path: folder + '/sub' }, folder + '/sub'],
    ['a file that does not exist, directly inside', { path: folder + '/אין כזה.pdf' }, folder + '/אין כזה.pdf'],
    ['a subfolder and ".." cleaned to a file inside', { path: folder + '/sub/../x.pdf' }, folder + '/x.pdf'],
    ['"." and doubled separators', { path: folder + '/.//x.pdf' }, folder + '/x.pdf'],
    ['through the parent and back', { path: folder + '/../תשבצים/x.pdf' }, folder + '/x.pdf'],
    ['an empty path', { path: '' }, folder],
    ['other keys are ignored', { other: '/etc/passwd' }, folder],
    ['a path that is not text', { path: 5 }, folder],
    ['a body that is an array', [folder + '/x.pdf'], folder],
    ['a body that is not JSON', 'not json', folder],
    ['an empty body', '', folder],
    ['a body cut short', '{"path":"/etc/passwd"', folder],
    ['only the first JSON value counts', `{"path":${JSON.stringify(file)}}{"path":"/etc/passwd"}`, file],
    ['text after the first value', `{"path":${JSON.stringify(file)}} rest`, file],
    ['a refused path in a body over 4096 bytes', `{"path":"/etc/passwd","pad":"${'x'.repeat(5000)}"}`, folder],
    ['a body over 4096 bytes', `{"path":${JSON.stringify(file)}${pad}}`, folder],
    ['a body over 4096 bytes whose value ends early', `{"path":${JSON.stringify(file)}}${pad}`, file],
  ];
  for (const [name, body, want] of cases) {
    assert.deepEqual(await openAndWait(lx, body), [want], name);
  }
});

test('paths outside the output folder are refused and nothing is called', async (t) => {
  const lx = await startLexora();
  t.after(() => lx.stop());
  const folder = outputFolder(lx);
  const documents = path.dirname(folder);
  const upper = folder.replace('/Documents/', '/DOCUMENTS/');
  assert.notEqual(upper, folder);

  const cases = [
    ['a file in a subfolder', folder + '/sub/x.pdf'],
    ['the parent', documents],
    ['the parent with a trailing separator', documents + '/'],
    ['a file in the parent', documents + '/x.pdf'],
    ['".." that cleans to the parent', folder + '/../x.pdf'],
    ['".." twice', folder + '/sub/../../x.pdf'],
    ['a sibling whose name starts with the folder name', folder + 'x/a.pdf'],
    ['the sibling itself', folder + 'x'],
    ['another folder', '/tmp'],
    ['a system file', '/etc/passwd'],
    ['the root', '/'],
    ['another letter case', upper],
    ['a file in another letter case', upper + '/x.pdf'],
    ['a relative name', 'x.pdf'],
    ['a relative folder', 'תשבצים'],
    ['the home folder', lx.home],
  ];
  for (const [name, p] of cases) {
    const r = await api(lx, '/api/open', { path: p });
    assert.equal(r.status, 400, `${name}: ${r.status} ${r.text}`);
    assert.equal(r.text, 'forbidden\n', name);
  }
  // The shell opener is started without waiting: give a stray call time to show up.
  await sleep(1500);
  assert.deepEqual(lx.shellCalls(), []);
  // A refused request does not make the output folder either.
  assert.equal(fs.existsSync(folder), false);
});
