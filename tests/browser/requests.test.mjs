// Bad requests against a running qvsim --serve: each gets its 4xx and a
// message, and neither the server nor the phone stops. Then the page's own
// defences: a bubble's frame runs and loads nothing whatever its HTML holds,
// and a command word survives any text the page quotes into it.
//   QVSIM=path/to/qvsim node --test requests.test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser, openPhonePage, press } from './browser.mjs';
import { eventually, startServe } from './qvserve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const qvsim = process.env.QVSIM;
const json = { 'Content-Type': 'application/json' };

const badRequests = [
  // [what, method, path, headers, body, status, message]
  ['unknown path', 'GET', '/no/such/page', {}, null, 404, /no such page/],
  ['unknown file', 'GET', '/secret.txt', {}, null, 404, /no such page/],
  ['GET of a command', 'GET', '/command', {}, null, 405, /POST/],
  ['not JSON', 'POST', '/command', { 'Content-Type': 'text/plain' }, 'bubbles', 415, /JSON/],
  ['malformed JSON', 'POST', '/command', json, '{"command": "bubbles"', 400, /well-formed/],
  ['JSON but no object', 'POST', '/command', json, '["bubbles"]', 400, /object/],
  ['no command', 'POST', '/command', json, '{"line": "bubbles"}', 400, /command/],
  ['command not a text', 'POST', '/command', json, '{"command": 7}', 400, /command/],
  ['two lines', 'POST', '/command', json, '{"command": "bubbles\\nboot"}', 400, /one line/],
  ['unknown command', 'POST', '/command', json, '{"command": "fly away"}', 400, /unknown command "fly"/],
  ['bad argument', 'POST', '/command', json, '{"command": "tap 240 10"}', 400, /bad X/],
  ['unterminated quote', 'POST', '/command', json, '{"command": "alarm 9 \\"Name=x"}', 400, /unterminated quote/],
  ['a bubble that does not show', 'POST', '/command', json, '{"command": "softkey 0x01000009 Dismiss"}', 409, /0x01000009/],
  ['failed expect', 'POST', '/command', json, '{"command": "expect sunrise over the bay"}', 409, /expect failed/],
  ['oversized body', 'POST', '/command', json, JSON.stringify({ command: 'say ' + 'x'.repeat(70000) }), 413, /larger than/],
  ['another site', 'POST', '/command', { ...json, Origin: 'http://elsewhere.example' }, '{"command": "boot"}', 403, /not taken/],
  ['another name for this host', 'GET', '/state', { Host: 'rebound.example' }, null, 403, /own address/],
  ['another name, posting', 'POST', '/command', { ...json, Host: 'rebound.example', Origin: 'http://rebound.example' },
    '{"command": "boot"}', 403, /own address/],
  ['bad pace', 'POST', '/clock', json, '{"rate": -1}', 400, /rate/],
  ['pace as text', 'POST', '/clock', json, '{"rate": "fast"}', 400, /rate/],
  ['bad advance', 'POST', '/clock', json, '{"advance": "tomorrow"}', 400, /advance/],
  ['both at once', 'POST', '/clock', json, '{"rate": 1, "advance": "next"}', 400, /advance/],
  ['lines before no number', 'GET', '/lines?before=soon', {}, null, 400, /before must be a whole number/],
  ['a negative count of lines', 'GET', '/lines?count=-5', {}, null, 400, /count must be a whole number/],
  ['a tail of no number', 'GET', '/events?tail=all', {}, null, 400, /tail must be a whole number/],
];

// Plain HTTP, so that a test may send any header (fetch keeps Host to itself).
function request(serve, method, where, headers = {}, body = null) {
  return new Promise((resolve, reject) => {
    // A fresh connection each time, so that none a pool kept alive answers.
    const sent = http.request(new URL(where, serve.url), { method, headers, agent: false }, (response) => {
      let text = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { text += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, text, json: () => JSON.parse(text) }));
    });
    sent.on('error', reject);
    sent.end(body === null ? undefined : body);
  });
}

