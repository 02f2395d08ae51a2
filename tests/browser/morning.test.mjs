// The visual handset in a real browser: qvsim --serve plays morning.qv, then
// headless chromium drives the page through a morning with two alarms. Each
// step is checked in the page and in the lines the handset printed.
//   QVSIM=path/to/qvsim node --test morning.test.mjs
// QV_SCREENSHOT=FILE also saves the phone with its first bubble as a PNG.
import assert from 'node:assert/strict';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser, openPhonePage, press, settled } from './browser.mjs';
import { eventually, startServe } from './qvserve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const qvsim = process.env.QVSIM;

test('a morning on the visual handset', { timeout: 120000 }, async (t) => {
  assert.ok(qvsim, 'QVSIM names the qvsim to test');
  const serve = await startServe(qvsim, path.join(here, 'morning.qv'));
  const chromium = await launchBrowser();
  t.after(async () => {
    await serve.stop();
    await chromium.close();
  });
  const { page, errors: pageErrors } = await openPhonePage(chromium.browser, serve.url);

  // ---- reading the page -------------------------------------------------------
  const text = (selector) => page.$eval(selector, (e) => e.textContent);
  const topBubble = () => page.evaluate(() => {
    const b = document.querySelector('.bubble[data-top="true"]');
    return b && { id: b.dataset.id, title: b.querySelector('.title-text').textContent };
  });
  const softKeys = () => Promise.all([text('#softkey-left'), text('#softkey-right')]);
  // What the top bubble's frame shows, read through the DevTools protocol
  // (the frame runs no script of its own). The page draws the bubble anew
  // when its title's time moves, and a frame replaced while it is read
  // never answers, so each try reads the frame there is now, for a moment.
  const bubbleBody = () => eventually(async () => {
    const frame = await (await page.$('.bubble[data-top="true"] iframe')).contentFrame();
    const read = frame.evaluate(() => ({
      text: document.body.innerText,
      elements: [...document.body.querySelectorAll('*')].map((e) => e.localName),
    }));
    read.catch(() => {});
    let timer;
    const late = new Promise((resolve) => { timer = setTimeout(() => resolve(null), 5000); });
    const body = await Promise.race([read, late]);
    clearTimeout(timer);
    return body && body.text ? body : null;
  }, 'the top bubble\'s body', 30000);
  const alarmKeys = () => page.$$eval('#alarm-list tbody tr', (rows) => rows.map((r) => r.dataset.key));
  const soundShown = () => text('#sound');

  // ---- acting on it -------------------------------------------------------------
  const screenBox = async () => (await page.$('#screen')).boundingBox();
  const tapScreen = async (x, y) => {
    const box = await screenBox();
    const replied = page.waitForResponse((r) => r.url().endsWith('/command'));
    await page.mouse.click(box.x + x + 0.5, box.y + y + 0.5);
    await replied;
    await settled(page);
  };
  // "Next due" until the page shows what ready() looks for.
  const runUntil = async (ready, what) => {
    for (let i = 0; i < 60; ++i) {
      if (await ready()) return;
      await press(page, '#next-due');
      try {
        await eventually(ready, what, 300);
        return;
      } catch (e) { /* not yet: on to the next thing due */ }
    }
    throw new Error('never came: ' + what);
  };
  const printed = (from, pattern) => serve.since(from).some((line) => pattern.test(line));
  const expectPrinted = (from, patterns) =>
    Promise.all(patterns.map((p) => eventually(() => printed(from, p), 'the handset to print ' + p)));

  await t.test('the page shows the phone to scale, paused, with the Clock\'s alarms', async () => {
    assert.equal(await text('#clock-rate'), 'real time', '--serve starts in real time');
    // A real click: the page lets its tone sound only after a user's gesture.
    await page.click('#pace [data-rate="0"]');
    await settled(page);
    await eventually(async () => (await text('#clock-rate')) === 'paused', 'the clock to pause');
    const box = await screenBox();
    assert.deepEqual([box.width, box.height], [240, 320]);
    assert.deepEqual(await alarmKeys(), ['1', '2']);
    assert.equal(await page.$eval('#alarm-list tr[data-key="1"] td:nth-child(2)', (e) => e.textContent), '<b>Wake</b> & "up"');
    assert.equal(await page.$eval('#alarm-list tr[data-key="1"] td:nth-child(2)', (e) => e.childElementCount), 0);
    assert.ok(await page.$('[data-indicator="nextAlarm"].on'), 'the next-alarm flag shows');
    assert.equal(await topBubble(), null);
  });

  await t.test('the alarm fires: its name shows as text, with Dismiss and Snooze, and it sounds', async () => {
    const from = serve.lines.length;
    await runUntil(async () => (await topBubble()) !== null, 'the alarm bubble');
    assert.deepEqual(await topBubble(), { id: '0x01000001', title: 'Ring' });
    assert.deepEqual(await softKeys(), ['Dismiss', 'Snooze']);
    await eventually(async () => (await soundShown()).startsWith('Playing \\Windows\\Harnova Tune .mp3'), 'the sound');
    // The phone and the top of the panel beside it.
    if (process.env.QV_SCREENSHOT) await page.screenshot({ path: process.env.QV_SCREENSHOT, clip: { x: 0, y: 0, width: 1120, height: 500 } });
    const body = await bubbleBody();
    assert.ok(body.text.includes('<b>Wake</b> & "up"'), 'the name as written: ' + body.text);
    assert.ok(body.text.includes('7:00 AM'), body.text);
    assert.ok(!body.elements.includes('script'));
    await expectPrinted(from, [/ bubble 0x01000001 "Ring" \[Dismiss Snooze\] /, / sound "\\Windows\\Harnova Tune \.mp3" /]);
    // The page was clicked (Pause), so the browser may sound too.
    await eventually(() => page.evaluate(() => qv.tone.playing()), 'the browser\'s tone');
  });

  await t.test('Snooze on the menu bar removes the bubble and stops the sound', async () => {
    const from = serve.lines.length;
    await tapScreen(200, 310);
    await eventually(async () => (await topBubble()) === null, 'the bubble to go');
    await eventually(async () => (await soundShown()) === 'Silent', 'the sound to stop');
    // The tap went through the action hook, which leaves the soft-key band alone.
    await expectPrinted(from, [/ is soft key area\. skip this action\./, / unbubble 0x01000001$/, / sound stop$/]);
    assert.equal(await page.evaluate(() => qv.tone.playing()), false);
  });

  await t.test('time runs to the snooze expiry and the bubble is back', async () => {
    const from = serve.lines.length;
    await runUntil(async () => (await topBubble()) !== null, 'the snoozed bubble');
    assert.deepEqual(await topBubble(), { id: '0x01000001', title: 'Ring' });
    assert.ok((await text('#clock-now')).startsWith('2026-01-05 07:01:00'));
    await expectPrinted(from, [/nSnoozeCount = 1/, / bubble 0x01000001 "Ring" \[Dismiss Snooze\] /, / sound "/]);
  });

  await t.test('a tap on the screen silences it', async () => {
    const from = serve.lines.length;
    await tapScreen(120, 160);
    await eventually(async () => (await soundShown()) === 'Silent', 'the sound to stop');
    await expectPrinted(from, [/OnNotifyUserAction\(0x01000001\)/, / sound stop$/]);
    assert.ok(!printed(from, /skip this action/));
  });

  await t.test('Dismiss deletes the one-time alarm from the settings list', async () => {
    await runUntil(async () => (await topBubble()) !== null, 'the bubble once more');
    const from = serve.lines.length;
    await tapScreen(40, 310);
    await eventually(async () => (await alarmKeys()).join() === '2', 'alarm 1 to leave the list');
    assert.equal(await topBubble(), null);
    await expectPrinted(from, [/ delete HKCU\\Software\\Harnova\\Clock\\Alarm\\1$/]);
  });

  await t.test('an incoming call pauses the second alarm and hanging up resumes it', async () => {
    await runUntil(async () => (await topBubble()) !== null, 'the second alarm');
    assert.ok((await bubbleBody()).text.includes('Coffee'));
    assert.deepEqual(await softKeys(), ['Dismiss', '']);
    await eventually(async () => (await soundShown()).startsWith('Playing'), 'the second alarm to sound');

    let from = serve.lines.length;
    await press(page, '[data-command="call incoming"]');
    await eventually(async () => (await soundShown()) === 'Silent', 'the sound to pause');
    assert.ok(await page.$('[data-indicator="call"].on'), 'the call shows in the caption bar');
    assert.ok(await topBubble(), 'the bubble stays');
    await expectPrinted(from, [/CAlarmSoundManager::Pause/, / sound stop$/]);

    from = serve.lines.length;
    await press(page, '[data-command="call end"]');
    await eventually(async () => (await soundShown()).startsWith('Playing'), 'the sound to resume');
    assert.equal(await page.$('[data-indicator="call"].on'), null);
    await expectPrinted(from, [/CAlarmSoundManager::Resume/, / sound "/]);
  });

  await t.test('the bubble\'s close box closes it without a soft key', async () => {
    const from = serve.lines.length;
    await tapScreen(230, 39);
    await eventually(async () => (await topBubble()) === null, 'the bubble to close');
    await expectPrinted(from, [/ 39 is title or bubble icon area\. skip this action\./, / unbubble 0x01000002$/]);
  });

  await t.test('a command the table rejects shows its error in the page', async () => {
    await page.type('#command-line', 'softkey 0x01000002 Later now');
    const [reply] = await Promise.all([page.waitForResponse((r) => r.url().endsWith('/command')), page.click('#command-form button')]);
    assert.equal(reply.status(), 400);
    await eventually(() => page.$('#command-answer.error'), 'the error in the page');
    // qvsim's own report, as it writes it to standard error.
    assert.match(await text('#command-answer'), /^page:\d+: usage: softkey /m);
    assert.ok(serve.errors.some((line) => /^page:\d+: usage: softkey /.test(line)), serve.errors.join('\n'));
  });

  assert.deepEqual(pageErrors, []);
});
