'use strict';
// Chromium on a Wayland compositor (--ozone-platform=wayland) or an X
// server (x11), showing one focused text area, read back over the DevTools
// protocol: what a browser does with the keys a text is typed with.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const WebSocket = require('ws');
const { until } = require('./desktop');

const BINARY = '/usr/bin/chromium';
// Not run to ask: Chromium spins without end under the sanitizer runtimes
// that the sanitizer run preloads into every process it starts.
const available = fs.existsSync(BINARY);

const PAGE = `<!doctype html><meta charset="utf-8"><body style="margin:0">
<textarea id="text" autofocus style="width:100vw;height:100vh"></textarea>
<script>window.codes = []; addEventListener('keydown', (e) => codes.push(e.code), true);</script>`;

// `focus()` is called until the text area has the keyboard (on X11 with no
// window manager, a click gives it). `page` is another page's HTML, whose
// element of id "text" takes the focus, or `url` a page served elsewhere;
// `flags` are more of Chromium's.
async function startChromium(swayEnv, { platform = 'wayland', focus = async () => {}, page: html = PAGE, url, flags = [] } = {}) {
  // Without the sanitizer runtimes preloaded for our own module's runs.
  const env = { ...swayEnv };
  for (const name of ['LD_PRELOAD', 'ASAN_OPTIONS', 'UBSAN_OPTIONS']) delete env[name];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-chromium-'));
  const child = spawn(BINARY, [
    `--ozone-platform=${platform}`, '--no-sandbox', '--no-first-run', '--no-default-browser-check', '--disable-gpu',
    '--disable-extensions', '--disable-background-networking', `--user-data-dir=${profile}`, '--remote-debugging-port=0',
    ...flags, url || `data:text/html;charset=utf-8,${encodeURIComponent(html)}`,
  ], { env, stdio: 'ignore' });
  const stop = async () => {
    child.kill();
    await until(() => child.exitCode !== null || child.signalCode !== null, 10000, 'Chromium to end').catch(() => child.kill('SIGKILL'));
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  };
  try {
    const portFile = path.join(profile, 'DevToolsActivePort');
    await until(() => fs.existsSync(portFile) && fs.readFileSync(portFile, 'utf8').includes('\n'), 30000, 'Chromium\'s DevTools port');
    const port = Number(fs.readFileSync(portFile, 'utf8').split('\n')[0]);
    let page;
    await until(async () => {
      const targets = await (await fetch(`http://127.0.0.1:${port}/json`, { signal: AbortSignal.timeout(5000) })).json();
      page = targets.find((target) => target.type === 'page');
      return page !== undefined;
    }, 30000, 'the page');
    const socket = new WebSocket(page.webSocketDebuggerUrl);
    await new Promise((resolve, reject) => {
      socket.once('open', resolve);
      socket.once('error', reject);
    });
    let next = 0;
    const waiting = new Map();
    socket.on('message', (data) => {
      const message = JSON.parse(data);
      if (waiting.has(message.id)) {
        waiting.get(message.id)(message);
        waiting.delete(message.id);
      }
    });
    // The value of `expression` in the page, evaluated as the person's own
    // gesture where `gesture` (a pointer lock asks one); a page that does
    // not answer within 10 s fails the wait instead of holding it.
    const evaluate = (expression, { gesture = false } = {}) => new Promise((resolve, reject) => {
      const id = (next += 1);
      const timer = setTimeout(() => {
        waiting.delete(id);
        reject(new Error(`Chromium did not answer ${expression}`));
      }, 10000);
      waiting.set(id, (message) => {
        clearTimeout(timer);
        if (message.error) reject(new Error(message.error.message));
        else resolve(message.result.result.value);
      });
      socket.send(JSON.stringify({ id, method: 'Runtime.evaluate', params: { expression, returnByValue: true, userGesture: gesture } }));
    });
    // On X11 with no window manager the window has the keyboard only once
    // clicked (document.hasFocus()); on Wayland the compositor gives it,
    // and Chromium reports no focus of the window there.
    const focused = platform === 'x11' ? "document.hasFocus() && document.activeElement.id" : 'document.activeElement.id';
    await until(async () => {
      if ((await evaluate(`document.getElementById('text').focus(), ${focused}`)) === 'text') return true;
      await focus();
      return false;
    }, 30000, 'the text area to be focused');
    return {
      evaluate,
      async stop() {
        socket.close();
        await stop();
      },
    };
  } catch (error) {
    await stop();
    throw error;
  }
}

module.exports = { available, startChromium };