test('only requests with the run\'s token, under one of the server\'s own names, are taken', { timeout: 60000 }, async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-serve-files-'));
  fs.mkdirSync(path.join(dir, 'files'));
  const serve = await startServe(qvsim, path.join(here, 'morning.qv'));
  const withFiles = await startServe(qvsim, path.join(here, 'morning.qv'), ['--files', path.join(dir, 'files')]);
  t.after(async () => {
    await serve.stop();
    await withFiles.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });
  const port = new URL(serve.url).port;
  const wrong = 'Token ' + '0'.repeat(48);
  const cases = [
    // [what, method, path, headers, body, status]
    ['state without the token', 'GET', '/state', {}, null, 403],
    ['events without the token', 'GET', '/events', {}, null, 403],
    ['a command without the token', 'POST', '/command', json, '{"command": "boot"}', 403],
    ['a wrong token', 'GET', '/state', { Authorization: wrong }, null, 403],
    ['a wrong token as a cookie', 'GET', '/state', { Cookie: 'qvsim-token-' + port + '=' + '0'.repeat(48) }, null, 403],
    ['another run\'s token', 'GET', '/state', withFiles.auth, null, 403],
    ['the token in the query', 'GET', '/state?token=' + serve.token, {}, null, 200],
    ['the token in the header', 'GET', '/state', serve.auth, null, 200],
    ['the token as the cookie', 'GET', '/state', { Cookie: 'x=1; qvsim-token-' + port + '=' + serve.token }, null, 200],
    ['the page without the token', 'GET', '/', {}, null, 200],
    ['the page\'s script without the token', 'GET', '/phone.js', {}, null, 200],
    ['an IPv4-mapped name', 'GET', '/state', { ...serve.auth, Host: '[::ffff:127.0.0.1]:' + port }, null, 403],
    ['a name without the port', 'GET', '/state', { ...serve.auth, Host: '127.0.0.1' }, null, 403],
    ['a page elsewhere, with the token', 'POST', '/command', { ...json, ...serve.auth, Origin: 'http://rebound.example:' + port },
      '{"command": "boot"}', 403],
    ['a page elsewhere naming itself as Host', 'POST', '/command',
      { ...json, ...serve.auth, Host: 'rebound.example:' + port, Origin: 'http://rebound.example:' + port }, '{"command": "boot"}', 403],
    ['the page\'s own origin', 'POST', '/command', { ...json, ...serve.auth, Origin: 'http://localhost:' + port }, '{"command": "bubbles"}', 200],
  ];
  for (const [what, method, where, headers, body, status] of cases) {
    await t.test(what, async () => {
      const response = await request(serve, method, where, headers, body);
      assert.equal(response.status, status, response.text);
    });
  }

  await t.test('the page loaded with the token keeps it in a cookie no script reads', async () => {
    const response = await request(serve, 'GET', '/?token=' + serve.token);
    assert.equal(response.status, 200);
    const cookie = String(response.headers['set-cookie']);
    assert.match(cookie, new RegExp('^qvsim-token-' + port + '=' + serve.token + ';'));
    assert.match(cookie, /HttpOnly/);
    assert.match(cookie, /SameSite=Strict/);
  });

  const command = (server, line) => request(server, 'POST', '/command', { ...json, ...server.auth }, JSON.stringify({ command: line }));
  await t.test('without --files no command reaches a file of this computer', async () => {
    const target = path.join(dir, 'written.reg');
    const exported = await command(serve, 'reg export HKCU\\Software ' + target);
    assert.equal(exported.status, 400);
    assert.match(exported.json().error, /--files/);
    assert.equal(fs.existsSync(target), false);
    const imported = await command(serve, 'reg import /etc/passwd');
    assert.equal(imported.status, 400);
    assert.match(imported.json().error, /--files/);
  });

  await t.test('with --files DIR the commands reach files inside DIR only', async () => {
    const exported = await command(withFiles, 'reg export HKCU\\Software kept.reg');
    assert.equal(exported.status, 200, exported.text);
    assert.ok(fs.existsSync(path.join(dir, 'files', 'kept.reg')));
    assert.equal((await command(withFiles, 'reg import kept.reg')).status, 200);
    for (const name of ['../escaped.reg', path.join(dir, 'escaped.reg')]) {
      const refused = await command(withFiles, 'reg export HKCU\\Software ' + name);
      assert.equal(refused.status, 400, name);
      assert.match(refused.json().error, /\.\.|outside/);
    }
    assert.equal(fs.existsSync(path.join(dir, 'escaped.reg')), false);
  });
});

