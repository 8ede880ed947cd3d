// Type definitions for korvel-input.

/** A position is a fraction of the main display on each axis, 0 to 1. */
export type Fraction = number;

/**
 * The display a positional command's fractions are of: the `id` of one of
 * `displays()`, or "all" for the bounding box of every display. Without
 * it, the main display. An id no display has now refuses the command.
 */
export type DisplayChoice = number | string;

/** One display as the system has it now (see `displays()`). */
export interface DisplayInfo {
  /**
   * What the system calls the display: on macOS its display ID (a number,
   * the `id` Electron's `screen` reports); on Windows the monitor's device
   * name (`\\.\DISPLAY1`); on X11 the RandR monitor's name; on a
   * wlroots compositor the output's name; on the portal route the region's
   * mapping id, else "region-N".
   */
  id: number | string;
  /** Where it is, in the space positions are posted in: points on macOS, physical pixels on Windows, logical pixels on Wayland, pixels on X11. */
  x: number;
  y: number;
  width: number;
  height: number;
  /** Its backing scale: physical pixels per unit of the above. */
  scale: number;
  /** The main display, which commands without a `display` use. */
  main: boolean;
}

export interface MoveCommand {
  type: 'move';
  /** The display the fractions are of; the main one when left out. */
  display?: DisplayChoice;
  x: Fraction;
  y: Fraction;
}

export interface ClickCommand {
  type: 'click';
  /** The display the fractions are of; the main one when left out. */
  display?: DisplayChoice;
  x: Fraction;
  y: Fraction;
  /** "right" for the right button; anything else clicks the left one. */
  button?: 'left' | 'right';
}

export interface DragCommand {
  type: 'drag';
  /** The display the fractions are of; the main one when left out. */
  display?: DisplayChoice;
  x: Fraction;
  y: Fraction;
  x2: Fraction;
  y2: Fraction;
}

export interface ScrollCommand {
  type: 'scroll';
  /** The display the fractions are of; the main one when left out. */
  display?: DisplayChoice;
  x: Fraction;
  y: Fraction;
  /** Lines, -10 to 10: positive scrolls the page down. Defaults to 0. */
  dy?: number;
}

export interface TextCommand {
  type: 'text';
  /**
   * 1 to 256 UTF-16 code units, typed as they are, whole or not at all: a
   * text with a character the route cannot type (the portal route's keymap
   * lacks it, X11 has no key to map it to) is refused before any of it is
   * typed.
   */
  text: string;
}

export type KeyName =
  | 'a' | 'b' | 'c' | 'd' | 'e' | 'f' | 'g' | 'h' | 'i' | 'j' | 'k' | 'l' | 'm'
  | 'n' | 'o' | 'p' | 'q' | 'r' | 's' | 't' | 'u' | 'v' | 'w' | 'x' | 'y' | 'z'
  | '0' | '1' | '2' | '3' | '4' | '5' | '6' | '7' | '8' | '9'
  | 'enter' | 'tab' | 'backspace' | 'escape' | 'delete' | 'home' | 'end'
  | 'pageup' | 'pagedown' | 'left' | 'right' | 'down' | 'up' | 'back';

export type ModifierName = 'ctrl' | 'shift' | 'alt' | 'meta';

export interface KeyCommand {
  type: 'key';
  key: KeyName;
  /** Held during the key; only the first four entries are read. */
  modifiers?: ModifierName[];
}

/**
 * A physical key by its UI Events `KeyboardEvent.code`. Physical: on a
 * German layout "KeyZ" is the key labelled Y. A Mac has no key for
 * "ContextMenu", "F21", "F22", "F23", "F24", "PrintScreen", "ScrollLock", "Pause": there they are refused.
 */
