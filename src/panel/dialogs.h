// The library's dialog manager (do_dialog, alert) on the platform's screen
// and input: the dialogs draw into Screen, read the mouse and keys through
// the platform, and advance a scripted run as a trainee's hand would.
#pragma once

struct DIALOG;

// Runs a dialog of the library's standard objects; returns the index of the
// object that closed it, -1 when Esc closed it.
int GuiDialog(DIALOG *dialog, int focusObject);
// The library's alert box with two buttons; 1 or 2 for the button chosen.
int GuiAlert(const char *s1, const char *s2, const char *s3, const char *b1, const char *b2,
             int c1, int c2);
