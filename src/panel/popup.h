// Popup menus at the mouse position. The trainee picks an entry with the
// mouse (the entry under the pointer is highlighted, a click on it chooses
// it, a click beside the menu cancels) or the keyboard (cursor keys and
// Enter, or the entry's hot key); the result comes back as a key code, so
// the caller handles it like a typed key.
#pragma once

// Result for an entry that has a blank as its hot key and is a plain entry.
constexpr int POPUP_NO_KEY = -5;

// n entries, n = strlen(hotKeys). kinds: 't' title, '-' separator, 'j' plain
// entry, 'r' radio entry (mark 175 when its state is set), 's' switch entry
// (mark 251). Returns POPUP_NO_KEY, or the readkey code k * 257 - 24576 of
// the chosen character k; a cancelled menu (Esc, the right button, a click
// beside it) returns the code of '|'. The simulation clock stands still
// while the menu is open.
int PopupMenu(const char *const *labels, const char *hotKeys, const char *kinds,
              const int *states);
