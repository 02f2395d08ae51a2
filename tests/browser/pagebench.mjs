// The served page's figures in headless chromium, printed, not asserted:
// how long a load takes to first draw the phone with 2,000 and 20,000 lines
// of history, how long a Dismiss takes to show with 100 bubbles stacked,
// and what the page's renderer holds (resident memory, JavaScript heap,
// DOM nodes). scripts/bench.sh runs it:
//   QVSIM=path/to/qvsim node pagebench.mjs
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launchBrowser } from './browser.mjs';
import { startServe } from './qvserve.mjs';

const qvsim = process.env.QVSIM;
if (!qvsim) {
  console.error('pagebench: QVSIM names the qvsim to measure');
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-pagebench-'));

function writeScript(name, lines) {
  const file = path.join(work, name);
  fs.writeFileSync(file, lines.join('\n') + '\n');
  return file;
}

// A phone ringing in real time whose history holds about `history` lines:
// an alarm rings at 7:00 (its sound runs on for most of a minute), after
// narration and the service's trace of time changes.
function historyScript(history) {
  const lines = ['time 2026-01-05 06:00', 'alarm 1 Hour=7 Minute=0 Snooze=0 Name=Bench', 'boot'];
  for (let i = 0; lines.length < history / 7; ++i) lines.push(i % 2 ? 'say history line ' + i : 'settime 2026-01-05 06:0' + (i % 10));
  lines.push('wait until 07:00:05');
  return writeScript('history' + history + '.qv', lines);
}

// 100 one-shot alarms ringing at 7:00: 100 bubbles stacked.
function bubblesScript(count) {
  const lines = ['time 2026-01-05 06:58'];
  for (let i = 1; i <= count; ++i) lines.push('alarm ' + i + ' Hour=7 Minute=0 Snooze=0 Name=Alarm' + i);
  lines.push('boot', 'wait until 07:00:30');
  return writeScript('bubbles' + count + '.qv', lines);
}

// The private resident memory of the browser's renderer processes, in MiB.
function rendererMiB(browserPid) {
  let kib = 0;
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const cmdline = fs.readFileSync('/proc/' + entry + '/cmdline', 'utf8');
      if (!cmdline.includes('--type=renderer')) continue;
      const status = fs.readFileSync('/proc/' + entry + '/status', 'utf8');
      const ppid = Number(/PPid:\s+(\d+)/.exec(status)[1]);
      if (!isDescendant(ppid, browserPid)) continue;
      kib += Number(/RssAnon:\s+(\d+)/.exec(status)[1]);
    } catch (e) { /* the process ended meanwhile */ }
  }
  return kib / 1024;
}

function isDescendant(pid, ancestor) {
  for (let hops = 0; pid > 1 && hops < 8; ++hops) {
    if (pid === ancestor) return true;
    const status = fs.readFileSync('/proc/' + pid + '/status', 'utf8');
    pid = Number(/PPid:\s+(\d+)/.exec(status)[1]);
  }
  return pid === ancestor;
}

async function memory(chromium, page) {
  const metrics = await page.metrics();
  return {
    privateMiB: rendererMiB(chromium.browser.process().pid),
    heapMiB: metrics.JSHeapUsedSize / (1024 * 1024),
    nodes: metrics.Nodes,
  };
}

const shownClock = () => {
  const clock = document.getElementById('caption-clock');
  return clock && clock.textContent !== '--:--';
};

// Milliseconds from the start of a load to the phone's first draw.
async function firstDraw(page, url) {
  const started = Date.now();
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(shownClock, { polling: 'raf', timeout: 180000 });
  return Date.now() - started;
}

async function measureHistory(chromium, history) {
  const serve = await startServe(qvsim, historyScript(history));
  try {
    const page = await chromium.browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    const draws = [];
    for (let i = 0; i < 3; ++i) draws.push(await firstDraw(page, serve.url));
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const held = await memory(chromium, page);
    await page.close();
    return { draw: Math.max(...draws), held, printed: serve.lines.length };
  } finally {
    await serve.stop();
  }
}

const topId = () => {
  const top = document.querySelector('.bubble[data-top="true"]');
  return top ? top.dataset.id : null;
};

async function measureDismiss(chromium, count) {
  const serve = await startServe(qvsim, bubblesScript(count));
  try {
    const page = await chromium.browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(serve.url);
    await page.waitForFunction((n) => qv.state() && qv.state().bubbles.length === n, { timeout: 180000 }, count);
    await page.click('#pace [data-rate="0"]');
    const times = [];
    for (let i = 0; i < 5; ++i) {
      const before = await page.evaluate(topId);
      const started = Date.now();
      await page.click('#key-soft1');
      await page.waitForFunction((id) => {
        const top = document.querySelector('.bubble[data-top="true"]');
        return top && top.dataset.id !== id;
      }, { polling: 'raf', timeout: 180000 }, before);
      times.push(Date.now() - started);
      // The key press that follows the soft key ends before the next one.
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
    }
    const held = await memory(chromium, page);
    await page.close();
    times.sort((a, b) => a - b);
    return { dismiss: times[Math.floor(times.length / 2)], held };
  } finally {
    await serve.stop();
  }
}

const chromium = await launchBrowser();
try {
  const heldText = (held) => held.privateMiB.toFixed(0) + ' MiB private resident, JS heap ' + held.heapMiB.toFixed(1) +
    ' MiB, ' + held.nodes + ' DOM nodes';
  for (const history of [2000, 20000]) {
    const { draw, held, printed } = await measureHistory(chromium, history);
    console.log('PAGE first draw with ' + printed + ' lines of history: ' + draw + ' ms, slowest of 3 loads (goal under 1000 ms: ' +
      (draw < 1000 ? 'met' : 'NOT met') + '); the page then holds ' + heldText(held));
  }
  const { dismiss, held } = await measureDismiss(chromium, 100);
  console.log('PAGE Dismiss with 100 bubbles stacked: ' + dismiss + ' ms to show, median of 5 (goal within 100 ms: ' +
    (dismiss <= 100 ? 'met' : 'NOT met') + '); the page then holds ' + heldText(held));
} finally {
  await chromium.close();
  fs.rmSync(work, { recursive: true, force: true });
}
