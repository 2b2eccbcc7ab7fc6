// The spine of a run: the chosen ventilator and language, the input poll
// and its event bits, the operating mode, the respirator hook table, and
// the outer loop, main loop and per-pass background work.
#pragma once

// Run state.
extern char RespiratorCode;  // '3', '9' or 'e'
extern char LanguageCode;    // 'e' or 'g'
extern int EventFlags;       // events seen by the last poll
extern int MouseX, MouseY;   // mouse position seen by the last poll, px
extern int LastKey;          // last readkey: scan code * 256 + character
extern int WheelNotches;     // notches of the last wheel turn, up positive
extern bool WheelShift;      // Shift was held at the last wheel turn
extern int EventTime;        // centiseconds of the clock at the last event
extern int OperatingMode;    // 1 recording, 2 normal, 3 replay
extern int HoverElement;     // element under the mouse, -1 for none
extern int LeaveRequest;     // the main loop ends when it equals 1
extern bool DeveloperMode;   // PULMO_PROG is set

// Event bits of EventFlags.
constexpr int EV_MOVE = 0x01;
constexpr int EV_LEFT_DOWN = 0x02;
constexpr int EV_LEFT_UP = 0x04;
constexpr int EV_RIGHT_DOWN = 0x08;
constexpr int EV_RIGHT_UP = 0x10;
constexpr int EV_MIDDLE_DOWN = 0x20;
constexpr int EV_MIDDLE_UP = 0x40;
constexpr int EV_KEY = 0x80;
constexpr int EV_WHEEL = 0x100;  // the wheel turned: WheelNotches, WheelShift

// The slots through which a ventilator model and the lung model plug into
// the shared machinery. Filled by Initialize from RespiratorCode.
struct RespiratorHookTable {
  float (*GetSetting)(int index);
  void (*ResetRespirator)();
  void (*UpdateFrame)();
  void (*AfterEvents)();
  void (*RespiratorStep)();
  void (*LungStep)(float flow, float pressure, float effort, float resistance);
  void (*LungCoefficients)();
  void (*LungReset)();
};
extern RespiratorHookTable RespiratorHooks;

void Initialize();
void Reset(int mode);
void SwitchRespirator(int n);
void DoFrame();
void PollInput();
void PollModes();
// One pass of the main loop; false when the run is to end.
bool MainLoopPass();
// The program from start-up to its end; returns the exit code.
// resourceDir: a res/ tree to read instead of the appended datafile.
int RunProgram(const char *resourceDir);
