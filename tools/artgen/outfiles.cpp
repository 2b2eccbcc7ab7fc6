// PCX, palette and code-page-437 text output.
#include "outfiles.h"

#include <cstdio>
#include <cstring>

#include "cp437.h"

namespace {
// Low byte first, as PCX headers store their words: 300 becomes 44, 1.
void Put16(Bytes &b, int v) {
  b.push_back(static_cast<unsigned char>(v & 255));
  b.push_back(static_cast<unsigned char>((v >> 8) & 255));
}

// Does no range check; DecodePcx tests the total size before it reads header words.
int Get16(const Bytes &b, int at) { return b[at] | b[at + 1] << 8; }
}  // namespace

Bytes EncodePcx(const IndexedPicture &pic, const unsigned char palette[256][3]) {
  Bytes b;
  // Lines are padded to an even length, so a 5-pixel row takes 6 bytes. The spare byte stays 0
  // because the copy into line covers only pic.w bytes.
  int bpl = (pic.w + 1) & ~1;  // bytes per line, even
  b.push_back(10);             // manufacturer
  b.push_back(5);              // version 3.0 with palette
  b.push_back(1);              // run-length encoding
  b.push_back(8);              // bits per pixel
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, pic.w - 1);
  Put16(b, pic.h - 1);
  Put16(b, 72);
  Put16(b, 72);
  for (int i = 0; i < 48; i++) b.push_back(palette[i / 3][i % 3]);  // first 16 colours
  b.push_back(0);  // reserved
  b.push_back(1);  // one plane
  Put16(b, bpl);
  Put16(b, 1);  // colour palette
  Put16(b, 0);
  Put16(b, 0);
  while (b.size() < 128) b.push_back(0);
  std::vector<unsigned char> line(bpl, 0);
  for (int y = 0; y < pic.h; y++) {
    std::memcpy(line.data(), &pic.pixels[y * pic.w], pic.w);
    for (int x = 0; x < bpl;) {
      int n = 1;
      while (x + n < bpl && n < 63 && line[x + n] == line[x]) n++;
      // A byte with both top bits set is a run count, leaving six bits and so at most 63 repeats.
      // Three pixels of 5 become 0xC3, 5, and a single pixel of 200 must be written as 0xC1, 200
      // or it would be read as a count.
      if (n > 1 || line[x] >= 0xC0) b.push_back(static_cast<unsigned char>(0xC0 | n));
      b.push_back(line[x]);
      x += n;
    }
  }
  b.push_back(12);
  for (int i = 0; i < 256; i++)
    for (int k = 0; k < 3; k++) b.push_back(palette[i][k]);
  return b;
}

bool DecodePcx(const Bytes &b, IndexedPicture &pic, unsigned char palette[256][3]) {
  // 128 bytes of header and 769 of marker plus palette are the least a file can have; the fixed
  // offsets below rely on this test.
  if (b.size() < 128 + 769 || b[0] != 10 || b[2] != 1 || b[3] != 8 || b[65] != 1) return false;
  pic.w = Get16(b, 8) - Get16(b, 4) + 1;
  pic.h = Get16(b, 10) - Get16(b, 6) + 1;
  int bpl = Get16(b, 66);
  if (pic.w <= 0 || pic.h <= 0 || bpl < pic.w) return false;
  pic.pixels.assign(static_cast<size_t>(pic.w) * pic.h, 0);
  // end is the place of the marker byte 12, where the pixel data must stop.
  size_t at = 128, end = b.size() - 769;
  for (int y = 0; y < pic.h; y++)
    for (int x = 0; x < bpl;) {
      if (at >= end) return false;
      int n = 1, v = b[at++];
      if (v >= 0xC0) {
        n = v & 63;
        if (at >= end) return false;
        v = b[at++];
      }
      // Padding beyond pic.w is consumed but not stored. A run that passes the line's end is cut
      // there and does not continue in the next row.
      for (; n > 0; n--, x++)
        if (x < pic.w) pic.pixels[y * pic.w + x] = static_cast<unsigned char>(v);
    }
  if (b[end] != 12) return false;
  for (int i = 0; i < 256; i++)
    for (int k = 0; k < 3; k++) palette[i][k] = b[end + 1 + i * 3 + k];
  return true;
}

// rgb[0] is the colour of index first, not of index 0. Both indexes must fit in a byte.
Bytes EncodePalette(int first, int last, const unsigned char (*rgb)[3]) {
  Bytes b;
  b.push_back(static_cast<unsigned char>(first));
  b.push_back(static_cast<unsigned char>(last));
  for (int i = 0; i <= last - first; i++)
    for (int k = 0; k < 3; k++) b.push_back(rgb[i][k]);
  return b;
}

// On failure out keeps the characters converted so far, and bad may be null.
bool ToCp437(const std::string &utf8, std::string &out, std::string *bad) {
  out.clear();
  for (size_t i = 0; i < utf8.size();) {
    size_t start = i;
    uint32_t cp = NextUtf8(utf8, &i);
    // ASCII stands for itself, control codes included.
    int code = cp < 0x80 ? (int)cp : cp == MALFORMED_UTF8 ? -1 : UnicodeToCp437(cp);
    if (code < 0) {
      if (bad) *bad = utf8.substr(start, i - start);
      return false;
    }
    out += static_cast<char>(code);
  }
  return true;
}

std::string CrLfLines(const std::vector<std::string> &lines) {
  std::string s;
  for (const std::string &l : lines) s += l + "\r\n";
  return s;
}

bool WriteBytes(const std::string &path, const Bytes &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and a failing close counts too, since buffered
  // data may reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

bool WriteText(const std::string &path, const std::string &text) {
  return WriteBytes(path, Bytes(text.begin(), text.end()));
}