export type KeyCode =
  | 'KeyA' | 'KeyB' | 'KeyC' | 'KeyD' | 'KeyE' | 'KeyF' | 'KeyG' | 'KeyH' | 'KeyI' | 'KeyJ'
  | 'KeyK' | 'KeyL' | 'KeyM' | 'KeyN' | 'KeyO' | 'KeyP' | 'KeyQ' | 'KeyR' | 'KeyS' | 'KeyT'
  | 'KeyU' | 'KeyV' | 'KeyW' | 'KeyX' | 'KeyY' | 'KeyZ' | 'Digit1' | 'Digit2' | 'Digit3'
  | 'Digit4' | 'Digit5' | 'Digit6' | 'Digit7' | 'Digit8' | 'Digit9' | 'Digit0' | 'Backquote'
  | 'Minus' | 'Equal' | 'BracketLeft' | 'BracketRight' | 'Backslash' | 'Semicolon' | 'Quote'
  | 'Comma' | 'Period' | 'Slash' | 'IntlBackslash' | 'IntlRo' | 'IntlYen' | 'Enter' | 'Tab'
  | 'Space' | 'Backspace' | 'Escape' | 'CapsLock' | 'ShiftLeft' | 'ShiftRight' | 'ControlLeft'
  | 'ControlRight' | 'AltLeft' | 'AltRight' | 'MetaLeft' | 'MetaRight' | 'ContextMenu' | 'Lang1'
  | 'Lang2' | 'Insert' | 'Delete' | 'Home' | 'End' | 'PageUp' | 'PageDown' | 'ArrowLeft'
  | 'ArrowRight' | 'ArrowDown' | 'ArrowUp' | 'NumLock' | 'Numpad0' | 'Numpad1' | 'Numpad2'
  | 'Numpad3' | 'Numpad4' | 'Numpad5' | 'Numpad6' | 'Numpad7' | 'Numpad8' | 'Numpad9'
  | 'NumpadAdd' | 'NumpadComma' | 'NumpadDecimal' | 'NumpadDivide' | 'NumpadEnter' | 'NumpadEqual'
  | 'NumpadMultiply' | 'NumpadSubtract' | 'F1' | 'F2' | 'F3' | 'F4' | 'F5' | 'F6' | 'F7' | 'F8'
  | 'F9' | 'F10' | 'F11' | 'F12' | 'F13' | 'F14' | 'F15' | 'F16' | 'F17' | 'F18' | 'F19' | 'F20'
  | 'F21' | 'F22' | 'F23' | 'F24' | 'PrintScreen' | 'ScrollLock' | 'Pause';

export interface KeyDownCommand {
  /** Presses the key and keeps it held; pressed again while held, it repeats. */
  type: 'keydown';
  code: KeyCode;
}

export interface KeyUpCommand {
  /** Releases a key this process holds; any other is refused. */
  type: 'keyup';
  code: KeyCode;
}

export type ButtonName = 'left' | 'right' | 'middle' | 'back' | 'forward';

export interface MouseDownCommand {
  /**
   * Moves there and presses the button (left when none is named), held
   * until its mouseup. Without x and y (both left out: a pointer-locked
   * viewer's), presses where the pointer is.
   */
  type: 'mousedown';
  /** The display the fractions are of; the main one when left out. */
  display?: DisplayChoice;
  x?: Fraction;
  y?: Fraction;
  button?: ButtonName;
}

export interface MouseUpCommand {
  /**
   * Moves there and releases a button this process holds; any other is
   * refused. Without x and y, releases where the pointer is.
   */
  type: 'mouseup';
  /** The display the fractions are of; the main one when left out. */
  display?: DisplayChoice;
  x?: Fraction;
  y?: Fraction;
  button?: ButtonName;
}

