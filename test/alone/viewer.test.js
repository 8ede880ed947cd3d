'use strict';
// A person at a browser viewer drives a host, as a remote-control
// application is used: a Chromium page using korvel-input/viewer on one X
// display, driven by xdotool at a person's pace; the README's host loop on
// a second display, its apps (a Chromium page, xterm running cat, a GTK 3
// text view) reporting what they received. What each app got is compared
// with what the person did; the delay from the viewer's event to the host
// app's is printed.
const test = require('node:test');
const { describe, before, after } = test;
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { spawn } = require('node:child_process');
const readline = require('node:readline');
const { available, sleep, until, startServer } = require('../../support/desktop');
const { available: chromiumAvailable, startChromium } = require('../../support/chromium');
const { available: xtermAvailable, startXterm } = require('../../support/xterm');
const { available: gtkAvailable, startGtk } = require('../../support/gtk');
const { available: swayAvailable, startSway } = require('../../support/sway');

const ROOT = path.join(__dirname, '..', '..');
const skip = !available ? 'Xvfb and cc are needed' : !chromiumAvailable ? 'Chromium is needed' : false;
// A person's pace: each action, then this long before the next.
const PACE_MS = 150;
// The host's screen, and where the viewer shows it: a 900 x 500 box at
// (50, 50) of the viewer's screen, the 800 x 600 picture contained in it
// (666.67 x 500, bars of 116.67 each side).
const HOST = { width: 800, height: 600 };
const BOX = { left: 50, top: 50, width: 900, height: 500 };
const SHOWN = { left: BOX.left + (900 - 2000 / 3) / 2, top: BOX.top, width: 2000 / 3, height: 500 };

// The point of the viewer's screen over the host's pixel (x, y).
const over = (x, y) => [SHOWN.left + ((x + 0.5) * SHOWN.width) / HOST.width, SHOWN.top + ((y + 0.5) * SHOWN.height) / HOST.height].map(Math.floor);

const VIEWER_PAGE = `<!doctype html><meta charset="utf-8"><body style="margin:0;background:#333">
<canvas id="text" width="${HOST.width}" height="${HOST.height}" style="position:absolute;left:${BOX.left}px;top:${BOX.top}px;width:${BOX.width}px;height:${BOX.height}px;object-fit:contain;background:#000;outline:none"></canvas>
<script>${fs.readFileSync(path.join(ROOT, 'viewer.js'), 'utf8')}</script>
<script>
window.sent = [];
window.socket = null;
window.connect = (port) => {
  if (socket) socket.close();
  socket = new WebSocket('ws://127.0.0.1:' + port);
};
window.viewer = korvelViewer.attach(document.getElementById('text'), (command) => {
  sent.push({ command, t: Date.now() });
  if (socket && socket.readyState === 1) socket.send(JSON.stringify(command));
});
</script>`;

// The host's Chromium page: a text area over the top half, a scrolling pad
// under it; every key, button and wheel event written down as it comes.
const HOST_PAGE = `<!doctype html><meta charset="utf-8"><body style="margin:0">
<textarea id="text" style="position:absolute;left:0;top:0;width:800px;height:300px;margin:0;border:0;font:16px monospace"></textarea>
<div id="pad" style="position:absolute;left:0;top:300px;width:800px;height:300px;overflow:scroll;background:#ddd"><div style="width:100000px;height:100000px"></div></div>
<script>
window.log = [];
window.keys = [];
addEventListener('keydown', (e) => keys.push({ type: 'keydown', code: e.code, t: Date.now() }), true);
for (const type of ['keydown', 'keyup', 'mousedown', 'mouseup', 'wheel']) {
  addEventListener(type, (e) => log.push({ type, t: Date.now(), code: e.code, button: e.button, detail: e.detail, x: e.clientX, y: e.clientY,
    dx: e.deltaX, dy: e.deltaY, alt: e.altKey }), true);
}
addEventListener('contextmenu', (e) => e.preventDefault());
addEventListener('auxclick', (e) => e.preventDefault());
addEventListener('mouseup', (e) => { if (e.button === 3 || e.button === 4) e.preventDefault(); });
</script>`;

