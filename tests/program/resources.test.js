// The Windows program file as Windows tools see it: its resources (read with wrestool from
// icoutils) and its PE header and imports (read with MinGW's objdump). The file is taken from
// LEXORA_EXE, else build-windows/Lexora.exe under the repository root.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');
const exe = path.resolve(root, process.env.LEXORA_EXE || 'build-windows/Lexora.exe');

const HEBREW = 1037;
const RT_ICON = 3;
const RT_VERSION = 16;
const RT_GROUP_ICON = 14;
const RT_MANIFEST = 24;

function wrestool(args) {
  return execFileSync('wrestool', [...args, exe], { maxBuffer: 64 << 20 });
}

// Every resource as {type, name, language}, from "wrestool -l".
function listResources() {
  const text = wrestool(['-l']).toString('utf8');
  const out = [];
  for (const line of text.split('\n')) {
    if (!line.trim()) continue;
    const m = /--type=(\S+) --name=(\S+) --language=(\d+)/.exec(line);
    assert.ok(m, `unexpected wrestool line: ${line}`);
    const num = (s) => (/^\d+$/.test(s) ? Number(s) : s);
    out.push({ type: num(m[1]), name: num(m[2]), language: Number(m[3]) });
  }
  return out;
}

// The fields of a PNG's header chunk, or null when the bytes are not a PNG.
function pngHeader(bytes) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (bytes.length < 33 || !bytes.subarray(0, 8).equals(signature)) return null;
  if (bytes.toString('latin1', 12, 16) !== 'IHDR') return null;
  return {
    width: bytes.readUInt32BE(16),
    height: bytes.readUInt32BE(20),
    bitDepth: bytes[24],
    colourType: bytes[25],
  };
}

// Reads one node of a VS_VERSIONINFO tree: length, value length, type, key, value, children.
function readVersionNode(buf, offset) {
  const length = buf.readUInt16LE(offset);
  const valueLength = buf.readUInt16LE(offset + 2);
  const type = buf.readUInt16LE(offset + 4);
  let p = offset + 6;
  let key = '';
  for (;;) {
    const unit = buf.readUInt16LE(p);
    p += 2;
    if (unit === 0) break;
    key += String.fromCharCode(unit);
  }
  const align = (x) => (x + 3) & ~3;
  p = align(p);
  const end = offset + length;
  let value = null;
  if (valueLength > 0) {
    if (type === 1) {
      // Text: the length counts UTF-16 units, the terminating zero included.
      value = buf.toString('utf16le', p, p + valueLength * 2).replace(/\0+$/, '');
      p += valueLength * 2;
    } else {
      value = buf.subarray(p, p + valueLength);
      p += valueLength;
    }
  }
  p = align(p);
  const children = [];
  while (p < end) {
    const child = readVersionNode(buf, p);
    children.push(child);
    p = align(p + child.length);
  }
  return { length, type, key, value, children };
}

test('the program file exists', () => {
  assert.ok(fs.existsSync(exe), `no program file at ${exe}; build it first`);
});

test('resources: one icon group, its six images and the version record, all in Hebrew, and no manifest', () => {
  const resources = listResources();
  const groups = resources.filter((r) => r.type === RT_GROUP_ICON);
  assert.deepEqual(groups, [{ type: RT_GROUP_ICON, name: 1, language: HEBREW }]);
  const icons = resources.filter((r) => r.type === RT_ICON);
  assert.equal(icons.length, 6, 'six icon images');
  for (const icon of icons) assert.equal(icon.language, HEBREW, `icon image ${icon.name} in Hebrew`);
  const versions = resources.filter((r) => r.type === RT_VERSION);
  assert.deepEqual(versions, [{ type: RT_VERSION, name: 1, language: HEBREW }]);
  assert.equal(resources.filter((r) => r.type === RT_MANIFEST).length, 0, 'no manifest resource');
  const others = resources.filter((r) => ![RT_ICON, RT_GROUP_ICON, RT_VERSION].includes(r.type));
  assert.deepEqual(others, [], 'no other resources');
});