export interface WheelCommand {
  /** Moves there and turns the wheels; without x and y, turns them where the pointer is. */
  type: 'wheel';
  /** The display the fractions are of; the main one when left out. */
  display?: DisplayChoice;
  x?: Fraction;
  y?: Fraction;
  /** Positive scrolls the page right. Defaults to 0. */
  dx?: number;
  /** Positive scrolls the page down. Defaults to 0. */
  dy?: number;
  /**
   * "line" (the default): -10 to 10 each way, whole lines (notches);
   * "pixel": -10000 to 10000 of a browser's wheel pixels (WheelEvent with
   * deltaMode 0), 120 to a notch where the system's wheel turns in notches,
   * the Mac's own scroll pixels on macOS.
   */
  unit?: 'line' | 'pixel';
}

export interface MoveByCommand {
  /**
   * Moves the pointer by a step, as a mouse does (what a pointer-locked
   * viewer sends): points on macOS, pixels on Windows and X11, logical
   * pixels on Wayland; positive right and down. Fractions add up over later
   * steps (kept below the whole unit, so whole steps pass unchanged). Each
   * finite and at most 10 000 either way; a step of 0, 0 posts nothing.
   */
  type: 'moveby';
  dx: number;
  dy: number;
}

export interface ReleaseCommand {
  /** Releases every key and button this process holds, the last pressed first. */
  type: 'release';
}

export type InputCommand =
  | MoveCommand
  | ClickCommand
  | DragCommand
  | ScrollCommand
  | TextCommand
  | KeyCommand
  | KeyDownCommand
  | KeyUpCommand
  | MouseDownCommand
  | MouseUpCommand
  | WheelCommand
  | ReleaseCommand
  | MoveByCommand;

/**
 * Asks the system for permission to inject input (on macOS, Accessibility,
 * with the system's prompt; in a GNOME or KDE Wayland session, the desktop
 * portal's remote-control dialog, answered `false` while it waits for the
 * person) and answers whether it is granted now.
 */
export function prepare(): boolean;

/**
 * Switches input injection on (`true`) or off (anything else) for the
 * process. Switching off first releases every key and button held.
 */
export function enable(on: boolean): void;

/**
 * Carries out one command. Throws an `Error` with the message
 * "Controle inativo ou recusado pelo sistema operacional." when it is not
 * carried out: injection off, permission missing, or a malformed command.
 */
export function event(command: InputCommand): void;

/**
 * The displays as the system has them now, read afresh at each call; needs
 * no `enable` and posts nothing. Empty where none can be known (no display
 * reachable, the portal's consent not given yet).
 */
export function displays(): DisplayInfo[];

/** Why a command was refused, beside the one error message every refusal throws. */
export interface RefusalInfo {
  reason:
    | 'disabled'
    | 'not trusted'
    | 'malformed'
    | 'unknown command'
    | 'unknown key'
    | 'not held'
    | 'held already'
    | 'out of bounds'
    | 'display gone'
    | 'cannot type'
    | 'blocked by the system';
  /** The command's property at fault (`"x"`, `"code"`, `"display"`, ...), or null. */
  property: string | null;
}

/**
 * Why the last `event()` of this thread was refused; null after one carried
 * out (and before any). Nothing is logged for it.
 */
export function lastRefusal(): RefusalInfo | null;

/** What keeps held input from outliving this process. */
export interface WatchdogStatus {
  /**
   * "not needed yet" (nothing held since the module loaded), "running",
   * "dies with its job" (Windows: the host's job forbids the watchdog to
   * break away from it, and closing the job ends both), "missing" (no
   * watchdog program beside the module: `detail` is the path looked at),
   * "failed" (`detail` says why), or "none" (the recorder).
   */
  state: 'not needed yet' | 'running' | 'dies with its job' | 'missing' | 'failed' | 'none';
  detail: string | null;
}

export interface Status {
  /** The route events go through; null where none can be had. */
  backend: 'mac' | 'windows' | 'x11' | 'wlroots' | 'portal' | 'recorder' | null;
  /** The enable() switch. */
  enabled: boolean;
  /** Whether input may be posted now, asked afresh (prepare() without its prompt). */
  permitted: boolean;
  watchdog: WatchdogStatus;
}

/** What the app has now; posts nothing. */
export function status(): Status;
