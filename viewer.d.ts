// korvel-input/viewer: a remote-control viewer's DOM events as the
// module's commands. Runs in a browser page or an Electron renderer; loads
// in Node for its pure functions.
import type { ButtonName, DisplayChoice, InputCommand, KeyCode, WheelCommand } from './index';

export interface AttachOptions {
  /** The remote display the element shows (an id from displays()); the main one when left out. */
  display?: DisplayChoice;
  /** Keep the browser's own shortcuts and context menu from the page while the element has the focus. Default true. */
  captureKeys?: boolean;
  /** The remote screen's height in pixels, for wheels that turn by pages; the element's natural height by default. */
  pageHeight?: number;
}

export interface Attached {
  /** Lets go of everything this viewer holds and stops listening. */
  detach(): void;
}

/**
 * Listens on the element that shows the remote screen (a video, canvas or
 * img, object-fit and CSS scaling taken into account) and calls `send`
 * with a command for each thing the person does over it.
 */
export function attach(element: HTMLElement, send: (command: InputCommand) => void, options?: AttachOptions): Attached;

export interface Area {
  left: number;
  top: number;
  width: number;
  height: number;
}
export interface Size {
  width: number;
  height: number;
}

/** Where `natural` is drawn inside the content box `box` by CSS object-fit, centred. */
export function fittedArea(box: Area, natural: Size, fit?: string): Area;
/** A pointer's place as fractions (the first pixel 0, the last 1), clamped, and whether it is on the screen. */
export function fractionsAt(area: Area, natural: Size, clientX: number, clientY: number): { x: number; y: number; inside: boolean };
/** Where the element draws the remote screen now, in the page's CSS pixels. */
export function screenArea(element: HTMLElement): Area;
/** The remote screen's size in its pixels, as the element shows it (0 where unknown). */
export function naturalSize(element: HTMLElement): Size;
/** PointerEvent.button (0 left, 1 middle, 2 right, 3 back, 4 forward) by the module's name; null for others. */
export function buttonName(button: number): ButtonName | null;
/** A KeyboardEvent as keydown/keyup by code, or text for an unknown code with a printable key; null for none. */
export function keyCommand(event: Pick<KeyboardEvent, 'type' | 'code' | 'key'> & Partial<Pick<KeyboardEvent, 'isComposing' | 'keyCode' | 'repeat'>>):
  | { type: 'keydown' | 'keyup'; code: KeyCode }
  | { type: 'text'; text: string }
  | null;
/** A WheelEvent by its deltaMode as wheel commands without a position (add x, y and display to place them). */
export function wheelCommands(event: Pick<WheelEvent, 'deltaMode' | 'deltaX' | 'deltaY'>, pageHeight: number): Array<Omit<WheelCommand, 'x' | 'y'>>;
/** A text in pieces of at most 256 UTF-16 units, none split inside a surrogate pair. */
export function textPieces(text: string): string[];
