'use strict';
// Prints the machine type of a Windows binary (a PE file's COFF header),
// and with an expected one ("x64" or "arm64") exits 1 on any other:
//   node scripts/pe-machine.js FILE [x64|arm64]
const fs = require('node:fs');

const MACHINES = { 0x8664: 'x64', 0xaa64: 'arm64', 0x14c: 'ia32' };

function machineOf(file) {
  const data = fs.readFileSync(file);
  if (data.readUInt16LE(0) !== 0x5a4d) throw new Error(`${file} is not a PE file (no MZ header)`);
  const header = data.readUInt32LE(0x3c);
  if (data.readUInt32LE(header) !== 0x4550) throw new Error(`${file} is not a PE file (no PE signature)`);
  const machine = data.readUInt16LE(header + 4);
  return MACHINES[machine] || `0x${machine.toString(16)}`;
}

if (require.main === module) {
  const [file, expected] = process.argv.slice(2);
  try {
    const machine = machineOf(file);
    console.log(`${file}: ${machine}`);
    if (expected && machine !== expected) {
      console.error(`pe-machine: ${file} is ${machine}, not ${expected}`);
      process.exit(1);
    }
  } catch (error) {
    console.error(`pe-machine: ${error.message}`);
    process.exit(1);
  }
}

module.exports = { machineOf };