test('icon group 1: 256, 64, 48, 32, 24 and 16 pixels, in this order, each a 32-bit PNG', () => {
  // wrestool puts the group back together as an .ico file: a directory of entries followed by
  // the images.
  const ico = wrestool(['-x', `--type=${RT_GROUP_ICON}`, '--name=1', `--language=${HEBREW}`]);
  assert.equal(ico.readUInt16LE(0), 0, 'reserved');
  assert.equal(ico.readUInt16LE(2), 1, 'an icon, not a cursor');
  const count = ico.readUInt16LE(4);
  const sizes = [256, 64, 48, 32, 24, 16];
  assert.equal(count, sizes.length, 'six images in the group');
  sizes.forEach((size, i) => {
    const e = 6 + 16 * i;
    const label = `entry ${i + 1} (${size} px)`;
    assert.equal(ico[e] || 256, size, `${label}: width`);
    assert.equal(ico[e + 1] || 256, size, `${label}: height`);
    assert.equal(ico.readUInt16LE(e + 4), 1, `${label}: planes`);
    assert.equal(ico.readUInt16LE(e + 6), 32, `${label}: bits per pixel`);
    const bytes = ico.readUInt32LE(e + 8);
    const offset = ico.readUInt32LE(e + 12);
    const image = ico.subarray(offset, offset + bytes);
    assert.equal(image.length, bytes, `${label}: image inside the file`);
    const png = pngHeader(image);
    assert.ok(png, `${label}: stored as PNG`);
    assert.deepEqual(png, { width: size, height: size, bitDepth: 8, colourType: 6 }, `${label}: RGBA`);
    const source = fs.readFileSync(path.join(root, 'assets', 'icons', `emblem-${size}.png`));
    assert.ok(image.equals(source), `${label}: the bytes of assets/icons/emblem-${size}.png`);
  });
});

test('version record: fixed part, Hebrew string table and translation', () => {
  const raw = wrestool(['-x', '--raw', `--type=${RT_VERSION}`, '--name=1', `--language=${HEBREW}`]);
  const rootNode = readVersionNode(raw, 0);
  assert.equal(rootNode.key, 'VS_VERSION_INFO');

  const fixed = rootNode.value;
  assert.equal(fixed.length, 52, 'fixed part size');
  assert.equal(fixed.readUInt32LE(0), 0xfeef04bd, 'fixed part signature');
  const word = (o) => [fixed.readUInt32LE(o) >>> 16, fixed.readUInt32LE(o) & 0xffff,
    fixed.readUInt32LE(o + 4) >>> 16, fixed.readUInt32LE(o + 4) & 0xffff].join('.');
  assert.equal(word(8), '1.0.0.0', 'file version');
  assert.equal(word(16), '1.0.0.0', 'product version');
  assert.equal(fixed.readUInt32LE(32), 0x00040004, 'operating system: Windows NT, 32-bit API');
  assert.equal(fixed.readUInt32LE(36), 1, 'file type: application');

  const stringInfo = rootNode.children.find((c) => c.key === 'StringFileInfo');
  assert.ok(stringInfo, 'StringFileInfo block');
  assert.deepEqual(stringInfo.children.map((c) => c.key), ['040D04B0'], 'one string table');
  const strings = Object.fromEntries(stringInfo.children[0].children.map((c) => [c.key, c.value]));
  assert.deepEqual(strings, {
    CompanyName: 'Halvenor',
    FileDescription: 'Lexora',
    FileVersion: '1.0.0.0',
    InternalName: 'Lexora',
    LegalCopyright: '\u00a9 2026 Halvenor',
    OriginalFilename: 'Lexora.exe',
    ProductName: 'Lexora',
    ProductVersion: '1.0.0.0',
  });

  const varInfo = rootNode.children.find((c) => c.key === 'VarFileInfo');
  assert.ok(varInfo, 'VarFileInfo block');
  const translation = varInfo.children.find((c) => c.key === 'Translation');
  assert.ok(translation, 'Translation value');
  assert.deepEqual([translation.value.readUInt16LE(0), translation.value.readUInt16LE(2)],
    [0x040d, 0x04b0], 'Hebrew, Unicode');
});

test('PE header: GUI subsystem, x86-64, and only system libraries imported', () => {
  const dump = execFileSync('x86_64-w64-mingw32-objdump', ['-p', exe], { maxBuffer: 64 << 20 })
    .toString('utf8');
  assert.match(dump, /file format pei-x86-64/);
  assert.match(dump, /^Subsystem\s+00000002\s+\(Windows GUI\)/m);
  const dlls = [...dump.matchAll(/DLL Name: (\S+)/g)].map((m) => m[1].toLowerCase());
  assert.ok(dlls.includes('kernel32.dll'), 'imports kernel32.dll');
  // Linked fully static: no runtime or library DLL has to sit beside the program.
  const system = new Set(['kernel32.dll', 'msvcrt.dll', 'ws2_32.dll', 'bcrypt.dll', 'user32.dll',
    'advapi32.dll', 'mswsock.dll', 'ole32.dll', 'shell32.dll', 'ntdll.dll']);
  const foreign = dlls.filter((d) => !system.has(d) && !d.startsWith('api-ms-win-'));
  assert.deepEqual(foreign, [], 'DLLs that are not part of Windows');
  // The two shell procedures are bound at run time, not at load time.
  assert.ok(!dlls.includes('shell32.dll'), 'shell32.dll is not imported');
  assert.ok(!dlls.includes('ole32.dll'), 'ole32.dll is not imported');
});
