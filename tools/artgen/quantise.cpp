// Designed palettes, their deterministic refinement, and nearest-colour
// quantisation.
#include "quantise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

// Turns drawn colours into palette indices. Designed colours and ramps go into the Palette first,
// RefinePalette then gives the undefined slots of a range to the colours matched worst, and
// Quantise maps pixels to indices. The Palette carries the state between them: defined marks a
// taken slot, matchable one that NearestEntry may pick. Reserved and ramp entries therefore have
// to be set before RefinePalette, which leaves no slot of its range undefined.
void SetColour(Palette &pal, int index, const Rgba &c, bool matchable) {
  auto q = [](double v) {
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  pal.rgb[index][0] = q(c.r);
  pal.rgb[index][1] = q(c.g);
  pal.rgb[index][2] = q(c.b);
  pal.defined[index] = true;
  pal.matchable[index] = matchable;
}

// next ends just past the last entry written, so ramps can be chained. With n = 3 the mix factors
// are 0, 0.5 and 1; n = 1 gives a alone. A ramp that reaches index 256 is cut short.
void AddRamp(Palette &pal, int &next, const Rgba &a, const Rgba &b, int n) {
  for (int i = 0; i < n; i++) {
    while (next < 256 && pal.defined[next]) next++;  // skip reserved entries
    if (next >= 256) return;
    SetColour(pal, next++, Mix(a, b, n > 1 ? static_cast<double>(i) / (n - 1) : 0.0), true);
  }
}

namespace {
// Weighted squared distance ("red mean" weights): closer to what the eye
// sees than plain RGB, and integer, so the choice never depends on rounding.
long Distance(int r1, int g1, int b1, int r2, int g2, int b2) {
  // The mean red shifts weight between red and blue: at rm = 0 red counts about 2 and blue about
  // 3, at rm = 255 the reverse, green 4 throughout.
  long rm = (r1 + r2) / 2;
  long dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
  return ((512 + rm) * dr * dr >> 8) + 4 * dg * dg + ((767 - rm) * db * db >> 8);
}

long EntryDistance(const Palette &pal, int i, unsigned rgb) {
  return Distance(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255, pal.rgb[i][0], pal.rgb[i][1],
                  pal.rgb[i][2]);
}
}  // namespace

// Equal distances go to the lowest index. With no matchable entry in the range the result is
// first, so a caller that cares has to check that entry itself.
int NearestEntry(const Palette &pal, int first, int last, unsigned rgb) {
  int best = -1;
  long bestD = 0;
  for (int i = first; i <= last; i++) {
    if (!pal.defined[i] || !pal.matchable[i]) continue;
    long d = EntryDistance(pal, i, rgb);
    if (best < 0 || d < bestD) best = i, bestD = d;
  }
  return best < 0 ? first : best;
}

void AppendColours(cairo_surface_t *picture, std::vector<unsigned> &rgb) {
  cairo_surface_flush(picture);
  const unsigned char *data = cairo_image_surface_get_data(picture);
  int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  int stride = cairo_image_surface_get_stride(picture);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      unsigned v;  // ARGB32 in native order; opaque, so premultiplying changed nothing
      std::memcpy(&v, data + y * stride + 4 * x, 4);
      rgb.push_back(v & 0xFFFFFF);
    }
}

void RefinePalette(Palette &pal, int first, int last, const QuantiseInput &in) {
  // Distinct colours with their pixel counts, in colour order.
  std::map<unsigned, long> counts;
  // Forced pixels are left out: their index is fixed, so their colour needs no entry.
  for (size_t i = 0; i < in.rgb.size(); i++)
    if (in.forced[i] < 0) counts[in.rgb[i]]++;
  std::vector<unsigned> colours;
  std::vector<long> weight, best;
  for (auto &[c, n] : counts) {
    colours.push_back(c);
    weight.push_back(n);
    int e = NearestEntry(pal, first, last, c);
    best.push_back(pal.defined[e] && pal.matchable[e] ? EntryDistance(pal, e, c) : 1L << 40);
  }
  // One slot is filled per pass, and best is lowered afterwards, so the next pass sees only the
  // error that still remains.
  for (int slot = first; slot <= last; slot++) {
    if (pal.defined[slot]) continue;
    // The 4-bit-per-channel cell carrying most error (count x distance);
    // its pixels' mean colour becomes the new entry.
    std::vector<double> cellError(4096, 0.0);
    std::vector<std::array<double, 4>> cellSum(4096, {0, 0, 0, 0});
    for (size_t k = 0; k < colours.size(); k++) {
      unsigned c = colours[k];
      // The top four bits of each channel form the cell number: 0x1A2B3C falls into cell 0x123.
      unsigned cell = (c >> 20 & 15) << 8 | (c >> 12 & 15) << 4 | (c >> 4 & 15);
      // EntryDistance is squared, hence the root. The error also weights the mean below, pulling
      // the new entry towards the colours matched worst; exact ones contribute nothing.
      double e = static_cast<double>(weight[k]) * std::sqrt(static_cast<double>(best[k]));
      cellError[cell] += e;
      auto &s = cellSum[cell];
      s[0] += e * (c >> 16 & 255);
      s[1] += e * (c >> 8 & 255);
      s[2] += e * (c & 255);
      s[3] += e;
    }
    unsigned pick = 0;
    double pickError = -1;
    for (unsigned cell = 0; cell < 4096; cell++)
      if (cellError[cell] > pickError) pick = cell, pickError = cellError[cell];
    // s[3] of the picked cell equals pickError, so this exit also keeps the division below from
    // dividing by zero.
    if (pickError <= 0) break;  // every colour already exact
    auto &s = cellSum[pick];
    SetColour(pal, slot, {s[0] / s[3] / 255, s[1] / s[3] / 255, s[2] / s[3] / 255, 1}, true);
    for (size_t k = 0; k < colours.size(); k++)
      best[k] = std::min(best[k], EntryDistance(pal, slot, colours[k]));
  }
  // Entries still empty (a picture with few colours) repeat black.
  for (int slot = first; slot <= last; slot++)
    if (!pal.defined[slot]) SetColour(pal, slot, {0, 0, 0, 1}, false);
}

std::vector<unsigned char> Quantise(const Palette &pal, int first, int last,
                                    const QuantiseInput &in) {
  static const int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  std::vector<unsigned char> out(in.rgb.size());
  std::map<unsigned long, int> cache;
  for (size_t i = 0; i < in.rgb.size(); i++) {
    if (in.forced[i] >= 0) {
      out[i] = static_cast<unsigned char>(in.forced[i]);
      continue;
    }
    unsigned c = in.rgb[i];
    int b = 0;
    if (in.width > 0 && in.dither > 0) b = Bayer[i / in.width % 4][i % in.width % 4];
    // Colour and matrix value together decide the result within one call, so they make a complete
    // cache key: 24 bits of colour above 4 bits of b.
    unsigned long key = static_cast<unsigned long>(c) << 4 | b;
    auto it = cache.find(key);
    if (it == cache.end()) {
      // The shift is centred on zero: with dither 8, b = 0 gives -4 and b = 15 gives 4. All three
      // channels move alike, and without dither the shift is 0.
      int shift = static_cast<int>(std::lround(((b + 0.5) / 16 - 0.5) * in.dither));
      auto ch = [&](int k) { return static_cast<unsigned>(std::clamp(static_cast<int>(c >> k & 255) + shift, 0, 255)); };
      it = cache.emplace(key, NearestEntry(pal, first, last, ch(16) << 16 | ch(8) << 8 | ch(0))).first;
    }
    out[i] = static_cast<unsigned char>(it->second);
  }
  return out;
}
