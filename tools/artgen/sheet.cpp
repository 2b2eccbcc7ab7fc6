// Frame packing, the record lists and their files.
#include "sheet.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "basic.h"

// Collects a panel picture and the records describing it in one Sheet, then turns them into
// palette, picture and text files. A sheet is initialised first; drawing code then asks
// PlaceFrames for room, copies frames in with PutFrame and appends style, element and label
// records. The image and the forced index table run in parallel, one entry per pixel, and both
// feed the quantiser. WritePanelFiles ends the sequence: it checks the recorded failure, builds
// the texts, writes the files and frees the surface.
void InitSheet(Sheet &s, int width, int height, int panelW, int panelH) {
  // Clears the records and letter counts too, so numbering starts over. An image still held must
  // be released with FreeSheet beforehand, because its pointer is overwritten here.
  s = Sheet();
  s.width = width;
  s.height = height;
  s.panelW = panelW;
  s.panelH = panelH;
  s.image = NewSurface(width, height);
  // Row by row, indexed y * width + x; -1 leaves the pixel's colour to the quantiser.
  s.forced.assign(static_cast<size_t>(width) * height, -1);
  s.shelfX = 0;
  s.shelfY = panelH + 1;
}

void InitSheetBeside(Sheet &s, int width, int height, int panelW, int panelH) {
  InitSheet(s, width, height, panelW, panelH);
  // shelfLeft has to move along with shelfX, or the second shelf would start at column 0, on top
  // of the panel.
  s.shelfLeft = s.shelfX = panelW + 1;
  s.shelfY = 0;
}

void FreeSheet(Sheet &s) {
  if (s.image) cairo_surface_destroy(s.image);
  // The null pointer makes a second call do nothing.
  s.image = nullptr;
}

FrameBlock PlaceFrames(Sheet &s, int dx, int dy, int zx, int zy) {
  // Each frame brings its own gap pixel to the right and below: three frames of 10 x 8 side by
  // side take 33 x 9.
  int w = zx * (dx + 1), h = zy * (dy + 1);
  // The + 1 lets the last gap column fall outside the picture: at width 100, a block of w = 101
  // still fits at x = 0, since its frames end at column 99.
  if (s.shelfX + w > s.width + 1) {  // start a new shelf
    s.shelfY += s.shelfH;
    s.shelfX = s.shelfLeft;
    s.shelfH = 0;
  }
  FrameBlock b{s.shelfX, s.shelfY};
  // Only the first failure is kept. The position is returned all the same, so drawing goes on and
  // WritePanelFiles reports the error at the end.
  if (b.y + h > s.height + 1 && s.failure.empty())
    s.failure = "the sprite frames do not fit in the picture";
  s.shelfX += w;
  // The tallest block so far sets how far down the next shelf begins.
  if (h > s.shelfH) s.shelfH = h;
  return b;
}

void PutFrame(Sheet &s, int x, int y, cairo_surface_t *frame, const Rgba &backing) {
  int w = cairo_image_surface_get_width(frame), h = cairo_image_surface_get_height(frame);
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++) {
      int px = x + i, py = y + j;
      // Parts outside the picture are dropped, which also covers blocks that PlaceFrames could not
      // fit.
      if (px < 0 || py < 0 || px >= s.width || py >= s.height) continue;
      Rgba c = PixelAt(frame, i, j);
      if (c.a < 0.5) {
        s.forced[py * s.width + px] = 0;
        BlendPixel(s.image, px, py, {0, 0, 0, 1});
        continue;
      }
      // The opaque backing goes down first, so a partly covered edge pixel mixes with it and not
      // with what the picture held there.
      BlendPixel(s.image, px, py, {backing.r, backing.g, backing.b, 1});
      BlendPixel(s.image, px, py, c);
    }
}

void ForceIndex(Sheet &s, int x, int y, int index) {
  if (x >= 0 && y >= 0 && x < s.width && y < s.height) s.forced[y * s.width + x] = index;
}

int AddStyle(Sheet &s, const std::string &english, const std::string &german) {
  s.styles.push_back({english, german});
  char letter = english[0];
  // Records that start with another character, or are empty, are stored but not counted.
  if (letter < 'a' || letter > 'z') return 0;
  // The English record's letter alone decides the number, so the German one should begin with the
  // same letter.
  return ++s.letterCount[letter - 'a'];
}

int AddStyle(Sheet &s, const std::string &record) { return AddStyle(s, record, record); }

