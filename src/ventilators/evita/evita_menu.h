// The EVITA-2's screen menus: the menu file (EVMENUE_DAT, EVMENUG_DAT) read
// into State.MenuItems, the built-in set values that the menus edit, and the
// menu engine that opens, lays out and draws a menu page on the ventilator's
// screen and acts on the menu keys. The frame and the reset call the
// functions declared in evita.h (LoadMenuFile, OpenMenuByNumber,
// MenuPageStep); the rest is here for the curve page, the alarm-limit keys,
// the tests and a fuzz target.
//
// Menu file, one record a line, fields separated by blanks (a text is one
// word; byte 0x7F in it stands for a blank, a prefix "<n>" links it to set
// value n):
//   m col row title number     t col row text     z col row text (back)
//   k col row menuname         j col row menuname switch
//   l col row menuname group   r col row text group     s col row text switch
//   v col row value            w col row value          b col row length value
//   n text                     a text
// Lines of any other first character are skipped.
#pragma once

#include <string>
#include <vector>

#include "evita.h"

struct BITMAP;

namespace evita {

// Screen layout of a menu page, px and text cells.
constexpr int MENU_COLUMN_WIDTH = 6;  // x = 6 x column
constexpr int MENU_COLUMNS = 21;      // text columns across the screen
constexpr int MENU_MAX_ROW = 20;      // rows 0-20 may be used
constexpr int MENU_LINE = 120;        // bytes of a record line, terminator included
constexpr int STYLE_SCREEN = 12;      // screen font, colour 129 on 128
constexpr int STYLE_SCREEN_INVERTED = 13;
constexpr int STYLE_SCREEN_SMALL = 14;
constexpr int SCREEN_BACKGROUND = 128;
constexpr int SCREEN_FOREGROUND = 129;

// Parses a menu file held in memory into State.MenuItems (at most
// MENU_ITEMS records, texts cut to MENU_TEXT - 1 bytes) and resets the
// switches, radio groups and set values. A record that cannot be used
// (fields missing, a number outside its table, a position off the screen,
// no room left) is refused; a line or text too long is cut. Each refusal or
// cut adds a message naming the object and the line to `messages` (may be
// null). Never reads or writes outside the buffer and the tables. Returns
// the number of records kept.
int ParseMenuBuffer(const unsigned char *bytes, int size, const char *object,
                    std::vector<std::string> *messages);

// Opens the menu whose title is name (a trailing jump mark 0xFE dropped);
// an unknown name lays out the shown menu again.
void OpenMenuByName(const char *name, int cursor);
// Redraws the menu page; direction -1 / +1 moves the cursor first.
void DrawMenu(int direction);
// A menu key: -1 Key_Menu_up, +1 Key_Menu_down, 0 Key_Enter.
void MenuKey(int action);
// True in the frame of a press of key, and after the key has been held for
// 2 s again every 0.25 s (menu keys and alarm-limit keys).
bool KeyRepeat(int key);
// The number of the shown menu (its m record), -1 when none is.
int ShownMenuNumber();
// Index of the first m record with this number, -1 if none.
int FindMenu(int number);
// The selectable record at the cursor, -1 when the menu has none.
int CursorItem();
// The bitmap of the ventilator's screen, null before a panel is loaded.
BITMAP *EvitaScreenBitmap();

}  // namespace evita
