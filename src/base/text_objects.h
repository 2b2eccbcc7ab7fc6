// Text objects read line by line: code page 437 bytes, CR LF line ends,
// "#" lines are comments, and a comment block ends a section.
#pragma once

void OpenTextObject(const char *object);
// Makes the given bytes the current text stream (for text that is not an
// object of the datafile, such as a fixture).
void OpenTextBytes(const unsigned char *bytes, int size);
int ReadByte();
void UnreadByte();
bool AtEnd();
int Position();
int ReadLine(char *buffer, int n);
int ReadDataLine(char *buffer, int n);
// True when the line just read stopped at the buffer's limit with more of
// the same line still to come (the rest is read as the next line). Readers
// of records refuse such a line rather than read its tail as a record.
bool LineWasCut();