void AddElement(Sheet &s, const std::string &fields, const std::string &english,
                const std::string &german) {
  s.elements.push_back({fields, english, german});
}

void AddLabel(Sheet &s, char language, int x, int y, int colour, int font, char hAlign,
              char vAlign, const std::string &text) {
  s.labels.push_back({language, x, y, colour, font, hAlign, vAlign, text});
}

void AddBilingualLabel(Sheet &s, int x, int y, const char *english, const char *german, int font,
                       int colour, char hAlign, char vAlign) {
  // Compares the characters, not the pointers; the null test must come first because a string
  // cannot be built from null.
  if (german && std::string(german) != english) {
    AddLabel(s, 'e', x, y, colour, font, hAlign, vAlign, english);
    AddLabel(s, 'g', x, y, colour, font, hAlign, vAlign, german);
  } else {
    AddLabel(s, '*', x, y, colour, font, hAlign, vAlign, english);
  }
}

namespace {
// Fonts of the text window, the button strip and the info line: styles
// 4-11, all the 8 x 14 font on opaque backgrounds. Colours are basic ones.
struct TextFont {
  int fg, bg;
  const char *use;
};
const TextFont TextFonts[8] = {
    {COL_TEXT, COL_BACKGROUND, "text window: normal text"},
    {COL_RED, COL_BACKGROUND, "text window: red"},
    {COL_BLUE, COL_BACKGROUND, "text window: anchors"},
    {COL_GREEN, COL_BACKGROUND, "text window: links; button labels"},
    {COL_YELLOW, COL_BACKGROUND, "text window: yellow"},
    {COL_CYAN, COL_BACKGROUND, "text window: cyan"},
    {COL_GREEN, COL_LIVE_FIELD, "text window: live fields"},
    {COL_INFO_TEXT, COL_INFO_LINE, "info line"},
};

// Illustrations of the model screen and the teaching text ('b' records), in
// the order the teaching text numbers them: 00 the lung model, 01 and 02 the
// portraits, 03 the logo, 04 the small picture (made by tools/pictgen).
const char *const Illustrations[] = {"kolpa", "tuvix", "popup", "untersch"};
}  // namespace

// The order is part of the format: the area is style 0, the cursors 1-3, the text fonts 4-11, and
// ownFonts follow from 12. Inserting a record earlier shifts those numbers.
void AddCommonStyles(Sheet &s, const std::vector<std::string> &ownFonts) {
  AddStyle(s, Format("a 0 0 %i %i 0 0 1 1          // panel area", s.panelW, s.panelH));
  for (const CursorShape &c : CursorShapes)
    AddStyle(s, Format("m %i %i %-18s // cursor, hot spot", c.hotX, c.hotY, c.name));
  // The empty string padded to 4 or 3 blanks keeps the // in one column whether or not one of the
  // colours has two digits.
  for (const TextFont &f : TextFonts)
    AddStyle(s, Format("f font %i %i x 0 %*s// %s", f.fg, f.bg, f.fg < 10 && f.bg < 10 ? 4 : 3,
                       "", f.use));
  for (const std::string &f : ownFonts) AddStyle(s, f);
  AddStyle(s, "b modelle                  // lung model", "b modellg                  // lung model");
  for (const char *name : Illustrations) AddStyle(s, Format("b %s", name));
}

bool PanelFileText(const Sheet &s, char language, const std::string &title, std::string &out) {
  std::vector<std::string> lines;
  lines.push_back("# " + title);
  lines.push_back("# Made by tools/artgen from the same layout that drew the picture;");
  lines.push_back("# edit the generator, not this file.");
  lines.push_back("#");
  lines.push_back("# Styles: a panel area; m cursors; f fonts; b pictures;");
  lines.push_back("# k knobs, l LEDs, s keys and switches, d digits and points,");
  lines.push_back("# r drum scale, z needle instruments.");
  lines.push_back("#");
  for (const StyleRecord &r : s.styles) lines.push_back(language == 'g' ? r.german : r.english);
  lines.push_back("#");
  lines.push_back("# Elements, numbered from 0 in this order.");
  lines.push_back("#");
  for (const ElementRecord &e : s.elements) {
    const std::string &name = language == 'g' ? e.german : e.english;
    // Pads the fields to 48 characters so the names line up; longer fields are not cut.
    lines.push_back(Format("%-48s %s", e.fields.c_str(), name.c_str()));
  }
  std::string bad;
  if (!ToCp437(CrLfLines(lines), out, &bad)) {
    // On failure out carries the message instead of the file text, and WritePanelFiles passes it
    // on.
    out = "panel file: no code page 437 character for " + bad;
    return false;
  }
  return true;
}

