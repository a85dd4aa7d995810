// The print operation and the print page of the real program: "/api/print" keeps the puzzle and
// answers with the print page's address; "/print" takes the token from its query key "k" and
// serves the print page with the last puzzle that any print or export request brought.
// Run inside scripts/netns.sh: the program listens on 127.0.0.1:47821.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startLexora, api, BASE } = require('../harness.js');
const { samplePuzzle } = require('../sample.js');

const INVALID = 'התשבץ לא תקין\n';
const PDF_FAILED = 'לא הצלחנו ליצור PDF. אפשר להשתמש בכפתור ההדפסה ולבחור "שמירה כ-PDF".\n';

const puzzle = samplePuzzle;

async function get(route, init) {
  const r = await fetch(BASE + route, init);
  return { status: r.status, headers: r.headers, text: await r.text() };
}

// The JSON text that stands as the initial value of the print page's variable `p`.
function embedded(html) {
  const m = html.match(/\nconst p = (.*);\n/);
  assert.ok(m, 'the print page holds no puzzle');
  return m[1];
}

// The "k" values that must be refused, made from the real token.
function refusedQueries(token) {
  const flip = (i) => token.slice(0, i) + (token[i] === 'a' ? 'b' : 'a') + token.slice(i + 1);
  return [
    ['no query', '/print'],
    ['no k', '/print?auto=1'],
    ['empty k', '/print?k='],
    ['k without a value', '/print?k'],
    ['upper case', `/print?k=${token.toUpperCase()}`],
    ['one character more', `/print?k=${token}0`],
    ['one character less', `/print?k=${token.slice(0, -1)}`],
    ['first character changed', `/print?k=${flip(0)}`],
    ['middle character changed', `/print?k=${flip(24)}`],
    ['last character changed', `/print?k=${flip(47)}`],
    ['the token under another key', `/print?key=${token}`],
    ['a wrong first k before the right one', `/print?k=x&k=${token}`],
    ['the token with a space after it', `/print?k=${token}+`],
  ];
}

// The "k" values that must be accepted: the first value counts, and the query is URL-decoded.
function acceptedQueries(token) {
  const percent = [...token].map((c) => '%' + c.charCodeAt(0).toString(16)).join('');
  return [
    ['the token', `/print?k=${token}`],
    ['with auto', `/print?k=${token}&auto=1`],
    ['auto first', `/print?auto=1&k=${token}`],
    ['the right first k before a wrong one', `/print?k=${token}&k=x`],
    ['percent-encoded', `/print?k=${percent}`],
  ];
}

async function assertRefused(lx) {
  for (const [name, route] of refusedQueries(lx.token)) {
    const r = await get(route);
    assert.equal(r.status, 403, `${name}: ${r.status} ${r.text}`);
    assert.equal(r.text, 'forbidden\n', name);
    assert.match(r.headers.get('content-type'), /^text\/plain/, name);
  }
}

async function printPage(lx, route = `/print?k=${lx.token}`, init) {
  const r = await get(route, init);
  assert.equal(r.status, 200, `${route}: ${r.status} ${r.text}`);
  assert.equal(r.headers.get('content-type'), 'text/html; charset=utf-8');
  assert.equal(r.headers.get('cache-control'), 'no-store');
  assert.equal(r.headers.get('x-frame-options'), 'DENY');
  return r.text;
}

async function shownPuzzle(lx, route) {
  return JSON.parse(embedded(await printPage(lx, route)));
}

test('the print page before any puzzle, and the refused keys', async (t) => {
  const lx = await startLexora();
  t.after(() => lx.stop());
  assert.match(lx.token, /^[0-9a-f]{48}$/);

  await assertRefused(lx);
  for (const [name, route] of acceptedQueries(lx.token)) {
    const r = await get(route);
    assert.equal(r.status, 404, `${name}: ${r.status} ${r.text}`);
    assert.equal(r.text, '404 page not found\n', name);
  }

  // Once a puzzle is there, the refused keys still reveal nothing of it.
  assert.equal((await api(lx, '/api/print', puzzle('סודי ביותר'))).status, 200);
  for (const [name, route] of refusedQueries(lx.token)) {
    const r = await get(route);
    assert.equal(r.status, 403, name);
    assert.ok(!r.text.includes('סודי'), name);
  }
  for (const [name, route] of acceptedQueries(lx.token)) {
    assert.equal((await shownPuzzle(lx, route)).title, 'סודי ביותר', name);
  }
});

