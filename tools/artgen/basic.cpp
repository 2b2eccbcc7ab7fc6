// Basic colours and the cursor pictures.
#include "basic.h"

#include <cmath>
#include <cstring>

#include "outfiles.h"

namespace {
// One basic colour: its value, and the alternative palette's value.
struct BasicEntry {
  unsigned char rgb[3], alt[3];
  const char *use;
};

// The screen is dark: the text window, curve window and info line sit on
// near-black, so every text and curve colour is light and saturated enough
// to read there. Grey and inverted-grey tint levels fix their own greys.
const BasicEntry BasicColours[32] = {
    {{0, 0, 0}, {0, 0, 0}, "black, transparent in sprites"},
    {{10, 12, 18}, {10, 12, 18}, "screen background"},
    {{176, 180, 190}, {176, 180, 190}, "frames, normal text"},
    {{220, 222, 228}, {220, 222, 228}, "light grey"},
    {{255, 0, 255}, {255, 0, 255}, "scheme outlines"},
    {{255, 255, 255}, {168, 176, 190}, "info text: over an element / not"},
    {{255, 236, 140}, {176, 164, 110}, "second highlight"},
    {{96, 224, 112}, {96, 224, 112}, "green: links, button labels"},
    {{255, 228, 64}, {255, 228, 64}, "yellow: popup highlight, marker 0"},
    {{255, 96, 84}, {255, 96, 84}, "red"},
    {{112, 164, 255}, {112, 164, 255}, "blue: anchors"},
    {{128, 232, 248}, {128, 232, 248}, "cyan: popup title, marker 1"},
    {{30, 44, 80}, {104, 52, 22}, "info line: normal / button held"},
    {{20, 62, 54}, {20, 62, 54}, "live-field background"},
    {{92, 106, 134}, {92, 106, 134}, "curve grid, ticks, units"},
    {{132, 144, 168}, {132, 144, 168}, "curve zero lines"},
    {{255, 226, 60}, {255, 226, 60}, "curve 1"},
    {{150, 130, 34}, {255, 246, 176}, "curve 1 frozen, blinking"},
    {{84, 228, 255}, {84, 228, 255}, "curve 2"},
    {{36, 112, 132}, {196, 244, 255}, "curve 2 frozen, blinking"},
    {{255, 112, 196}, {255, 112, 196}, "curve 3"},
    {{132, 52, 100}, {255, 204, 232}, "curve 3 frozen, blinking"},
    {{255, 255, 255}, {255, 255, 255}, "white"},
    {{200, 40, 40}, {200, 40, 40}, "deep red"},
    {{36, 76, 168}, {36, 76, 168}, "popup frame and entry text"},
    {{92, 96, 106}, {92, 96, 106}, "dark grey"},
    {{164, 170, 182}, {164, 170, 182}, "metal grey"},
    {{128, 192, 255}, {128, 192, 255}, "light blue"},
    {{6, 6, 8}, {6, 6, 8}, "outline black"},
    {{238, 240, 244}, {238, 240, 244}, "off-white"},
    {{40, 44, 54}, {40, 44, 54}, "shadow"},
    {{214, 218, 226}, {214, 218, 226}, "popup background"},
};

// Cursor pixels: '.' transparent, 'X' outline, 'o' white, '+' metal grey,
// 'd' dark grey, 'b' light blue, 'r' red.
int CursorColour(char c) {
  switch (c) {
    case 'X': return COL_OUTLINE;
    case 'o': return COL_WHITE;
    case '+': return COL_METAL;
    case 'd': return COL_DARK_GREY;
    case 'b': return COL_LIGHT_BLUE;
    case 'r': return COL_DEEP_RED;
    default: return COL_TRANSPARENT;
  }
}

// A pointing hand, the index finger's tip is the hot spot.
const char *const HandRows[25] = {
    "......XX..............",
    ".....XooX.............",
    ".....XooX.............",
    ".....XooX.............",
    ".....XooX.............",
    ".....XooXXX...........",
    ".....XooXooXXX........",
    ".....XooXooXooXX......",
    "..XX.XooXooXooXoX.....",
    ".XooXXooXooXooXooX....",
    ".Xo+oXoooooooooo+X....",
    "..Xo+Xooooooooooo+X...",
    "..Xo+ooooooooooooo+X..",
    "...Xooooooooooooo++X..",
    "...Xo+ooooooooooo+X...",
    "....Xoooooooooooo+X...",
    "....Xooooooooooo++X...",
    ".....Xoooooooooo+X....",
    ".....Xoooooooooo+X....",
    "......Xooooooooo+X....",
    "......Xoooooooo++X....",
    "......XXXXXXXXXXXX....",
    "......X+++++++++dX....",
    "......XXXXXXXXXXXX....",
    "......................",
};

// An arrow with its tip at the top left.
const char *const ArrowRows[16] = {
    "X...............",
    "XX..............",
    "XoX.............",
    "XooX............",
    "XoooX...........",
    "XooooX..........",
    "XoooooX.........",
    "XooooooX........",
    "XoooooooX.......",
    "XooooooooX......",
    "XoooooXXXXX.....",
    "XooXooX.........",
    "XoX.XooX........",
    "XX..XooX........",
    "X....XooX.......",
    ".....XXX........",
};

// The syringe lies on the diagonal, needle tip at the top left. Each pixel
// is classified by its distance u along the axis and v across it.
char SyringePixel(int x, int y) {
  int votes[128] = {};
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) {
      double px = x + (i + 0.5) / 3, py = y + (j + 0.5) / 3;
      double u = (px + py) / std::sqrt(2.0), v = std::fabs(px - py) / std::sqrt(2.0);
      char c = '.';
      if (u < 0.6) c = '.';
      else if (u < 7.0) c = v < 0.55 ? (u < 2.5 ? 'X' : 'd') : '.';     // needle
      else if (u < 9.0) c = v < 1.4 ? 'd' : '.';                        // hub
      else if (u < 20.5) {                                              // barrel
        if (v < 2.0) c = u < 15.5 ? 'b' : 'o';
        else if (v < 2.9) c = 'X';
        if (u > 9.9 && u < 20.5 && v < 2.0 && std::fmod(u, 2.5) < 0.5) c = 'X';  // scale
      } else if (u < 21.6) c = v < 4.4 ? 'X' : '.';                     // finger flange
      else if (u < 25.5) c = v < 0.9 ? '+' : '.';                       // plunger rod
      else if (u < 26.9) c = v < 2.6 ? 'X' : '.';                       // thumb rest
      votes[static_cast<int>(c)]++;
    }
  // The majority of the nine samples; ties favour the outline.
  const char order[] = {'X', 'd', 'b', 'o', '+', '.'};
  char best = '.';
  int bestVotes = 0;
  for (char c : order)
    if (votes[static_cast<int>(c)] > bestVotes) best = c, bestVotes = votes[static_cast<int>(c)];
  return best;
}

