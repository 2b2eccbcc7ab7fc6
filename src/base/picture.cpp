// PCX pictures checked before the library loads them.
#include "picture.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>

namespace {
// PCX header offsets.
constexpr size_t HEADER = 128;
constexpr int PALETTE_MARK = 12;      // the byte before the 768 palette bytes
constexpr size_t PALETTE_BYTES = 768;

// Low byte first: 0x80 0x02 gives 640.
int Word(const unsigned char *p) { return p[0] | p[1] << 8; }

// The library reads from a packfile; this one reads the bytes in memory.
struct Memory {
  const unsigned char *bytes;
  // The read position at stays within 0..size; the callbacks below rely on that when they
  // subtract.
  long size, at;
};
int MemClose(void *) { return 0; }
int MemGetc(void *u) {
  Memory *m = (Memory *)u;
  return m->at < m->size ? m->bytes[m->at++] : EOF;
}
int MemUngetc(int c, void *u) {
  Memory *m = (Memory *)u;
  // Nothing is stored: stepping back makes the next MemGetc deliver the byte at that position
  // again.
  if (m->at > 0) m->at--;
  return c;
}
long MemRead(void *p, long n, void *u) {
  Memory *m = (Memory *)u;
  // A request past the end is shortened to what is left, and the caller sees the smaller count.
  long k = n < m->size - m->at ? n : m->size - m->at;
  if (k > 0) memcpy(p, m->bytes + m->at, k), m->at += k;
  return k > 0 ? k : 0;
}
int MemPutc(int, void *) { return EOF; }
long MemWrite(const void *, long, void *) { return 0; }
int MemSeek(void *u, int offset) {
  Memory *m = (Memory *)u;
  // Moves forward only, relative to the current position; landing exactly on the end is allowed.
  if (offset < 0 || offset > m->size - m->at) return -1;
  m->at += offset;
  return 0;
}
int MemEof(void *u) {
  Memory *m = (Memory *)u;
  return m->at >= m->size;
}
int MemError(void *) { return 0; }
const PACKFILE_VTABLE MemoryFile = {MemClose, MemGetc, MemUngetc, MemRead, MemPutc,
                                    MemWrite, MemSeek,  MemEof,    MemError};
}  // namespace

// The order of the checks matters: the size comes before any header byte is read, and the picture
// limits before the walk through the lines.
bool CheckPcx(const unsigned char *b, size_t size, char *why, int n) {
  auto no = [&](const char *format, int a = 0, int c = 0) {
    snprintf(why, n, format, a, c);
    return false;
  };
  if (size < HEADER) return no("shorter than a PCX header (%i bytes)", (int)size);
  if (b[0] != 10 || b[2] != 1) return no("not a run-length PCX picture");
  if (b[3] != 8 || b[65] != 1) return no("not a picture of 8 bits per pixel (%i bits, %i planes)", b[3], b[65]);
  int xmin = Word(b + 4), ymin = Word(b + 6), xmax = Word(b + 8), ymax = Word(b + 10);
  if (xmax < xmin || ymax < ymin) return no("its header gives a negative size");
  // Both edges belong to the picture: 0 to 639 is 640 pixels wide.
  int w = xmax - xmin + 1, h = ymax - ymin + 1;
  if (w > PICTURE_LIMIT || h > PICTURE_LIMIT) return no("%i x %i pixels is larger than 4096 x 4096", w, h);
  int perLine = Word(b + 66);
  if (perLine < w || perLine > w + 2) return no("%i bytes per line for a width of %i", perLine, w);
  // The run-length data as the loader reads it: each line takes runs until
  // it has its bytes; a run may go on past the line's end.
  size_t at = HEADER;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < perLine;) {
      if (at >= size) return no("its data end in line %i of %i", y + 1, h);
      int c = b[at++];
      // Two set top bits mark a run: 0xC5 stands for five copies of the byte after it. A run of
      // length 0 adds nothing to x but still uses two bytes, so the loop ends with the data at the
      // latest.
      if ((c & 0xC0) == 0xC0) {
        if (at >= size) return no("its data end in line %i of %i", y + 1, h);
        at++;
        x += c & 0x3F;
      } else {
        x++;
      }
    }
  // The walk leaves at no greater than size, so the unsigned subtraction cannot wrap. The mark
  // must directly follow the last run, with 768 bytes behind it.
  if (size - at < PALETTE_BYTES + 1 || b[at] != PALETTE_MARK) return no("its palette is missing");
  return true;
}

// The packfile works on the local m, so it is closed before the return. The bitmap belongs to the
// caller; without pal the colours go into own and are dropped.
BITMAP *PcxFromBytes(const unsigned char *bytes, size_t size, RGB *pal) {
  Memory m{bytes, (long)size, 0};
  PACKFILE *f = pack_fopen_vtable(&MemoryFile, &m);
  if (!f) return nullptr;
  PALETTE own;
  BITMAP *b = load_pcx_pf(f, pal ? pal : own);
  pack_fclose(f);
  return b;
}