// The README's host loop, as written but for the port (0: any free one,
// printed) and the module's place.
function readmeHost() {
  const readme = fs.readFileSync(path.join(ROOT, 'README.md'), 'utf8');
  const block = /```js\n(\/\/ The host: [\s\S]*?)```/.exec(readme);
  assert.ok(block, 'the README has the host loop');
  assert.match(block[1], /port: 8080/);
  return block[1].replace("require('korvel-input')", `require(${JSON.stringify(ROOT)})`).replace('port: 8080', 'port: 0, host: \'127.0.0.1\'')
    + "\nserver.on('listening', () => console.log(`port ${server.address().port}`));\n";
}

let pageServer;
// Another window on the viewer's screen, to go to with Alt+Tab.
let other;
let elsewhere;
let viewerScreen;
let viewer;
const refusals = [];

// The hosts, each on a desktop of its own: an X server, and sway (the
// wlroots route) where it is installed. `start()` answers the desktop's
// environment and its stop; `page` how its Chromium shows a page there.
const HOSTS = [
  {
    name: 'X11', backend: 'x11', platform: 'x11', skip: false,
    async start() {
      const screen = await startServer(HOST);
      return { env: screen.env, stop: () => screen.stop(), focusOn: (search) => screen.run('xdotool', ['search', ...search, 'windowfocus']) };
    },
    flags: ['--kiosk', '--window-position=0,0', `--window-size=${HOST.width},${HOST.height}`],
  },
  {
    name: 'sway', backend: 'wlroots', platform: 'wayland', skip: !swayAvailable && 'sway is needed',
    async start() {
      const sway = await startSway({ outputs: [[HOST.width, HOST.height]] });
      return { env: sway.env, stop: () => sway.stop(), focusOn: () => {} };
    },
    flags: ['--kiosk'],
  },
];

// The README's host loop on `desktop`, connected to the viewer.
async function startHost(side, desktop) {
  const child = spawn(process.execPath, ['-e', readmeHost()], {
    env: { ...desktop.env, KORVEL_INPUT_BACKEND: side.backend }, cwd: ROOT, stdio: ['ignore', 'pipe', 'pipe'],
  });
  readline.createInterface({ input: child.stderr }).on('line', (line) => refusals.push(line));
  const lines = [];
  readline.createInterface({ input: child.stdout }).on('line', (line) => lines.push(line));
  await until(() => lines.some((line) => line.startsWith('port ')) || child.exitCode !== null, 10000, 'the host to listen');
  if (child.exitCode !== null) throw new Error(`the host did not start: ${refusals.join('\n')}`);
  const port = Number(lines.find((line) => line.startsWith('port ')).split(' ')[1]);
  await viewer.evaluate(`connect(${port}), true`);
  await until(() => viewer.evaluate('socket.readyState === 1'), 10000, 'the viewer to connect');
  return child;
}

// The person, at the viewer: one xdotool action, then silence.
async function person(...args) {
  viewerScreen.run('xdotool', args);
  await sleep(PACE_MS);
}
const at = (x, y) => person('mousemove', ...over(x, y).map(String));

test.before(async () => {
  if (skip) return;
  viewerScreen = await startServer({ width: 1000, height: 700 });
  // The viewer page from a server of its own, as a viewer is: a page of
  // no origin may not open a socket to this machine.
  pageServer = http.createServer((request, response) => {
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    response.end(VIEWER_PAGE);
  });
  await new Promise((resolve) => pageServer.listen(0, '127.0.0.1', resolve));
  const clickViewer = async () => viewerScreen.run('xdotool', ['mousemove', ...over(400, 20).map(String), 'click', '1']);
  viewer = await startChromium(viewerScreen.env, { platform: 'x11', url: `http://127.0.0.1:${pageServer.address().port}/`, flags: ['--kiosk', '--window-position=0,0', '--window-size=1000,700'], focus: clickViewer });
  await until(() => viewer.evaluate('document.hasFocus()'), 10000, 'the viewer to have the keys');
  other = spawn('xterm', ['-geometry', '20x2+0+650'], { env: viewerScreen.env, stdio: 'ignore' });
  await until(() => {
    try {
      elsewhere = viewerScreen.run('xdotool', ['search', '--pid', String(other.pid)]).trim().split('\n')[0];
      return elsewhere !== '';
    } catch {
      return false;
    }
  }, 10000, 'the other window');
});