IndexedPicture CursorPicture(int index) {
  const CursorShape &c = CursorShapes[index];
  IndexedPicture pic;
  pic.w = c.w;
  pic.h = c.h;
  pic.pixels.resize(c.w * c.h);
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      char p = index == 0 ? HandRows[y][x] : index == 2 ? ArrowRows[y][x] : SyringePixel(x, y);
      pic.pixels[y * c.w + x] = static_cast<unsigned char>(CursorColour(p));
    }
  return pic;
}
}  // namespace

const CursorShape CursorShapes[3] = {
    {"hand", "hand.pcx", 22, 25, 6, 1},
    {"spritze", "spritze.pcx", 20, 20, 1, 1},
    {"pfeil", "pfeil.pcx", 16, 16, 0, 0},
};

void BasicPalette(Palette &pal, bool alternative) {
  for (int i = 0; i < 32; i++) {
    const unsigned char *v = alternative ? BasicColours[i].alt : BasicColours[i].rgb;
    SetColour(pal, i, Rgb8(v[0], v[1], v[2]), false);
  }
}

bool WriteBasicArt(const std::string &resDir, std::string &failure) {
  Palette basic, alternative;
  BasicPalette(basic, false);
  BasicPalette(alternative, true);
  // The alternative palette declares 32-63 like the small pictures' palettes;
  // the program reads its 32 colours as alternatives of 0-31.
  if (!WriteBytes(resDir + "/pal/farben1.pal", EncodePalette(0, 31, basic.rgb)) ||
      !WriteBytes(resDir + "/pal/farben2.pal", EncodePalette(32, 63, alternative.rgb))) {
    failure = "cannot write the basic palettes under " + resDir + "/pal";
    return false;
  }
  unsigned char full[256][3] = {};
  std::memcpy(full, basic.rgb, 32 * 3);
  for (int i = 0; i < 3; i++) {
    std::string path = resDir + "/pcx/" + CursorShapes[i].file;
    if (!WriteBytes(path, EncodePcx(CursorPicture(i), full))) {
      failure = "cannot write " + path;
      return false;
    }
  }
  return true;
}