test('a long command stops when the page asks, and slow clients leave the page answered', { timeout: 90000 }, async (t) => {
  const serve = await startServe(qvsim, path.join(here, 'morning.qv'));
  t.after(() => serve.stop());
  const post = (where, body) => request(serve, 'POST', where, { ...json, ...serve.auth }, JSON.stringify(body));

  await t.test('wait 36500d answers "interrupted" when stopped, and the phone goes on', async () => {
    const before = (await request(serve, 'GET', '/state', serve.auth)).json().clock.local;
    const waiting = post('/command', { command: 'wait 36500d' });
    // The ask is taken between two slices of the wait, however late it comes.
    let answer = null;
    waiting.then((response) => { answer = response; });
    await eventually(async () => {
      assert.equal((await post('/interrupt', {})).status, 200);
      return answer;
    }, 'the wait to stop');
    assert.equal(answer.status, 409, answer.text);
    assert.match(answer.json().error, /interrupted: the clock stands at/);
    const after = (await request(serve, 'GET', '/state', serve.auth)).json().clock.local;
    // A stop taken before the first slice leaves the clock where it was.
    assert.ok(after >= before && after < '2100', before + ' then ' + after);
    // A stop asked while nothing ran stops nothing later.
    assert.equal((await post('/interrupt', {})).status, 200);
    const short = await post('/command', { command: 'wait 1h' });
    assert.equal(short.status, 200, short.text);
  });

  await t.test('the page is answered while many slow clients hold connections open', async () => {
    const port = Number(new URL(serve.url).port);
    let trickling = true;
    const sockets = [];
    for (let i = 0; i < 64; ++i) {
      const socket = net.connect(port, '127.0.0.1');
      socket.on('error', () => {});
      socket.write('GET /state HTTP/1.1\r\nHost: 127.0.0.1:' + port + '\r\n');
      sockets.push(socket);
    }
    // Each sends a header line now and then and never ends its request.
    const timer = setInterval(() => { for (const socket of sockets) socket.write('X-Slow: 1\r\n'); }, 1000);
    const stopTrickling = setTimeout(() => { trickling = false; clearInterval(timer); }, 20000);
    try {
      await new Promise((resolve) => setTimeout(resolve, 500));
      const state = await request(serve, 'GET', '/state', serve.auth);
      assert.equal(state.status, 200);
      const command = await post('/command', { command: 'bubbles' });
      assert.equal(command.status, 200);
      assert.ok(trickling, 'the page was answered only once the slow clients stopped');
    } finally {
      clearTimeout(stopTrickling);
      clearInterval(timer);
      for (const socket of sockets) socket.destroy();
    }
  });
});

