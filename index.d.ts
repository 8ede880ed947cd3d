// Type definitions for korvel-input.

/** A position is a fraction of the main display on each axis, 0 to 1. */
export type Fraction = number;

export interface MoveCommand {
  type: 'move';
  x: Fraction;
  y: Fraction;
}

export interface ClickCommand {
  type: 'click';
  x: Fraction;
  y: Fraction;
  /** "right" for the right button; anything else clicks the left one. */
  button?: 'left' | 'right';
}

export interface DragCommand {
  type: 'drag';
  x: Fraction;
  y: Fraction;
  x2: Fraction;
  y2: Fraction;
}

export interface ScrollCommand {
  type: 'scroll';
  x: Fraction;
  y: Fraction;
  /** Lines, -10 to 10: positive scrolls the page down. Defaults to 0. */
  dy?: number;
}

export interface TextCommand {
  type: 'text';
  /** 1 to 256 UTF-16 code units, typed as they are. */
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

export type InputCommand =
  | MoveCommand
  | ClickCommand
  | DragCommand
  | ScrollCommand
  | TextCommand
  | KeyCommand;

/**
 * Asks the system for permission to inject input (on macOS, Accessibility,
 * with the system's prompt; in a GNOME or KDE Wayland session, the desktop
 * portal's remote-control dialog, answered `false` while it waits for the
 * person) and answers whether it is granted now.
 */
export function prepare(): boolean;

/** Switches input injection on (`true`) or off (anything else) for the process. */
export function enable(on: boolean): void;

/**
 * Carries out one command. Throws an `Error` with the message
 * "Controle inativo ou recusado pelo sistema operacional." when it is not
 * carried out: injection off, permission missing, or a malformed command.
 */
export function event(command: InputCommand): void;