test.after(async () => {
  if (other) other.kill();
  if (viewer) await viewer.stop();
  if (pageServer) pageServer.close();
  if (viewerScreen) await viewerScreen.stop();
});

// Delays from the viewer's keydown to the host app's, matched in order by code.
function keyDelays(sent, got) {
  const delays = [];
  const seen = got.filter((e) => e.type === 'keydown');
  let from = 0;
  for (const { command, t } of sent.filter((s) => s.command.type === 'keydown')) {
    const index = seen.findIndex((e, i) => i >= from && e.code === command.code);
    if (index < 0) continue;
    delays.push(seen[index].t - t);
    from = index + 1;
  }
  return delays.sort((a, b) => a - b);
}

for (const side of HOSTS) {
  describe(`the host on ${side.name}`, () => {
    const sideSkip = skip || side.skip;
    let desktop;
    let host;
    before(async () => {
      if (sideSkip) return;
      refusals.length = 0;
      desktop = await side.start();
      host = await startHost(side, desktop);
    });
    after(async () => {
      if (host) host.kill();
      if (desktop) await desktop.stop();
    });

    test('a person at the viewer types, selects, clicks, drags, scrolls and presses every button into a Chromium page of the host', { skip: sideSkip }, async () => {
      const page = await startChromium(desktop.env, { platform: side.platform, page: HOST_PAGE, flags: side.flags,
        focus: async () => { await at(100, 100); await person('click', '1'); } });
      try {
        const value = () => page.evaluate('document.getElementById("text").value');
        const selection = () => page.evaluate('[document.getElementById("text").selectionStart, document.getElementById("text").selectionEnd]');
        // The person clicks into the text and types a first key, there
        // once the host's desktop has given the page the keyboard.
        await at(100, 100);
        await person('click', '1');
        await until(async () => {
          await person('type', 'z');
          return (await value()).includes('z');
        }, 10000, 'the page to have the keys');
        await page.evaluate('document.getElementById("text").value = "", log.length = 0, keys.length = 0');
        await viewer.evaluate('sent.length = 0');

        // Typing with Shift, Backspace, Shift+arrows selecting, Ctrl+A.
        await person('type', '--delay', '120', 'Hello World');
        await until(async () => (await value()) === 'Hello World', 5000, 'the typed text').catch(async (error) => {
          throw new Error(`${error.message}: the host has ${JSON.stringify(await value())}, refused ${refusals}, keys ${JSON.stringify((await page.evaluate("keys")).map((k) => k.code))}`);
        });
        for (let i = 0; i < 5; i += 1) await person('key', 'BackSpace');
        await person('type', '--delay', '120', 'there');
        await until(async () => (await value()) === 'Hello there', 5000, 'Backspace and more text');
        await person('key', 'shift+Left');
        await person('key', 'shift+Left');
        assert.deepEqual(await selection(), [9, 11], 'Shift+Left twice selects the last two');
        await person('key', 'ctrl+a');
        assert.deepEqual(await selection(), [0, 11], 'Ctrl+A selects all');
        await person('key', 'End');
        // A held key: repeated by the host's own server, let go once.
        await person('keydown', 'x');
        await sleep(1000);
        await person('keyup', 'x');
        await sleep(300);
        const held = (await value()).slice(11);
        assert.match(held, /^x{5,}$/, `a held x: ${JSON.stringify(held)}`);
        const log = () => page.evaluate('log');
        assert.equal((await log()).filter((e) => e.type === 'keyup' && e.code === 'KeyX').length, 1, 'one release');

        // Double and triple clicks in the text.
        await page.evaluate('log.length = 0');
        await at(40, 8);
        await person('click', '--repeat', '3', '--delay', '80', '1');
        const details = (await log()).filter((e) => e.type === 'mousedown').map((e) => e.detail);
        assert.deepEqual(details, [1, 2, 3]);

        // A drag on the pad, at a person's pace.
        await page.evaluate('log.length = 0');
        await at(100, 400);
        await person('mousedown', '1');
        for (const [x, y] of [[150, 410], [220, 430], [300, 450]]) await at(x, y);
        await person('mouseup', '1');
        const drag = (await log()).filter((e) => e.type === 'mousedown' || e.type === 'mouseup').map((e) => [e.type, e.button, e.x, e.y]);
        assert.equal(drag.length, 2, JSON.stringify(drag));
        assert.deepEqual(drag.map(([type, button]) => [type, button]), [['mousedown', 0], ['mouseup', 0]]);
        for (const [[, , x, y], [ex, ey]] of [[drag[0], [100, 400]], [drag[1], [300, 450]]]) {
          assert.ok(Math.abs(x - ex) <= 1 && Math.abs(y - ey) <= 1, `at ${x}, ${y}, meant ${ex}, ${ey}`);
        }

        // The wheel, three notches each way on both axes: exactly three reach the host.
        await page.evaluate('log.length = 0');
        await at(400, 450);
        for (const button of ['5', '4', '7', '6']) {
          for (let i = 0; i < 3; i += 1) await person('click', button);
        }
        await sleep(300);
        const wheels = (await log()).filter((e) => e.type === 'wheel');
        const notches = (pick) => wheels.filter(pick).length;
        assert.deepEqual([notches((e) => e.dy > 0), notches((e) => e.dy < 0), notches((e) => e.dx > 0), notches((e) => e.dx < 0)], [3, 3, 3, 3],
          JSON.stringify(wheels.map((e) => [e.dx, e.dy])));

        // Middle, right, back and forward.
        await page.evaluate('log.length = 0');
        for (const button of ['2', '3', '8', '9']) await person('click', button);
        const pressed = (await log()).filter((e) => e.type === 'mousedown').map((e) => e.button);
        assert.deepEqual(pressed, [1, 2, 3, 4]);

        // A pointer-locked drag with presses: the viewer has no position, the
        // host's pointer moves by the steps and the button goes up where they
        // took it.
        await page.evaluate('log.length = 0');
        await at(200, 200);
        await viewer.evaluate('document.getElementById("text").requestPointerLock(), true', { gesture: true });
        await until(() => viewer.evaluate('document.pointerLockElement !== null'), 5000, 'the pointer lock');
        await person('mousedown', '1');
        for (let i = 0; i < 3; i += 1) await person('mousemove_relative', '--', '20', '10');
        await person('mouseup', '1');
        await viewer.evaluate('document.exitPointerLock(), true');
        const locked = (await log()).filter((e) => e.type === 'mousedown' || e.type === 'mouseup');
        assert.deepEqual(locked.map((e) => [e.type, e.button]), [['mousedown', 0], ['mouseup', 0]]);
        const [pressedAt, letGoAt] = locked;
        assert.deepEqual([letGoAt.x - pressedAt.x, letGoAt.y - pressedAt.y], [60, 30], 'moved by the steps while held');
        assert.ok((await viewer.evaluate('sent')).some((s) => s.command.type === 'moveby'), 'sent as steps');

        // Alt held, then Alt+Tab away to another window (the viewer's loses the
        // keys) and Alt let go there: the host's Alt is up; back, and a click
        // is no Alt-click.
        await page.evaluate('log.length = 0');
        await at(100, 100);
        const viewerWindow = /WINDOW=(\d+)/.exec(viewerScreen.run('xdotool', ['getmouselocation', '--shell']))[1];
        await person('keydown', 'alt');
        await person('key', 'Tab');
        viewerScreen.run('xdotool', ['windowfocus', '--sync', elsewhere]);
        await until(() => viewer.evaluate('!document.hasFocus()'), 5000, 'the viewer to lose the keys');
        await person('keyup', 'alt');
        viewerScreen.run('xdotool', ['windowfocus', '--sync', viewerWindow]);
        await until(() => viewer.evaluate('document.hasFocus()'), 5000, 'the viewer to have the keys again');
        await person('click', '1');
        const alt = (await log()).filter((e) => e.code === 'AltLeft' || e.code === 'Tab').map((e) => `${e.code} ${e.type}`);
        assert.deepEqual(alt, ['AltLeft keydown', 'Tab keydown', 'Tab keyup', 'AltLeft keyup']);
        assert.equal((await log()).filter((e) => e.type === 'mousedown').every((e) => !e.alt), true, 'the click after is no Alt-click');

        // A paste with emoji.
        await page.evaluate('document.getElementById("text").value = ""');
        await viewer.evaluate(`(() => { const data = new DataTransfer(); data.setData('text/plain', 'pasted 😀 ok');
          document.getElementById('text').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, cancelable: true })); return true; })()`);
        await until(async () => (await value()) === 'pasted 😀 ok', 5000, 'the pasted text');

        const delays = keyDelays(await viewer.evaluate('sent'), await page.evaluate('keys'));
        assert.ok(delays.length >= 20, `${delays.length} keys matched`);
        console.log(`${side.name}: viewer keydown to host app keydown: median ${delays[Math.floor(delays.length / 2)]} ms, p95 ${delays[Math.floor(delays.length * 0.95)]} ms over ${delays.length} keys`);
        assert.deepEqual(refusals, [], 'every command the viewer sent was carried out');
      } finally {
        await page.stop();
      }
    });

    // With no window manager a click gives no window the keys: what a
    // window manager would do for the person's click is done on the host.
    const clickAt = (x, y, search) => async () => {
      await at(x, y);
      await person('click', '1');
      try {
        desktop.focusOn(search);
      } catch {
        // Not mapped yet: asked again.
      }
    };

    test('a person at the viewer types into xterm running cat', { skip: sideSkip || (side.name !== 'X11' ? 'xterm is an X client' : !xtermAvailable && 'xterm is needed') }, async () => {
      const xterm = await startXterm(desktop.env, {
        focus: async () => {
          await clickAt(200, 200, ['--class', 'xterm'])();
          await person('type', '--delay', '100', 'go');
          await person('key', 'Return');
        },
    });
    try {
      const start = xterm.typed().length;
      await person('type', '--delay', '120', 'Hello, World! 123');
      await person('key', 'Return');
      await person('type', '--delay', '120', 'abcd');
      await person('key', 'BackSpace');
      await person('key', 'Return');
      await until(() => xterm.typed().slice(start) === 'Hello, World! 123\nabc\n', 5000, 'xterm\'s lines').catch(() => {
        throw new Error(`xterm got ${JSON.stringify(xterm.typed().slice(start))}`);
      });
    } finally {
      await xterm.stop();
    }
    assert.deepEqual(refusals, [], 'every command the viewer sent was carried out');
    });

    test('a person at the viewer types into a GTK 3 text view', { skip: sideSkip || (!gtkAvailable && 'python3-gi with GTK 3 is needed') }, async () => {
      const gtk = await startGtk(desktop.env, { backend: side.platform, focus: clickAt(300, 300, ['--name', 'korvel-gtk']) });
      try {
        await gtk.setText('');
        await person('type', '--delay', '120', 'Hello GTK');
        await until(async () => (await gtk.text()) === 'Hello GTK', 5000, 'the GTK text');
        await person('key', 'ctrl+a');
        await person('type', '--delay', '120', 'new');
        await person('key', 'shift+Left');
        await person('key', 'shift+Left');
        await person('type', 'W');
        await until(async () => (await gtk.text()) === 'nW', 5000, 'Ctrl+A and Shift+arrows replaced').catch(async () => {
          throw new Error(`GTK has ${JSON.stringify(await gtk.text())}`);
        });
      } finally {
        await gtk.stop();
      }
      assert.deepEqual(refusals, [], 'every command the viewer sent was carried out');
    });
  });
}