test('qvsim --serve answers bad requests with a 4xx and goes on', { timeout: 60000 }, async (t) => {
  assert.ok(qvsim, 'QVSIM names the qvsim to test');
  const serve = await startServe(qvsim, path.join(here, 'morning.qv'));
  t.after(() => serve.stop());
  // Plain HTTP, so that a test may send any header (fetch keeps Host to itself).
  const ask = (method, where, headers = {}, body = null) => request(serve, method, where, { ...serve.auth, ...headers }, body);

  for (const [what, method, where, headers, body, status, message] of badRequests) {
    await t.test(what, async () => {
      const response = await ask(method, where, headers, body);
      assert.equal(response.status, status);
      assert.match(response.json().error, message);
    });
  }

  await t.test('the server and the phone still answer, and the page gets the run\'s lines', async () => {
    const pace = await ask('POST', '/clock', json, '{"rate": 0}');
    assert.equal(pace.status, 200);
    const response = await ask('POST', '/command', json, '{"command": "reg show HKCU\\\\Software\\\\Harnova\\\\Clock\\\\Alarm"}');
    assert.equal(response.status, 200);
    const reply = response.json();
    assert.equal(reply.ok, true);
    assert.ok(reply.lines.includes('  1\\'), reply.lines.join('\n'));
    const state = (await ask('GET', '/state')).json();
    assert.equal(state.clock.rate, 0);
    assert.deepEqual(state.alarms.map((a) => a.key), ['1', '2']);
    assert.ok(serve.lines.some((line) => line.includes('  2\\')), 'the answer is in the handset\'s output too');
  });

  await t.test('the clock runs at the pace asked for and stands still when paused', async () => {
    const clockNow = async () => (await ask('GET', '/state')).json().clock.local;
    const start = Date.parse((await clockNow()).replace(' ', 'T') + 'Z');
    assert.equal((await ask('POST', '/clock', json, '{"rate": 3600}')).status, 200);
    await eventually(async () => Date.parse((await clockNow()).replace(' ', 'T') + 'Z') - start > 10 * 60000,
      'ten handset minutes at 3600x');
    assert.equal((await ask('POST', '/clock', json, '{"rate": 0}')).status, 200);
    const paused = await clockNow();
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await clockNow(), paused);
  });

  await t.test('qvsim ends cleanly when asked to', async () => {
    const { code } = await serve.stop();
    assert.equal(code, 0);
  });
});

