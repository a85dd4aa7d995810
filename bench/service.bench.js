// Benchmark of the real binary (run inside scripts/netns.sh): resident memory after 1,000 loads
// of "/", and "/api/ping" latency. Prints medians. (The start-up time is startup_bench's.)
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { binaryPath, writeFake } = require('../tests/harness.js');

const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function get(pathname, { method = 'GET', headers = {}, firstByte = false, keepAlive = true } = {}) {
  return new Promise((resolve, reject) => {
    const t0 = process.hrtime.bigint();
    const req = http.request(
      { host: '127.0.0.1', port: 47821, path: pathname, method, headers, agent: keepAlive ? agent : false },
      (res) => {
        let first = null;
        res.once('data', () => (first = process.hrtime.bigint()));
        res.on('data', () => {});
        res.on('end', () => resolve({ ms: Number((firstByte ? first : process.hrtime.bigint()) - t0) / 1e6, status: res.statusCode }));
      },
    );
    req.on('error', reject);
    req.end();
  });
}

function startProgram() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-bench-'));
  const bin = fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-bench-bin-'));
  writeFake(bin, 'chromium', path.join(bin, 'log'));
  const proc = spawn(binaryPath(), [], {
    env: { PATH: `${bin}:/usr/bin:/bin`, HOME: home },
    stdio: 'ignore',
  });
  return { proc };
}

function rssKiB(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(status.match(/VmRSS:\s+(\d+)/)[1]);
}

(async () => {
  const { proc } = startProgram();
  await new Promise((r) => setTimeout(r, 300));
  const html = await new Promise((resolve) =>
    http.get({ host: '127.0.0.1', port: 47821, path: '/' }, (res) => {
      let s = '';
      res.on('data', (d) => (s += d));
      res.on('end', () => resolve(s));
    }),
  );
  const token = html.match(/const TOKEN = "([0-9a-f]{48})"/)[1];
  const loads = [];
  for (let i = 0; i < 1000; i++) loads.push((await get('/')).ms);
  console.log(`load of "/" (${(html.length / 1024).toFixed(0)} KiB): median ${median(loads).toFixed(3)} ms`);
  console.log(`resident memory after 1000 loads of "/": ${(rssKiB(proc.pid) / 1024).toFixed(1)} MB`);
  const pings = [];
  for (let i = 0; i < 2000; i++) {
    pings.push((await get('/api/ping', { method: 'POST', headers: { 'X-Token': token } })).ms);
  }
  console.log(`"/api/ping" latency (kept-alive connection): median ${(median(pings) * 1000).toFixed(0)} µs`);
  const fresh = [];
  for (let i = 0; i < 300; i++) {
    fresh.push((await get('/api/ping', { method: 'POST', headers: { 'X-Token': token }, keepAlive: false })).ms);
  }
  console.log(`"/api/ping" latency (new connection each): median ${(median(fresh) * 1000).toFixed(0)} µs`);
  proc.kill('SIGKILL');
  agent.destroy();
})();
