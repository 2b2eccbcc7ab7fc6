// pictgen RESDIR [OUTDIR]: draws the small pictures and writes them with
// their palettes — pcx/modelle.pcx, pcx/modellg.pcx and pal/modell.pal (the
// lung model), pcx/kolpa.pcx, pcx/tuvix.pcx, pcx/popup.pcx, pcx/untersch.pcx
// with pal/kolpa.pal, pal/tuvix.pal, pal/popup.pal, pal/untersch.pal — under
// OUTDIR (default RESDIR). The lettering comes from RESDIR/fnt.
//
// Every picture uses the basic colours 0-31 as the text window shows them
// and its palette's colours 32-63. Only one set of colours 32-63 is on the
// screen at a time, that of the picture drawn last, so pictures that may
// stand together share one palette: the two lung-model pictures, and the
// portraits, the logo and the signature. Each group is quantised at once.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "basic.h"
#include "outfiles.h"
#include "pictures.h"
#include "quantise.h"

namespace {
// Basic colours a picture must not use: 0 is transparent in sprites, 4 the
// outline colour of the "Scheme" command, and 5, 6, 12, 17, 19 and 21 change
// while the program runs (highlights, a held button, blinking curves).
const int UnstableBasic[] = {0, 4, 5, 6, 12, 17, 19, 21};

struct Ramp {
  Rgba from, to;
  int n;
};

// Designed ramps of the lung model: lung tissue, the ventilator's panel.
const Ramp ModelRamps[] = {
    {Rgb8(44, 22, 34), Rgb8(150, 70, 92), 6},   // lungs and trachea
    {Rgb8(22, 30, 46), Rgb8(62, 84, 116), 4},   // ventilator panel, tubing
};

// Designed ramp of the portraits, logo and signature: skin, from the
// shade of the darker to the light of the lighter face, so that the edges
// of both faces find their steps. The flat colours come from refinement.
const Ramp PortraitRamps[] = {
    {Rgb8(120, 70, 52), Rgb8(250, 214, 186), 6},  // skin
};

struct Picture {
  const char *file;  // under pcx/
  int w, h;
  cairo_surface_t *drawing;
};

// Quantises a group of pictures into 0-63 with one palette and writes the
// pictures and the palette objects.
bool WriteGroup(const std::string &out, std::vector<Picture> pics, const Ramp *ramps, int nRamps,
                const std::vector<const char *> &palettes) {
  QuantiseInput in;
  for (Picture &p : pics) AppendColours(p.drawing, in.rgb);
  in.forced.assign(in.rgb.size(), -1);
  Palette pal;
  BasicPalette(pal, false);
  for (int i = 0; i < 32; i++) pal.matchable[i] = true;
  for (int i : UnstableBasic) pal.matchable[i] = false;
  int next = 32;
  for (int i = 0; i < nRamps; i++) AddRamp(pal, next, ramps[i].from, ramps[i].to, ramps[i].n);
  RefinePalette(pal, 0, 63, in);
  std::vector<unsigned char> indices = Quantise(pal, 0, 63, in);
  unsigned char full[256][3] = {};
  std::memcpy(full, pal.rgb, 64 * 3);
  size_t at = 0;
  for (Picture &p : pics) {
    IndexedPicture pic;
    pic.w = p.w;
    pic.h = p.h;
    pic.pixels.assign(indices.begin() + at, indices.begin() + at + p.w * p.h);
    at += p.w * p.h;
    cairo_surface_destroy(p.drawing);
    std::string path = out + "/pcx/" + p.file;
    if (!WriteBytes(path, EncodePcx(pic, full))) {
      std::fprintf(stderr, "pictgen: cannot write %s\n", path.c_str());
      return false;
    }
  }
  for (const char *name : palettes) {
    std::string path = out + "/pal/" + name;
    if (!WriteBytes(path, EncodePalette(32, 63, pal.rgb + 32))) {
      std::fprintf(stderr, "pictgen: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

bool LoadFont(const std::string &path, std::vector<unsigned char> &bytes, RawFont &font) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const char *reason = "cannot read it";
  if (!bytes.empty() && ParseRawFont(bytes.data(), static_cast<int>(bytes.size()), font, &reason))
    return true;
  std::fprintf(stderr, "pictgen: font %s: %s\n", path.c_str(), reason);
  return false;
}
}  // namespace

Rgba Basic(int index) {
  static Palette basic;
  static bool made = false;
  if (!made) BasicPalette(basic, false), made = true;
  return Rgb8(basic.rgb[index][0], basic.rgb[index][1], basic.rgb[index][2]);
}

namespace {
// The glyph rows of one code-page-437 string, drawn with a colour.
void DrawCp437(cairo_surface_t *s, const RawFont &font, int x, int y, const std::string &text,
               const Rgba &c) {
  for (unsigned char ch : text) {
    int w = GlyphWidth(font, ch);
    for (int r = 0; r < font.height; r++) {
      const unsigned char *row = GlyphRow(font, ch, r);
      for (int k = 0; k < font.cellWidth; k++)
        if (row[k / 8] & (0x80 >> (k % 8))) BlendPixel(s, x + k, y + r, c);
    }
    x += w;
  }
}

std::string Cp437(const char *utf8) {
  std::string out, bad;
  if (!ToCp437(utf8, out, &bad)) {
    std::fprintf(stderr, "pictgen: no code page 437 character for \"%s\"\n", bad.c_str());
    std::exit(1);
  }
  return out;
}
}  // namespace

int LetteringWidth(const RawFont &font, const char *utf8, bool bold) {
  int w = 0;
  for (unsigned char ch : Cp437(utf8)) w += GlyphWidth(font, ch);
  return w - 1 + (bold ? 1 : 0);  // without the blank column after the last glyph
}

void Lettering(cairo_surface_t *s, const RawFont &font, int x, int y, const char *utf8,
               const Rgba &c, bool bold) {
  std::string text = Cp437(utf8);
  DrawCp437(s, font, x, y, text, c);
  if (bold) DrawCp437(s, font, x + 1, y, text, c);
}

void LetteringCentred(cairo_surface_t *s, const RawFont &font, double cx, int y,
                      const char *utf8, const Rgba &c, bool bold) {
  int w = LetteringWidth(font, utf8, bold);
  Lettering(s, font, static_cast<int>(cx - w / 2.0 + 0.5), y, utf8, c, bold);
}

cairo_surface_t *PictureSurface(int w, int h) {
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t *cr = cairo_create(s);
  SetSource(cr, Basic(PB_BACKGROUND));
  cairo_paint(cr);
  cairo_destroy(cr);
  return s;
}

int main(int argc, char **argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: pictgen RESDIR [OUTDIR]\n");
    return 2;
  }
  std::string res = argv[1], out = argc == 3 ? argv[2] : argv[1];
  std::vector<unsigned char> large, medium, small;
  PictureFonts fonts;
  if (!LoadFont(res + "/fnt/font.fnt", large, fonts.large) ||
      !LoadFont(res + "/fnt/sv07x12.fnt", medium, fonts.medium) ||
      !LoadFont(res + "/fnt/f07x09na.fnt", small, fonts.small))
    return 1;
  bool ok = WriteGroup(out,
                       {{"modelle.pcx", 384, 238, DrawLungModel(fonts, false)},
                        {"modellg.pcx", 384, 238, DrawLungModel(fonts, true)}},
                       ModelRamps, std::size(ModelRamps), {"modell.pal"}) &&
            WriteGroup(out,
                       {{"kolpa.pcx", 64, 84, DrawPortraitKolpa()},
                        {"tuvix.pcx", 64, 84, DrawPortraitTuvix()},
                        {"popup.pcx", 160, 56, DrawLogo()},
                        {"untersch.pcx", 96, 28, DrawSignature()}},
                       PortraitRamps, std::size(PortraitRamps),
                       {"kolpa.pal", "tuvix.pal", "popup.pal", "untersch.pal"});
  return ok ? 0 : 1;
}
