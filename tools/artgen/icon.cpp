// pulmoicon BG.PCX SIZE OUT.PNG: the desktop icon, cut from the selection
// screen's picture (the lungs on their trachea, on the screen's dark
// blue) and scaled to SIZE x SIZE pixels, written as a PNG with rounded
// corners. The build makes the 48 and 128 pixel icons that an install
// puts beside the desktop entry.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "outfiles.h"

namespace {
// The square of the selection screen (800 x 600) that the icon shows.
constexpr int CUT_X = 505, CUT_Y = 160, CUT_SIZE = 295;

bool ReadFile(const char *path, Bytes &out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}
}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: pulmoicon BG.PCX SIZE OUT.PNG\n");
    return 2;
  }
  int size = std::atoi(argv[2]);
  if (size < 16 || size > 512) {
    std::fprintf(stderr, "pulmoicon: size %s is not 16-512\n", argv[2]);
    return 2;
  }
  Bytes bytes;
  IndexedPicture pic;
  unsigned char pal[256][3];
  if (!ReadFile(argv[1], bytes) || !DecodePcx(bytes, pic, pal)) {
    std::fprintf(stderr, "pulmoicon: %s is not an 8-bit PCX picture\n", argv[1]);
    return 1;
  }
  if (pic.w < CUT_X + CUT_SIZE || pic.h < CUT_Y + CUT_SIZE) {
    std::fprintf(stderr, "pulmoicon: %s is %ix%i, smaller than the selection screen\n", argv[1],
                 pic.w, pic.h);
    return 1;
  }
  // The cut-out in full colour.
  cairo_surface_t *cut = cairo_image_surface_create(CAIRO_FORMAT_RGB24, CUT_SIZE, CUT_SIZE);
  unsigned char *data = cairo_image_surface_get_data(cut);
  int stride = cairo_image_surface_get_stride(cut);
  cairo_surface_flush(cut);
  for (int y = 0; y < CUT_SIZE; y++)
    for (int x = 0; x < CUT_SIZE; x++) {
      const unsigned char *c = pal[pic.pixels[size_t(CUT_Y + y) * pic.w + CUT_X + x]];
      uint32_t *p = reinterpret_cast<uint32_t *>(data + y * stride) + x;
      *p = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
  cairo_surface_mark_dirty(cut);

  // Scaled down with a smoothing filter into a rounded square.
  cairo_surface_t *icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t *cr = cairo_create(icon);
  double r = size * 0.16;
  cairo_new_sub_path(cr);
  cairo_arc(cr, size - r, r, r, -M_PI / 2, 0);
  cairo_arc(cr, size - r, size - r, r, 0, M_PI / 2);
  cairo_arc(cr, r, size - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_clip(cr);
  cairo_scale(cr, double(size) / CUT_SIZE, double(size) / CUT_SIZE);
  cairo_set_source_surface(cr, cut, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_status_t status = cairo_surface_write_to_png(icon, argv[3]);
  cairo_surface_destroy(icon);
  cairo_surface_destroy(cut);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "pulmoicon: cannot write %s: %s\n", argv[3],
                 cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
