'use strict';
// Drives the recording stand-in with generated commands and checks, after
// every one, what must always hold.
const path = require('node:path');
const { generator } = require('./generate');

const addon = require(path.join(__dirname, '..', '..', 'recorder'));
const { platform } = addon;
const { MESSAGE } = require('../../support/refusal');
const MOUSE_EVENTS = { move: 1, click: 2, drag: 12, scroll: 1 };
const TYPES = ['move', 'click', 'drag', 'scroll', 'text', 'key', 'keydown', 'keyup', 'mousedown', 'mouseup', 'wheel', 'release', 'moveby'];
// How many events each of the later commands makes, at least and at most
// (a press or release elsewhere is moved there first; a wheel moves
// there unless it has no position; a step short of a unit posts nothing).
const EVENT_RANGE = { keydown: [1, 1], keyup: [1, 1], mousedown: [1, 2], mouseup: [1, 2], wheel: [1, 2], moveby: [0, 1] };

function check(condition, what, context) {
  if (!condition) {
    const error = new Error(`${what} (command ${context.index}, seed ${context.seed})`);
    error.context = { ...context, value: undefined, command: context.value && describe(context.value) };
    throw error;
  }
}

function checkPosted(type, posted, calls, bounds, info, context) {
  // Events made to be posted; CGEventCreate alone is the look at where the
  // pointer is, released unposted.
  const creates = calls.filter((call) => call.op.startsWith('CGEventCreate') && call.op !== 'CGEventCreate');
  const failed = creates.filter((call) => call.failed).length;
  const created = creates.length;
  check(posted.length === created - failed, 'every created event is posted once', context);
  if (type === 'text' || type === 'key') {
    check(posted.every((event) => event.kind === 'key'), 'keyboard commands post key events', context);
    if (type === 'text') check(posted.every((event) => event.text !== null && event.text.length <= 20 && event.flags === 0), 'text pieces carry no flags', context);
    if (type === 'key') check(posted.every((event) => event.text === null && event.flags !== null), 'keys carry flags', context);
    return;
  }
  if (type === 'release') return;
  if (EVENT_RANGE[type]) {
    const [least, most] = EVENT_RANGE[type];
    check(created >= least && created <= most, `a ${type} makes ${least} to ${most} events`, context);
    const kinds = { keydown: ['key'], keyup: ['key'], mousedown: ['mouse'], mouseup: ['mouse'], wheel: ['mouse', 'wheel'], moveby: ['mouse'] }[type];
    check(posted.every((event) => kinds.includes(event.kind)), `a ${type} posts ${kinds.join(' and ')} events`, context);
    if (type === 'wheel') check(posted.filter((event) => event.kind === 'wheel').length <= 1, 'one wheel event', context);
    return;
  }
  const expected = MOUSE_EVENTS[type] + (type === 'scroll' ? 1 : 0);
  check(created === expected, `a ${type} makes ${expected} events`, context);
  if (type === 'scroll') check(posted.filter((event) => event.kind === 'wheel').length <= 1, 'one wheel event', context);
  if (!info.plain) return;
  const [ox, oy, width, height] = bounds;
  for (const event of posted) {
    if (event.kind !== 'mouse') continue;
    const inside = event.x >= ox && event.x <= ox + Math.max(width - 1, 0) && event.y >= oy && event.y <= oy + Math.max(height - 1, 0);
    check(inside, 'plain positions land on the display', context);
  }
}

// The command as far as it can be shown without running its getters.
function describe(value) {
  try {
    return Object.fromEntries(Object.entries(Object.getOwnPropertyDescriptors(value)).map(([name, d]) => [name, 'value' in d ? String(d.value) : 'getter']));
  } catch (error) {
    return 'a proxy';
  }
}

function runFuzz({ seed, count, onProgress }) {
  const { command, platformState, chance } = generator(seed);
  const stats = { commands: 0, carried: 0, refused: 0, getterErrors: 0 };
  for (let index = 0; index < count; index += 1) {
    const { value, info } = command();
    const state = platformState();
    // Each command starts from nothing held: what an earlier one held would
    // change what this one posts (a held modifier's flags, a held button's drag).
    addon.enable(false);
    platform.reset();
    addon.enable(chance(0.97));
    platform.setTrusted(state.trusted);
    platform.setBounds(...state.bounds);
    platform.failCreates(state.failures);
    let outcome = 'carried';
    let caught;
    try {
      const result = chance(0.01) ? addon.event(value, 1) : addon.event(value);
      check(result === undefined, 'event returns undefined', { index, seed });
    } catch (error) {
      caught = error;
      outcome = info.thrown.length > 0 && error === info.thrown[0] ? 'getter' : 'refused';
    }
    const posted = platform.posted();
    const context = { index, seed, bounds: state.bounds, posted, value };
    check(platform.outstanding() === 0, 'nothing left unreleased', context);
    check(!platform.calls().some((call) => call.null), 'nothing null released', context);
    if (info.thrown.length > 0) {
      check(caught === info.thrown[0], 'the first getter exception reaches the caller', context);
    }
    if (outcome !== 'carried') {
      check(posted.length === 0, 'a refused command posts nothing', context);
      if (outcome === 'refused') check(caught instanceof Error && caught.message === MESSAGE, 'the one error', context);
      stats[outcome === 'getter' ? 'getterErrors' : 'refused'] += 1;
    } else {
      check(info.type === undefined || TYPES.includes(info.type), 'only known types are carried out', context);
      if (info.type !== undefined) checkPosted(info.type, posted, platform.calls(), state.bounds, info, context);
      stats.carried += 1;
    }
    stats.commands += 1;
    if (onProgress && index % 100000 === 99999) onProgress(stats);
  }
  return stats;
}

module.exports = { runFuzz };

if (require.main === module) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const at = args.indexOf(name);
    return at === -1 ? fallback : Number(args[at + 1]);
  };
  const seed = option('--seed', Math.floor(Math.random() * 2 ** 31));
  const count = option('--count', 1000000);
  console.log(`fuzz: ${count} commands, seed ${seed} (repeat with --seed ${seed})`);
  const started = Date.now();
  const stats = runFuzz({ seed, count, onProgress: (s) => console.log(`  ${s.commands} commands, rss ${(process.memoryUsage().rss / 2 ** 20).toFixed(0)} MiB`) });
  console.log(`fuzz: ${stats.commands} commands clean: ${stats.carried} carried out, ${stats.refused} refused, ${stats.getterErrors} getter exceptions passed on, in ${((Date.now() - started) / 1000).toFixed(1)} s; peak rss ${(process.resourceUsage().maxRSS / 1024).toFixed(0)} MiB`);
}
