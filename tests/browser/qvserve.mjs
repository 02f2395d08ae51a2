// Starts `qvsim --serve 127.0.0.1:0 [OPTION]... [SCRIPT]` for a test (no
// SCRIPT when script is null), reads the address and the run's token from
// its first line and keeps every line it prints after that, so a test can
// check the handset's own output beside the page.
// url is the address as printed (the page loaded from it keeps the token);
// auth is the header a test's own requests carry it in.
import { spawn } from 'node:child_process';
import readline from 'node:readline';

export async function startServe(qvsim, script, options = []) {
  const args = ['--serve', '127.0.0.1:0', ...options];
  if (script !== null) args.push(script);
  const child = spawn(qvsim, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  const errors = [];
  readline.createInterface({ input: child.stderr }).on('line', (line) => errors.push(line));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  // However the test process ends, even before its own clean-up has run
  // (node leaves when nothing is left to wait for), its phone ends with it.
  const endWithTheTest = () => child.kill('SIGTERM');
  process.on('exit', endWithTheTest);
  exited.then(() => process.off('exit', endWithTheTest));
  const { url, token } = await new Promise((resolve, reject) => {
    const reader = readline.createInterface({ input: child.stdout });
    let first = true;
    reader.on('line', (line) => {
      if (first) {
        first = false;
        const match = /^serving (http:\/\/127\.0\.0\.1:\d+\/\?token=([0-9a-f]{48}))$/.exec(line);
        if (match) resolve({ url: match[1], token: match[2] });
        else reject(new Error('first line was ' + JSON.stringify(line)));
        return;
      }
      lines.push(line);
    });
    exited.then(({ code }) => reject(new Error('qvsim ended with ' + code + ': ' + errors.join('\n'))));
  });
  return {
    url,
    token,
    auth: { Authorization: 'Token ' + token },
    lines,
    errors,
    // The lines printed from index on (a test keeps its own mark).
    since(index) { return lines.slice(index); },
    async stop() {
      child.kill('SIGTERM');
      return exited;
    },
    exited,
  };
}

// Polls check() until it gives a truthy value or the time is up.
export async function eventually(check, what, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) throw new Error('timed out waiting for ' + what + (last instanceof Error ? ': ' + last.message : ''));
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