bool FrontTextFile(const Sheet &s, const std::string &title, std::string &out) {
  std::vector<std::string> lines;
  lines.push_back("# " + title);
  lines.push_back("# Made by tools/artgen from the panel layout; edit the generator.");
  lines.push_back("# Colour codes: code, palette index");
  for (auto &[code, index] : s.colourCodes) lines.push_back(Format("%i %i", code, index));
  lines.push_back("# Texts: language x y colour font align-h align-v text (250 = blank)");
  for (const FrontLabel &l : s.labels) {
    std::string text, bad;
    if (!ToCp437(l.text, text, &bad)) {
      out = "front texts: no code page 437 character for " + bad;
      return false;
    }
    // Done after the conversion, since 250 is a code page byte and not valid UTF-8 by itself.
    // Without it a text with blanks would look like several fields.
    for (char &c : text)
      if (c == ' ') c = '\xFA';
    lines.push_back(Format("%c %i %i %i %i %c %c ", l.language, l.x, l.y, l.colour, l.font,
                           l.hAlign, l.vAlign) + text);
  }
  lines.push_back("# Lines: language x1 y1 x2 y2 colour");
  out = CrLfLines(lines);
  return true;
}

IndexedPicture QuantiseSheet(const Sheet &s, Palette &pal, int first, int last) {
  QuantiseInput in;
  in.forced = s.forced;
  in.width = s.width;
  in.dither = 5;
  in.rgb.resize(in.forced.size());
  // Cairo requires a flush before the surface's pixels are read directly.
  cairo_surface_flush(s.image);
  for (int y = 0; y < s.height; y++)
    for (int x = 0; x < s.width; x++) {
      Rgba c = PixelAt(s.image, x, y);
      // Scales a 0-1 channel to a byte; the colour (1, 0.5, 0) becomes 255, 128, 0 and is packed
      // as 0xFF8000.
      auto q = [](double v) { return static_cast<unsigned>(std::lround(v * 255)) & 255; };
      in.rgb[y * s.width + x] = q(c.r) << 16 | q(c.g) << 8 | q(c.b);
    }
  // Must precede Quantise, which picks from the entries filled here. The caller's palette is
  // changed, and has to be the one saved with the picture.
  RefinePalette(pal, first, last, in);
  IndexedPicture pic;
  pic.w = s.width;
  pic.h = s.height;
  pic.pixels = Quantise(pal, first, last, in);
  return pic;
}

// names must hold at least as many entries as fields, as both are read with the same index.
bool WritePanelFiles(Sheet &s, const std::vector<std::string> &fields, const Bilingual *names,
                     const PanelFiles &files, const std::string &resDir, std::string &failure) {
  for (size_t i = 0; i < fields.size(); i++) {
    if (fields[i].empty()) {
      failure = Format("%s element %zu has no place on the panel", files.name, i);
      FreeSheet(s);
      return false;
    }
    AddElement(s, fields[i], names[i].english, names[i].german);
  }
  Palette pal;
  BasicPalette(pal, false);
  files.design(pal);
  IndexedPicture pic = QuantiseSheet(s, pal, 64, 255);
  std::string title = files.title, pel[2], ftx;
  std::string path = resDir + "/", code(1, files.code);
  bool ok = false;
  // All texts are built before the first write, so a text error leaves the existing files
  // untouched. A failed write stops the chain, but files written before it stay.
  if (!s.failure.empty()) failure = s.failure;
  else if (!PanelFileText(s, 'e', title + ", English", pel[0])) failure = pel[0];
  else if (!PanelFileText(s, 'g', title + ", German", pel[1])) failure = pel[1];
  else if (!FrontTextFile(s, title + " front texts", ftx)) failure = ftx;
  else if (!WriteBytes(path + "pcx/" + code + ".pcx", EncodePcx(pic, pal.rgb)) ||
           !WriteBytes(path + "pal/" + code + ".pal", EncodePalette(64, 255, pal.rgb + 64)) ||
           !WriteText(path + "pel/" + code + "e.pel", pel[0]) ||
           !WriteText(path + "pel/" + code + "g.pel", pel[1]) ||
           !WriteText(path + "txt/" + code + ".ftx", ftx))
    failure = std::string("cannot write the ") + files.name + " files under " + resDir;
  else
    ok = true;
  FreeSheet(s);
  return ok;
}
