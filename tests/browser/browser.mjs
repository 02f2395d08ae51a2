// Launches Debian's chromium headless for a test, with a fresh profile and
// nothing that reaches the network on its own.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { eventually } from './qvserve.mjs';

export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
    // A bubble's sandboxed frame stays in the page's own process: out of it,
    // a busy machine can leave DevTools without the frame's context, and a
    // test that reads what the bubble shows waits for it for good.
    '--disable-features=IsolateSandboxedIframes'];
  // Chromium's own sandbox does not run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  args.push('about:blank');
  const browser = await puppeteer.launch({
    executablePath: process.env.QV_CHROMIUM || '/usr/bin/chromium',
    ignoreDefaultArgs: true,
    pipe: true,
    args,
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A new page of the browser on the served phone, once its first state has
// arrived; collects the page's own errors.
export async function openPhonePage(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewport({ width: 1200, height: 900 });
  await page.goto(url);
  await eventually(() => page.evaluate(() => qv.state() !== null), 'the first state');
  return { page, errors };
}

// Resolves once the page has handled the reply of everything it sent (its
// answer shown), not only once the reply has arrived: a test that reads the
// answer box after a click waits for this.
export async function settled(page) {
  await page.waitForFunction(() => qv.settled(), { polling: 20 });
}

// Clicks one of the page's controls as its own click() does, so that a
// panel whose layout moves as answers and state arrive cannot take the
// click away from it, then waits until the page has handled what it sent.
export async function press(page, selector) {
  await page.$eval(selector, (e) => e.click());
  await settled(page);
}
