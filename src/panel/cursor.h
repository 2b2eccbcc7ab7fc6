// The program's own mouse cursor (drawn with a save-under, hidden around
// every drawing that touches it) and the hit test that finds the element
// under the mouse.
#pragma once

struct BITMAP;

// The element under the mouse as the main loop last found it, -1 for none.
extern int HoverElement;

// Cursor shape: a sprite (colour 0 transparent) and its hot spot, px.
void SetCursorShape(BITMAP *sprite, int hotX, int hotY);
void ShowCursor(int x, int y);
void HideCursor();
bool CursorShown();
// Hides the cursor while something is drawn into b (or into the screen
// rectangle x, y, w, h) when the two overlap, edges included. Hides nest:
// each call is ended by one EndCursorHide, and the cursor comes back when
// the outermost hide ends.
void HideCursorOver(BITMAP *b);
void HideCursorOverRect(int x, int y, int w, int h);
void EndCursorHide();

// The element the hit test finds at screen point (x, y): the last one in
// table order whose area holds it; -1 for none.
int ElementAt(int x, int y);
// Element under (MouseX, MouseY), -1 for none; sets the cursor shape for the
// region and the highlight colours 5 and 6.
int ElementUnderMouse();
// Forgets which region the mouse was last over: the screen it referred to
// is gone (a new panel starts with the basic colours 5 and 6 and no shape).
void ForgetMouseOver();
// True when screen point (x, y) lies in the screen bitmap area (a sub-bitmap
// of the screen); false for a null area.
bool InsideArea(BITMAP *area, int x, int y);