test('the print operation answers with the address, and the page shows that puzzle', async (t) => {
  const lx = await startLexora();
  t.after(() => lx.stop());

  const sent = puzzle('חגי תשרי', true);
  const r = await api(lx, '/api/print', sent);
  assert.equal(r.status, 200, r.text);
  assert.equal(r.text, `{"url":"/print?k=${lx.token}\\u0026auto=1"}\n`);
  assert.equal(JSON.parse(r.text).url, `/print?k=${lx.token}&auto=1`);

  const html = await printPage(lx, JSON.parse(r.text).url);
  assert.match(html, /^<!doctype html>\s*<html lang="he" dir="rtl">/i);
  assert.ok(!html.includes('__PUZZLE__'), 'the placeholder is left in the page');
  assert.deepEqual(JSON.parse(embedded(html)), sent);
  // The page without "auto=1" is the same page: the query key is read by the page's own script.
  assert.equal(await printPage(lx), html);

  // The handler does not look at the method.
  for (const method of ['POST', 'PUT', 'DELETE']) {
    const other = await get(`/print?k=${lx.token}`, { method, body: '{}' });
    assert.equal(other.status, 200, `${method}: ${other.status}`);
    assert.equal(other.text, html, method);
  }
});

test('refused requests leave the last puzzle; every accepted export replaces it', async (t) => {
  const lx = await startLexora(); // the fake browser writes no PDF: every PDF export fails
  t.after(() => lx.stop());

  assert.equal((await api(lx, '/api/print', puzzle('ראשון'))).status, 200);
  const bad = puzzle('שבור');
  bad.grid = [['א', 'ב']];
  const refused = [
    ['an invalid puzzle', '/api/print', bad, {}],
    ['not JSON', '/api/print', 'not json', {}],
    ['an empty body', '/api/print', '', {}],
    ['a wrong token', '/api/print', puzzle('בלי אסימון'), { token: 'f'.repeat(48) }],
    ['no token', '/api/print', puzzle('בלי אסימון'), { token: null }],
    ['GET', '/api/print', undefined, { method: 'GET' }],
    ['an invalid puzzle for Word', '/api/docx', bad, {}],
    ['an invalid puzzle for PDF', '/api/pdf', bad, {}],
  ];
  for (const [name, route, body, opts] of refused) {
    const r = await api(lx, route, body, opts);
    assert.notEqual(r.status, 200, name);
    if (r.status === 400) assert.equal(r.text, INVALID, name);
    assert.equal((await shownPuzzle(lx)).title, 'ראשון', name);
  }

  // A Word export of another puzzle: the same address now shows that one.
  const word = await api(lx, '/api/docx', puzzle('שני לוורד'));
  assert.equal(word.status, 200, word.text);
  assert.equal((await shownPuzzle(lx)).title, 'שני לוורד');

  // A PDF export that fails after reading its puzzle still makes it the last puzzle.
  const pdf = await api(lx, '/api/pdf', puzzle('שלישי ל-PDF'));
  assert.equal(pdf.status, 400);
  assert.equal(pdf.text, PDF_FAILED);
  assert.equal((await shownPuzzle(lx)).title, 'שלישי ל-PDF');

  assert.equal((await api(lx, '/api/print', puzzle('רביעי'))).status, 200);
  assert.equal((await shownPuzzle(lx)).title, 'רביעי');
});

test('text that could end the script element is escaped in the print page', async (t) => {
  const lx = await startLexora();
  t.after(() => lx.stop());

  const title = '</script><script>alert(1)</script> & <!-- "חג" -->';
  const clue = 'שורה\u2028אחת\u2029ועוד </SCRIPT> & <b>';
  const sent = puzzle(title, false, clue);
  assert.equal((await api(lx, '/api/print', sent)).status, 200);
  const html = await printPage(lx);
  const json = embedded(html);

  assert.deepEqual(JSON.parse(json), sent);
  for (const raw of ['<', '>', '&', '\u2028', '\u2029']) {
    assert.ok(!json.includes(raw), `raw ${JSON.stringify(raw)} in the embedded puzzle: ${json}`);
  }
  assert.ok(json.includes('\\u003c/script\\u003e\\u003cscript\\u003ealert(1)\\u003c/script\\u003e'), json);
  assert.ok(json.includes('\\u0026'), json);
  assert.ok(json.includes('\\u2028') && json.includes('\\u2029'), json);
  // The page closes exactly the script elements that its template has.
  const closings = (s) => (s.match(/<\/script/gi) || []).length;
  assert.equal(closings(html), 1, 'a title ends the script element early');
  assert.equal((html.match(/alert\(1\)/g) || []).length, 1);
});
