// qvsim --serve --state: a change made through the page is in the state file
// while the server still runs, the next server starts with it, and a file
// that is not a handset state is refused before anything is served.
//   QVSIM=path/to/qvsim node --test state.test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

import { eventually, startServe } from './qvserve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const qvsim = process.env.QVSIM;
const script = path.join(here, 'morning.qv');

async function command(serve, line) {
  const response = await fetch(new URL('/command', serve.url), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...serve.auth },
    body: JSON.stringify({ command: line }),
  });
  return response.json();
}

test('qvsim --serve --state keeps what the page changed', { timeout: 60000 }, async () => {
  assert.ok(qvsim, 'QVSIM names the qvsim to test');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-serve-state-'));
  const state = path.join(dir, 'phone.state');

  const first = await startServe(qvsim, script, ['--state', state]);
  const set = await command(first, 'reg set HKCU\\Software\\Remember Kept dword 7');
  assert.equal(set.ok, true, JSON.stringify(set));
  // Saved as it happened, not only when the server ends.
  await eventually(() => fs.existsSync(state) && fs.readFileSync(state, 'utf8').includes('"Kept"=dword:00000007'),
    'the change in the state file');
  assert.deepEqual(await first.stop(), { code: 0, signal: null });

  const second = await startServe(qvsim, script, ['--state', state]);
  try {
    const shown = await command(second, 'reg show HKCU\\Software\\Remember');
    assert.ok(shown.lines.includes('  Kept = dword 7'), shown.lines.join('\n'));
  } finally {
    await second.stop();
  }

  // SIGTERM in the middle of a century's wait ends qvsim cleanly, the
  // phone saved where its clock stood.
  const third = await startServe(qvsim, script, ['--state', state]);
  const beforeWait = fs.readFileSync(state, 'utf8');
  const waiting = command(third, 'wait 36500d').catch(() => null);
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.deepEqual(await third.stop(), { code: 0, signal: null });
  await waiting;
  const afterWait = fs.readFileSync(state, 'utf8');
  assert.notEqual(afterWait, beforeWait, 'the clock the wait moved is saved');
  assert.ok(afterWait.includes('"Kept"=dword:00000007'));

  // A save that fails reaches the page as an error line, and the answer of
  // the command that caused it is not ok.
  const gone = path.join(dir, 'gone');
  fs.mkdirSync(gone);
  const fourth = await startServe(qvsim, script, ['--state', path.join(gone, 'phone.state')]);
  try {
    // Moved away at once, whatever a save is doing in it.
    fs.renameSync(gone, gone + '-moved');
    const failed = await command(fourth, 'reg set HKCU\\Software\\Remember Lost dword 1');
    assert.equal(failed.ok, false, JSON.stringify(failed));
    assert.match(failed.error, /the state file could not be saved: /);
    assert.ok(failed.report.some((line) => line.startsWith('qvsim: cannot save the state: ')), JSON.stringify(failed));
    const shown = await command(fourth, 'reg show HKCU\\Software\\Remember');
    assert.equal(shown.ok, false, 'each later change that is not saved says so too');
  } finally {
    await fourth.stop();
  }

  const foreign = path.join(dir, 'foreign.state');
  fs.writeFileSync(foreign, 'not a phone\n');
  await assert.rejects(startServe(qvsim, script, ['--state', foreign]),
    /ended with 2: .*foreign\.state:1: not a Quorvale handset state file/);
  assert.equal(fs.readFileSync(foreign, 'utf8'), 'not a phone\n');
  fs.rmSync(dir, { recursive: true, force: true });
});
