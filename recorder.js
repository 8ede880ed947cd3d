'use strict';
// korvel-input/recorder: the module's own handlers linked against a stand-in
// of the Mac's platform services, which posts nothing and writes down every
// event a Mac would receive, whatever system this is. For the tests of an
// application: it needs no permission and no display. A build from source in
// this package comes first (development, or korvel-input-build), then the
// prebuilt file for this platform.
const fs = require('node:fs');
const path = require('node:path');

const LOCAL = path.join(__dirname, 'native', 'build', 'Release', 'korvel_input_recorder.node');
const PLATFORM = `${process.platform}-${process.arch}`;
const FOLDERS = process.platform === 'darwin' ? [PLATFORM, 'darwin-x64+arm64'] : [PLATFORM];

function load() {
  const candidates = [LOCAL, ...FOLDERS.map((folder) => path.join(__dirname, 'prebuilds', 'recorder', folder, 'korvel-input-recorder.node'))];
  const found = candidates.find((file) => fs.existsSync(file));
  if (found === undefined) {
    throw new Error(`korvel-input/recorder: no prebuilt recorder fits ${PLATFORM}. To build one from the sources in this package, run "npx korvel-input-build" (it needs a C++ compiler and Python 3).`);
  }
  return require(found);
}

module.exports = load();
