'use strict';
// Loads the native module: a build from source if one was made in this
// package (development, or korvel-input-build), else the prebuilt binary for
// this platform. It never compiles: where nothing fits it fails at once and
// says why, and which command builds one.
const fs = require('node:fs');
const path = require('node:path');

const LOCAL = path.join(__dirname, 'native', 'build', 'Release', 'korvel_input.node');
const PLATFORM = `${process.platform}-${process.arch}`;

function failure(why) {
  return new Error(
    `korvel-input: ${why}. To build one from the sources in this package, run "npx korvel-input-build" ` +
      '(it needs a C++ compiler and Python 3) and load the module again.',
  );
}

function load() {
  if (fs.existsSync(LOCAL)) {
    try {
      return require(LOCAL);
    } catch (error) {
      throw failure(`the module built in ${path.dirname(LOCAL)} does not load on ${PLATFORM} (${error.message.split('\n')[0]})`);
    }
  }
  try {
    return require('node-gyp-build')(__dirname);
  } catch (error) {
    throw failure(
      /No native build was found/.test(error.message)
        ? `no prebuilt binary fits ${PLATFORM} (Node-API 8)`
        : `the prebuilt binary for ${PLATFORM} does not load (${error.message.split('\n')[0]})`,
    );
  }
}

const korvel = load();

// process.exit() and an uncaught exception end the process without the
// module's own cleanup, and a watchdog may be missing or may die with its
// host; Node still runs 'exit' listeners, so everything held is let go
// there. The main thread's only: a worker's end leaves the process's input
// alone.
if (require('node:worker_threads').isMainThread) {
  process.on('exit', () => korvel.enable(false));
}

module.exports = korvel;
