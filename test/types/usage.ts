// Right and wrong uses of the typings; the wrong ones must not compile.
import * as korvel from '../..';
import type { InputCommand, RefusalInfo } from '../..';
import * as recorder from '../../recorder';
import type { RecordedEvent } from '../../recorder';

const trusted: boolean = korvel.prepare();
korvel.enable(trusted);
korvel.event({ type: 'move', x: 0.5, y: 0.5 });
korvel.event({ type: 'click', x: 0, y: 1, button: 'right' });
korvel.event({ type: 'drag', x: 0, y: 0, x2: 1, y2: 1 });
const listed: korvel.DisplayInfo[] = korvel.displays();
korvel.event({ type: 'move', x: 1, y: 1, display: listed[0].id });
korvel.event({ type: 'click', x: 0.5, y: 0.5, display: 'all' });
recorder.platform.setDisplays([{ id: 2, x: -800, y: 0, width: 800, height: 600, scale: 1, main: true }]);
korvel.event({ type: 'scroll', x: 0.5, y: 0.5, dy: -3 });
korvel.event({ type: 'scroll', x: 0.5, y: 0.5 });
korvel.event({ type: 'text', text: 'Olá 😀' });
korvel.event({ type: 'key', key: 'pagedown', modifiers: ['ctrl', 'meta'] });
korvel.event({ type: 'keydown', code: 'ShiftLeft' });
korvel.event({ type: 'keyup', code: 'F24' });
korvel.event({ type: 'mousedown', x: 0.5, y: 0.5, button: 'middle' });
korvel.event({ type: 'mouseup', x: 0.5, y: 0.5 });
korvel.event({ type: 'wheel', x: 0.5, y: 0.5, dx: 3, unit: 'pixel' });
korvel.event({ type: 'moveby', dx: 0.4, dy: -12 });
const why: RefusalInfo | null = korvel.lastRefusal();
if (why !== null && why.reason === 'out of bounds') console.log(why.property);
korvel.event({ type: 'release' });
const commands: InputCommand[] = [{ type: 'key', key: 'a' }, { type: 'keydown', code: 'Numpad7' }];
commands.forEach((command) => korvel.event(command));

recorder.platform.reset();
recorder.platform.setBounds(0, 0, 1920, 1080);
recorder.platform.setClock(1000);
recorder.platform.setKeyboardType('ISO');
recorder.platform.postText('twenty-one units long');
recorder.enable(true);
recorder.event({ type: 'mousedown', x: 0.5, y: 0.5 });
const seen: RecordedEvent[] = recorder.platform.posted();
const firstKind: 'mouse' | 'wheel' | 'key' = seen[0].kind;
void firstKind;
// @ts-expect-error the recorder's bounds take four numbers
recorder.platform.setBounds(0, 0);

// @ts-expect-error a typo in type
korvel.event({ type: 'mvoe', x: 0.5, y: 0.5 });
// @ts-expect-error x is missing
korvel.event({ type: 'move', y: 0.5 });
// @ts-expect-error a drag needs its end
korvel.event({ type: 'drag', x: 0, y: 0 });
// @ts-expect-error positions are numbers
korvel.event({ type: 'click', x: '0.5', y: 0.5 });
// @ts-expect-error text is a string
korvel.event({ type: 'text', text: 5 });
// @ts-expect-error no such key
korvel.event({ type: 'key', key: 'space' });
// @ts-expect-error no such modifier
korvel.event({ type: 'key', key: 'a', modifiers: ['cmd'] });
// @ts-expect-error codes are KeyboardEvent.code values
korvel.event({ type: 'keydown', code: 'shift' });
// @ts-expect-error no such button
korvel.event({ type: 'mousedown', x: 0, y: 0, button: 'side' });
// @ts-expect-error no such unit
korvel.event({ type: 'wheel', x: 0, y: 0, unit: 'page' });
// @ts-expect-error moveby takes both steps
korvel.event({ type: 'moveby', dx: 1 });
// @ts-expect-error enable takes a boolean
korvel.enable('yes');
// @ts-expect-error prepare answers a boolean
const wrong: string = korvel.prepare();
void wrong;
// @ts-expect-error a display is an id or "all", never a list
korvel.event({ type: 'move', x: 0, y: 0, display: [1] });

// The viewer: its commands are the module's.
import * as viewer from '../../viewer';
declare const screen: HTMLVideoElement;
const attached = viewer.attach(screen, (command) => korvel.event(command), { display: 1 });
attached.detach();
const fractions = viewer.fractionsAt(viewer.fittedArea({ left: 0, top: 0, width: 640, height: 480 }, { width: 1280, height: 720 }, 'contain'), { width: 1280, height: 720 }, 10, 70);
korvel.event({ type: 'move', x: fractions.x, y: fractions.y });
korvel.event({ type: 'mousedown', button: 'left' });
for (const command of viewer.wheelCommands({ deltaMode: 0, deltaX: 0, deltaY: 120 }, 720)) korvel.event(command);
const key = viewer.keyCommand({ type: 'keydown', code: 'KeyA', key: 'a' });
if (key !== null) korvel.event(key);

const now: korvel.Status = korvel.status();
if (now.backend === 'x11' && now.watchdog.state === 'missing') console.log(now.watchdog.detail);
