// Type definitions for korvel-input/recorder: the module's own functions,
// linked against a stand-in that records what a Mac would receive.
import type { InputCommand } from './index';

export { prepare, enable, event, displays, lastRefusal, status } from './index';

/** A mouse event (`kCGEventLeftMouseDown` 1 and so on), as posted. */
export interface RecordedMouseEvent {
  kind: 'mouse';
  /** The Quartz event type: 1/2 left down/up, 3/4 right, 5 moved, 6 left dragged, 7 right dragged, 25/26/27 other down/up/dragged. */
  type: number;
  /** The point in the display space (points, origin at the main display's top-left). */
  x: number;
  y: number;
  /** The Quartz button number: 0 left, 1 right, 2 middle, 3 back, 4 forward. */
  button: number;
  /** 1 for a single click, 2 for a double click. */
  clickState: number;
  /** The step from the previous point, on dragged events. */
  deltaX: number;
  deltaY: number;
  /** The flags of the modifier keys held by keydown, with each side's device bit; present only while some are. */
  flags?: number;
}

/** A scroll-wheel event, as posted. */
export interface RecordedWheelEvent {
  kind: 'wheel';
  /** 1 lines, 0 pixels. */
  units: number;
  wheelCount: number;
  /** The first (vertical) wheel: positive scrolls up. */
  lines: number;
  /** The second (horizontal) wheel, where there is one: positive scrolls left. */
  lines2?: number;
  /** Where the event is placed; null where it is not (it then goes where the pointer is). */
  x: number | null;
  y: number | null;
  flags?: number;
}

/** A keyboard event, as posted. */
export interface RecordedKeyEvent {
  kind: 'key';
  /** The Mac virtual key code (0 for typed text). */
  code: number;
  down: boolean;
  /**
   * The event flags (Shift 0x20000, Control 0x40000, Option 0x80000, Command 0x100000, NumericPad 0x200000,
   * Fn 0x800000; the sides' device bits of held modifier keys in the low 16 bits); null where none were set.
   */
  flags: number | null;
  /** The text the event types (at most 20 UTF-16 units, as a Mac keeps), or null for a key. */
  text: string | null;
  /** The units a longer string lost; present only then. */
  cut?: number;
  /** 12 (kCGEventFlagsChanged) for a modifier key's own events. */
  type?: 12;
  /** A repeated press of a held key. */
  autorepeat?: true;
  /** kCGEventSourceUserData: 0x6B6F7276 on the flags changes that let held modifiers up around a text and down after it. */
  userData?: number;
}

export type RecordedEvent = RecordedMouseEvent | RecordedWheelEvent | RecordedKeyEvent;

/** One call the handlers made of the platform, with what it was given. */
export interface RecordedCall {
  op: string;
  [field: string]: unknown;
}

export interface Platform {
  /** Every event posted since the last reset, in order. */
  posted(): RecordedEvent[];
  /** Every platform call made since the last reset, in order. */
  calls(): RecordedCall[];
  /** Events and dictionaries made and not yet released (0 between commands). */
  outstanding(): number;
  /** Forgets what was recorded and restores every control: trusted, an 800 x 600 main display at the origin, the real clock. */
  reset(): void;
  /** Whether the process counts as trusted (Accessibility granted); true after reset. */
  setTrusted(trusted: boolean): void;
  /** The main display's bounds, in points. */
  setBounds(x: number, y: number, width: number, height: number): void;
  /**
   * Where the pointer is, in points, as a new event's location tells it
   * (`CGEventCreate`, `CGEventGetLocation`); each posted mouse event moves
   * it, and reset keeps it, as on a Mac. The origin at load.
   */
  setPointer(x: number, y: number): void;
  /**
   * The displays, as a Mac has them: each id a whole-number display ID, the
   * bounds in points, exactly one main; `mirrors` the id of the display it
   * mirrors, if it does. After reset, one 800 x 600 main display with id 1.
   */
  setDisplays(
    displays: Array<{ id: number; x: number; y: number; width: number; height: number; scale: number; main: boolean; mirrors?: number }>,
  ): void;
  /** The physical type of the keyboard typed on last; "ANSI" after reset. */
  setKeyboardType(type: 'ANSI' | 'ISO' | 'JIS' | 'unknown'): void;
  /** Posts one key event carrying the whole string: what a Mac keeps of it (20 units) and what it cuts. */
  postText(text: string): void;
  /** A fixed clock, in seconds (as for double clicks); with no argument, the real one again. */
  setClock(seconds?: number): void;
  /** The next creates fail where the list says true, in order (each one skips that event). */
  failCreates(failures: boolean[]): void;
  /** Off: nothing is written down (for benchmarks). */
  setRecording(on: boolean): void;
}

export const platform: Platform;

export type { InputCommand };
