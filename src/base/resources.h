// The resource datafile: every picture, palette, font and text of the
// program, found by its object name ("E_LAN", "9_PCX", ...). Normally the
// datafile appended to the executable; an author may point PULMO_RES (or
// --res) at a res/ tree to see edits without relinking.
#pragma once

struct BITMAP;

// Loads the resources once for the whole run. dir == nullptr reads the
// datafile appended to the executable. False when nothing could be loaded;
// the caller reports it.
bool LoadResources(const char *dir);
void FreeResources();

// Objects by name. A missing object or one of the wrong kind is a fatal
// error naming it. The bytes stay valid for the whole run.
const unsigned char *ResourceData(const char *name, int *size);
BITMAP *ResourceBitmap(const char *name);
bool ResourceExists(const char *name);

// The object name of a file in the res/ tree: "txt/e.lan" -> "E_LAN".
void ResourceNameOfFile(const char *fileName, char *name, int n);
