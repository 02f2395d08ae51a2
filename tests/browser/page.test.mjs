// What a new user meets on the served phone: a phone that works from the
// first click (the service runs, or the page says it does not and the
// Power key boots it), and a log that shows a window of a long history and
// fetches the rest as it is scrolled.
//   QVSIM=path/to/qvsim node --test page.test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';

import { launchBrowser, openPhonePage } from './browser.mjs';
import { eventually, startServe } from './qvserve.mjs';

const qvsim = process.env.QVSIM;

async function served(t, script, options = []) {
  const serve = await startServe(qvsim, script, options);
  const chromium = await launchBrowser();
  t.after(async () => {
    await chromium.close();
    await serve.stop();
  });
  const { page, errors } = await openPhonePage(chromium.browser, serve.url);
  const text = (selector) => page.$eval(selector, (e) => e.textContent);
  const visible = (selector) => page.$eval(selector, (e) => e.checkVisibility());
  return { serve, page, errors, text, visible };
}

function scriptFile(lines) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-page-'));
  const file = path.join(dir, 'scene.qv');
  fs.writeFileSync(file, lines.join('\n') + '\n');
  return file;
}

test('without a script the served phone runs its service, and an alarm set on the page rings',
  { timeout: 60000 }, async (t) => {
    assert.ok(qvsim, 'QVSIM names the qvsim to test');
    const { page, errors, text, visible } = await served(t, null);
    await eventually(async () => (await text('#service-text')) === 'service running', 'the service shown running');
    assert.equal(await visible('#key-power'), false, 'no Power key while the service runs');
    await page.evaluate(() => qv.run('time 2026-01-05 06:59:50'));
    await page.evaluate(() => qv.run('alarm 1 Hour=7 Minute=0 Name=First'));
    await eventually(async () => (await page.$$('.bubble')).length > 0, 'the alarm\'s bubble', 20000);
    assert.deepEqual(errors, []);
  });

test('a phone whose script did not boot says so, and its Power key boots it', { timeout: 60000 }, async (t) => {
  const { page, errors, text, visible } = await served(t, scriptFile(['time 2026-01-05 06:00']));
  await eventually(async () => (await page.$eval('#service', (e) => e.dataset.service)) === 'stopped',
    'the service shown stopped');
  assert.match(await text('#service-text'), /not running/);
  assert.equal(await visible('#key-power'), true);
  await page.click('#key-power');
  await eventually(async () => (await text('#service-text')) === 'service running', 'the service booted');
  assert.deepEqual(errors, []);
});

test('the log shows a window of a long history and fetches earlier lines as it is scrolled up', { timeout: 60000 }, async (t) => {
  const lines = [];
  for (let i = 1; i <= 1500; ++i) lines.push('say history ' + i);
  const { page, errors } = await served(t, scriptFile(lines));
  const shown = () => page.evaluate(() => qv.log());
  const firstText = () => page.$eval('#log li', (e) => e.textContent);
  await eventually(async () => (await shown()).last >= 1500, 'the newest lines');
  const start = await shown();
  assert.ok(start.count <= 600 && start.first > 1, JSON.stringify(start));
  // Scrolled to the top, again and again, it reaches the first line, and
  // the view never holds more than its window.
  await eventually(async () => {
    await page.$eval('#log', (e) => { e.scrollTop = 0; });
    return (await firstText()) === '# history 1';
  }, 'the first line of the history');
  const back = await shown();
  assert.ok(back.count <= 600, JSON.stringify(back));
  assert.equal(back.detached, true, 'the newest lines have left the view');
  // Back to the newest lines, and new ones are followed again.
  await page.click('#log-latest');
  await eventually(async () => (await shown()).last >= 1500 && !(await shown()).detached, 'the newest lines again');
  await page.evaluate(() => qv.run('say after the history'));
  await eventually(() => page.$eval('#log', (e) => e.lastElementChild.textContent === '# after the history'),
    'a new line followed');
  assert.deepEqual(errors, []);
});
