// The lettering and lines of the front panel, drawn from the ventilator's
// front text object ("9_FTX": its code in capitals) in the panel's fonts.
#pragma once

// The lettering and lines of the ventilator's front text object onto the
// panel area. A malformed line is a fatal error naming the object and line.
void DrawFrontTexts();
// The same from the bytes of a front text named object (for tools).
void DrawFrontText(const char *object, const unsigned char *bytes, int size);
