// The library's dialogs on the platform. The platform runs the dialog
// manager on its screen and input; this module answers its question for the
// mouse buttons, where a dialog loop polls.
#include "dialogs.h"

#include "platform.h"

namespace {
struct Gui {
  int lastButtons = 0;
  // A press is answered twice without a poll in between: the dialog
  // manager sees it and sends the click, and the clicked object's own loop
  // must still find the button down, however short the press was.
  bool holdPress = false;
} DialogState;

int MouseB() {
  // The library's timer thread asks too (double clicks); only the program's
  // own thread polls.
  if (!PlatformOnProgramThread()) return PlatformMouseB();
  if (DialogState.holdPress) DialogState.holdPress = false;
  else PlatformDialogPoll();
  int b = PlatformMouseB();
  if (b & ~DialogState.lastButtons) DialogState.holdPress = true;
  DialogState.lastButtons = b;
  return b;
}

void Begin() {
  DialogState.lastButtons = PlatformMouseB();
  DialogState.holdPress = false;
}
}  // namespace

int GuiDialog(DIALOG *dialog, int focusObject) {
  Begin();
  return PlatformDoDialog(dialog, focusObject, MouseB);
}

int GuiAlert(const char *s1, const char *s2, const char *s3, const char *b1, const char *b2,
             int c1, int c2) {
  Begin();
  return PlatformAlert(s1, s2, s3, b1, b2, c1, c2, MouseB);
}
