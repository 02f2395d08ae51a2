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

import { launchBrowser, openPhonePage, press, settled } from './browser.mjs';
import { eventually, startServe } from './qvserve.mjs';

const qvsim = process.env.QVSIM;

async function served(t, script, options = []) {
  const serve = await startServe(qvsim, script, options);
  const chromium = await launchBrowser();
  t.after(async () => {
    await serve.stop();
    await chromium.close();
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

test('a long wait from the page can be stopped, and the phone answers again', { timeout: 60000 }, async (t) => {
  const { page, errors, text, visible } = await served(t, scriptFile(['time 2026-01-05 06:00', 'boot']));
  const answer = () => text('#command-answer');
  const type = async (line) => {
    await page.click('#command-line');
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
  };
  assert.equal(await visible('#command-stop'), false, 'no Stop while nothing runs');
  const waited = page.waitForResponse((r) => r.url().endsWith('/command'));
  await type('wait 36500d');
  await eventually(() => visible('#command-stop'), 'the Stop button while the wait runs');
  await page.click('#command-stop');
  assert.equal((await waited).status(), 409);
  await eventually(async () => /^page:1: interrupted: the clock stands at 20\d\d-/.test(await answer()),
    'the interrupted answer');
  await eventually(async () => !(await visible('#command-stop')), 'Stop gone once the wait has answered');
  const stoppedAt = /the clock stands at (\S+ \S+)/.exec(await answer())[1];
  assert.ok(stoppedAt > '2026-01-05 06:00:00' && stoppedAt < '2100', stoppedAt);
  // The phone takes the next command, from where the wait was stopped.
  const next = page.waitForResponse((r) => r.url().endsWith('/command'));
  await type('now');
  assert.equal((await next).status(), 200);
  await settled(page);
  assert.ok((await answer()).startsWith(stoppedAt.slice(0, 10)), await answer());
  assert.deepEqual(errors, []);
});

test('the served demo: a phone about to ring, and a page that shows what it does', { timeout: 120000 }, async (t) => {
  const demo = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'demo', 'served.qv');
  const { serve, page, errors, text } = await served(t, demo, ['--events']);
  const answer = () => text('#command-answer');
  const topBubble = () => page.evaluate(() => {
    const b = document.querySelector('.bubble[data-top="true"]');
    return b && b.dataset.id;
  });

  await t.test('the address is the last line the demo printed, and the phone waits for 7:00', async () => {
    assert.match(serve.lines[serve.lines.length - 1], /^serving http:\/\/127\.0\.0\.1:\d+\/\?token=/);
    await press(page, '#pace [data-rate="0"]');
    assert.match(await text('#clock-next'), /^2026-01-05 07:00:00 alarm$/);
  });

  await t.test('Next due goes to the ring', async () => {
    await press(page, '#next-due');
    await eventually(async () => (await topBubble()) === '0x01000001', 'the bubble after one press');
    assert.match(await answer(), /bubble 0x01000001 "Ring"/);
  });

  await t.test('the hardware soft key keeps its own answer, and the snooze shows when it comes back', async () => {
    await eventually(async () => (await topBubble()) === '0x01000001', 'the bubble');
    const replies = [];
    const listen = (r) => { if (r.url().endsWith('/command')) replies.push(r); };
    page.on('response', listen);
    await page.click('#key-soft2');
    await eventually(() => replies.length === 2, 'the soft key and the key press');
    page.off('response', listen);
    await settled(page);
    assert.match(await answer(), /unbubble 0x01000001/, 'the soft key\'s answer');
    assert.doesNotMatch(await answer(), /key 0x71/);
    await eventually(async () => /snoozed: 0x01000001 comes back at 07:05:00/.test(await text('#snoozes')), 'the pending snooze');
  });

  await t.test('Next due brings the snoozed alarm back, then steps over the sound\'s ticks', async () => {
    await press(page, '#next-due');
    await eventually(async () => (await topBubble()) === '0x01000001', 'the bubble back');
    assert.equal(await page.evaluate(() => qv.state().clock.local), '2026-01-05 07:05:00');
    await press(page, '#next-due');
    const after = await page.evaluate(() => qv.state().clock.local);
    assert.ok(after > '2026-01-05 07:05:01', 'the clock stands at ' + after);
    assert.match(await answer(), /^@ /);
  });

  await t.test('the full trace box switches the run\'s view', async () => {
    assert.equal(await page.$eval('#full-trace', (e) => e.checked), false, '--events: the events view');
    const from = serve.lines.length;
    await press(page, '#full-trace');
    await eventually(() => page.evaluate(() => qv.state().view === 'trace'), 'the trace view');
    await page.evaluate(() => qv.run('boot'));
    await eventually(() => serve.since(from).some((line) => line.startsWith('[QV]')), 'trace lines printed');
  });

  await t.test('the command line has a history, and error lines count on', async () => {
    const type = async (line) => {
      await page.click('#command-line');
      await page.keyboard.type(line);
      const replied = page.waitForResponse((r) => r.url().endsWith('/command'));
      await page.keyboard.press('Enter');
      await replied;
      await settled(page);
    };
    await type('wiat 1s');
    const first = Number(/^page:(\d+):/.exec(await answer())[1]);
    await type('say between');
    await type('wiat 2s');
    assert.equal(Number(/^page:(\d+):/.exec(await answer())[1]), first + 2);
    const field = () => page.$eval('#command-line', (e) => e.value);
    await page.keyboard.press('ArrowUp');
    assert.equal(await field(), 'wiat 2s');
    await page.keyboard.press('ArrowUp');
    assert.equal(await field(), 'say between');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await field(), '');
  });

  await t.test('the set-time fields hold the phone\'s time, the indicators are said in words', async () => {
    const local = await page.evaluate(() => qv.state().clock.local);
    assert.equal(await page.$eval('#settime-date', (e) => e.value), local.slice(0, 10));
    await page.evaluate(() => qv.run('mute on'));
    await page.evaluate(() => qv.run('lock on'));
    await eventually(async () => /muted/.test(await text('#phone-status')) && /locked/.test(await text('#phone-status')),
      'mute and lock in words');
  });

  await t.test('the host keyboard presses the phone\'s keys', async () => {
    await page.$eval('#command-line', (e) => e.blur());
    for (const [key, command] of [['5', 'key 0x35'], ['q', 'key 0x51'], ['ArrowDown', 'key 0x28'], ['Enter', 'key 0x0d']]) {
      const sent = page.waitForRequest((r) => r.url().endsWith('/command') && JSON.parse(r.postData()).command === command);
      await page.keyboard.press(key);
      await sent;
    }
  });

  await t.test('at 360 px nothing scrolls sideways; at 1280x800 the answer is beside the command line', async () => {
    await page.setViewport({ width: 360, height: 740 });
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 360),
      'page width ' + (await page.evaluate(() => document.documentElement.scrollWidth)));
    await page.setViewport({ width: 1280, height: 800 });
    await page.evaluate(() => window.scrollTo(0, 0));
    const line = await (await page.$('#command-line')).boundingBox();
    const box = await (await page.$('#command-answer')).boundingBox();
    assert.ok(box.y + box.height <= 800 && box.y - (line.y + line.height) < 40, JSON.stringify({ line, box }));
  });

  await t.test('when the server ends, the page says it is disconnected', async () => {
    await serve.stop();
    await eventually(() => page.$eval('#connection', (e) => !e.hidden), 'the disconnected notice');
    assert.equal(await text('#clock-rate'), 'disconnected');
    assert.deepEqual(errors, []);
  });
});