test('the page shows any bubble HTML inertly and quotes any text into a command', { timeout: 60000 }, async (t) => {
  const serve = await startServe(qvsim, path.join(here, 'morning.qv'));
  const chromium = await launchBrowser();
  t.after(async () => {
    await chromium.close();
    await serve.stop();
  });
  const { page } = await openPhonePage(chromium.browser, serve.url);
  // Every request that reached a server (a request the browser blocks
  // itself still shows as a request, but gets no response).
  const fetched = [];
  page.on('response', (response) => fetched.push(response.url()));
  const blocked = [];
  page.on('requestfailed', (request) => blocked.push(request.url() + ' ' + (request.failure() || {}).errorText));

  await t.test('a bubble frame runs no script and fetches nothing', async () => {
    const hostile = [
      '<script>top.document.title = "ran"; parent.postMessage("ran", "*");</script>',
      '<img src="/trip-img" onerror="top.document.title = \'ran\'">',
      '<link rel="stylesheet" href="/trip-css">',
      '<iframe src="/trip-frame"></iframe>',
      '<meta http-equiv="refresh" content="0; url=/trip-refresh">',
      '<form action="/trip-form"><input autofocus onfocus="top.document.title = \'ran\'"></form>',
      '<p style="background: url(/trip-style)">still <b>shown</b></p>',
    ].join('');
    const title = await page.title();
    await page.evaluate((html) => {
      window.addEventListener('message', () => { document.title = 'ran'; });
      const frame = qv.bubbleFrame(html);
      frame.id = 'hostile';
      document.body.append(frame);
    }, hostile);
    const frame = await (await page.$('#hostile')).contentFrame();
    await eventually(() => frame.evaluate(() => document.body && document.body.innerText.includes('still shown')), 'the frame to render');
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.equal(await page.title(), title);
    assert.deepEqual(fetched.filter((url) => url.includes('/trip-')), [], 'blocked: ' + blocked.join(', '));
    assert.equal(page.url(), serve.url);
    assert.equal(await frame.evaluate(() => document.querySelectorAll('b').length), 1);
  });

  await t.test('the settings editors write an alarm and a memorial day the way the Clock does', async () => {
    const command = (line) => fetch(new URL('/command', serve.url), { method: 'POST', headers: { ...json, ...serve.auth }, body: JSON.stringify({ command: line }) })
      .then((r) => r.json());
    const changed = async (root) => (await command('reg show "HKCU\\Software\\Harnova\\Clock\\' + root + '"')).lines
      .find((line) => line.startsWith('  Changed = '));
    const alarmsChanged = await changed('Alarm');

    await page.click('#alarm-add');
    const alarm = await page.$('#alarm-form');
    await alarm.$eval('[name="Name"]', (e) => { e.value = ''; });
    await alarm.$eval('[name="Name"]', (e) => e.focus());
    await page.keyboard.type('Gym "early" \\ #1');
    await alarm.$eval('[name="Hour"]', (e) => { e.value = '6'; });
    await alarm.$eval('[name="Minute"]', (e) => { e.value = '45'; });
    await alarm.$eval('[name="Repeat"]', (e) => { e.checked = true; });
    await page.$$eval('#alarm-weekdays input', (boxes) => { boxes[1].checked = true; boxes[3].checked = true; });
    await alarm.$eval('[name="Snooze"]', (e) => { e.value = '3'; });
    await Promise.all([page.waitForResponse((r) => r.url().endsWith('/command')), alarm.$eval('button', (b) => b.click())]);
    await eventually(async () => (await page.$$eval('#alarm-list tbody tr', (rows) => rows.map((r) => r.dataset.key))).join() === '1,2,3',
      'the new alarm in the list');
    assert.equal(await page.$eval('#alarm-list tr[data-key="3"] td:nth-child(4)', (e) => e.textContent), 'Mon Wed');
    const shown = (await command('reg show "HKCU\\Software\\Harnova\\Clock\\Alarm\\3"')).lines;
    for (const line of ['  Name = sz "Gym "early" \\ #1"', '  Repeat = dword 1', '  RepeatMask = dword 10', '  Hour = dword 6',
      '  Minute = dword 45', '  Snooze = dword 3', '  Use = dword 1'])
      assert.ok(shown.includes(line), line + ' in\n' + shown.join('\n'));
    // One write of the Clock: "Changed" went up by one.
    assert.equal(Number((await changed('Alarm')).split(' ').pop()), Number(alarmsChanged.split(' ').pop()) + 1);

    await page.click('#mday-add');
    const mday = await page.$('#mday-form');
    await mday.$eval('[name="Name"]', (e) => { e.value = 'Anniversary'; });
    await mday.$eval('[name="Notify"]', (e) => { e.value = '2'; });
    await Promise.all([page.waitForResponse((r) => r.url().endsWith('/command')), mday.$eval('button', (b) => b.click())]);
    await eventually(async () => (await page.$$eval('#mday-list tbody tr', (rows) => rows.length)) === 1, 'the memorial day in the list');
    assert.equal(await page.$eval('#mday-list tr[data-key="1"] td:nth-child(5)', (e) => e.textContent), '3 days before');
    assert.equal(await changed('Memorial Day'), '  Changed = dword 1');

    // Delete asks first: one click only asks, the second deletes.
    await press(page, '#mday-list tr[data-key="1"] [data-delete]');
    assert.match(await page.$eval('#mday-list tr[data-key="1"] [data-delete]', (e) => e.textContent), /Delete\? Click again/);
    assert.equal(await page.$$eval('#mday-list tbody tr', (rows) => rows.length), 1, 'nothing deleted by the first click');
    await press(page, '#mday-list tr[data-key="1"] [data-delete]');
    await eventually(async () => (await page.$$eval('#mday-list tbody tr', (rows) => rows.length)) === 0, 'the memorial day to go');
    assert.equal(await changed('Memorial Day'), '  Changed = dword 2');
  });

  await t.test('texts with quotes, backslashes, blanks and # reach the registry as written', async () => {
    const texts = ['plain', 'two words', 'say "hi"', 'a\\b', 'ends\\', '\\', '\\"', '#hash', '', 'x "" y'];
    for (const [i, value] of texts.entries()) {
      const command = await page.evaluate((v, n) => 'reg set HKCU\\Quoting v' + n + ' sz ' + qv.word(v), value, i);
      assert.equal(await page.evaluate((c) => qv.run(c), command), true, command);
    }
    const response = await fetch(new URL('/command', serve.url), {
      method: 'POST', headers: { ...json, ...serve.auth }, body: JSON.stringify({ command: 'reg show HKCU\\Quoting' }),
    });
    const { lines } = await response.json();
    assert.deepEqual(lines, texts.map((v, i) => '  v' + i + ' = sz "' + v + '"'));
  });
});
