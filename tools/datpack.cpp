// datpack: packs the res/ tree into an Allegro 4 datafile, and appends a
// datafile to the executable so that load_datafile("#") finds it.
//
//   datpack RESDIR OUT.dat            every file of RESDIR/{pcx,pal,fnt,pel,
//                                     txt,log} becomes one object
//   datpack --append EXE RES.dat OUT  OUT = EXE + RES.dat as appended data
//
// The datafile is written unpacked: "slh." then the body "ALL.", the object
// count and the objects, all numbers big-endian. Pictures (.pcx) become
// bitmap objects of 8 bits per pixel, everything else data objects holding
// the file's bytes. Each object carries a NAME property (the name the
// program asks for, "txt/e.lan" -> "E_LAN") and an ORIG property (the file
// name relative to RESDIR). Objects are sorted by name, so the same tree
// always gives the same bytes; OUT.dat is left alone when its bytes would
// not change, so that a touched but unchanged file does not relink the
// program.
//
// Errors go to standard error naming the file, with exit code 1 (2 for a
// wrong command line). Outputs are written to a temporary file and renamed,
// so a failed run never leaves a half-written OUT behind.
#include <allegro.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "picture.h"
#include "resources.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The folders of res/ whose files become objects, in no particular order:
// the objects are sorted by name afterwards.
const char *const FOLDERS[] = {"pcx", "pal", "fnt", "pel", "txt", "log"};
static_assert(sizeof FOLDERS / sizeof FOLDERS[0] == 6);

// Bitmap objects store width and height in 16 bits; Allegro's reader is
// safe with anything up to 32767.
const int MAX_PICTURE_SIDE = 32767;

// The appended chunk's sizes are read back as signed 32-bit numbers.
const size_t MAX_BODY = 0x7fffffff - 16;

[[noreturn]] __attribute__((format(printf, 1, 2))) void Fail(const char *format, ...) {
  va_list args;
  va_start(args, format);
  fputs("datpack: ", stderr);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
  va_end(args);
  exit(1);
}

void Put16(Bytes &b, unsigned v) {
  b.push_back((unsigned char)(v >> 8));
  b.push_back((unsigned char)v);
}

void Put32(Bytes &b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back((unsigned char)(v >> shift));
}

// Four-character ids ("ALL.", "BMP ", "prop") are stored as their bytes in
// order, which is DAT_ID's big-endian number.
void PutId(Bytes &b, const char *id) { b.insert(b.end(), id, id + 4); }

void PutBytes(Bytes &b, const Bytes &data) { b.insert(b.end(), data.begin(), data.end()); }

// The whole file, or false with errno set.
bool ReadFile(const std::string &path, Bytes &out) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  unsigned char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = !ferror(f);
  int err = errno;
  fclose(f);
  errno = err;
  return ok;
}

Bytes ReadFileOrFail(const std::string &path, const char *what) {
  Bytes b;
  if (!ReadFile(path, b)) Fail("cannot read %s %s: %s", what, path.c_str(), strerror(errno));
  return b;
}

// Writes beside the target and renames, so readers never see half a file.
void WriteFile(const std::string &path, const Bytes &data, mode_t mode) {
  std::string tmp = path + ".XXXXXX";  // unique, so parallel runs cannot mix
  int fd = mkstemp(tmp.data());
  if (fd < 0) Fail("cannot create %s: %s", tmp.c_str(), strerror(errno));
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = errno;
      close(fd);
      unlink(tmp.c_str());
      Fail("cannot write %s: %s", tmp.c_str(), strerror(err));
    }
    done += (size_t)n;
  }
  // mkstemp makes the file 0600; the final mode is set here, where the umask
  // cannot take the execute bits away.
  if (fchmod(fd, mode) != 0 || close(fd) != 0 || rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    unlink(tmp.c_str());
    Fail("cannot write %s: %s", path.c_str(), strerror(err));
  }
}

// ---------------------------------------------------------------------------
// The res/ tree
// ---------------------------------------------------------------------------

struct Source {
  std::string name;  // object name, "E_LAN"
  std::string orig;  // relative file name, "txt/e.lan"
  std::string path;  // as opened
};

bool HasSuffix(const std::string &s, const char *suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// Same rule as the program's reader of a res/ tree: dotfiles and README are
// notes for the authors, not objects.
bool IsObjectFile(const char *fileName) {
  return fileName[0] != '.' && strcasecmp(fileName, "README") != 0;
}

void ListFolder(const std::string &resDir, const char *folder, std::vector<Source> &out) {
  std::string dirPath = resDir + "/" + folder;
  DIR *d = opendir(dirPath.c_str());
  if (!d) {
    if (errno == ENOENT) return;  // a tree need not have every folder
    Fail("cannot read resource folder %s: %s", dirPath.c_str(), strerror(errno));
  }
  while (dirent *e = readdir(d)) {
    if (!IsObjectFile(e->d_name)) continue;
    Source s;
    s.orig = std::string(folder) + "/" + e->d_name;
    s.path = dirPath + "/" + e->d_name;
    struct stat st;
    if (stat(s.path.c_str(), &st) != 0) Fail("cannot read %s: %s", s.path.c_str(), strerror(errno));
    if (!S_ISREG(st.st_mode)) {
      fprintf(stderr, "datpack: skipping %s: not a regular file\n", s.path.c_str());
      continue;
    }
    char name[256];  // d_name holds at most 255 characters
    ResourceNameOfFile(e->d_name, name, sizeof name);
    for (const char *c = name; *c; c++)
      if (*c <= ' ' || *c > '~')
        Fail("%s: the object name %s may hold only printable ASCII characters without blanks",
             s.orig.c_str(), name);
    s.name = name;
    out.push_back(s);
  }
  closedir(d);
}

std::vector<Source> ListTree(const std::string &resDir) {
  struct stat st;
  if (stat(resDir.c_str(), &st) != 0)
    Fail("cannot read resource folder %s: %s", resDir.c_str(), strerror(errno));
  if (!S_ISDIR(st.st_mode)) Fail("resource folder %s is not a folder", resDir.c_str());
  std::vector<Source> sources;
  for (const char *folder : FOLDERS) ListFolder(resDir, folder, sources);
  std::sort(sources.begin(), sources.end(),
            [](const Source &a, const Source &b) { return a.name < b.name; });
  for (size_t i = 1; i < sources.size(); i++)
    if (sources[i].name == sources[i - 1].name)
      Fail("%s and %s both give the object name %s", sources[i - 1].orig.c_str(),
           sources[i].orig.c_str(), sources[i].name.c_str());
  return sources;
}

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------

// Bitmap object contents: depth 8, width, height, then the pixel rows.
Bytes PictureContents(const Source &s) {
  // The library's loader trusts the header; the picture is checked first.
  Bytes file = ReadFileOrFail(s.path, "picture");
  if (file.size() < 128 || file[0] != 10) Fail("%s: not a readable 8-bit PCX picture", s.orig.c_str());
  if (file[3] == 8 && file[65] == 3)
    Fail("%s: a 24-bit PCX picture; the program needs 8-bit pictures", s.orig.c_str());
  char why[120];
  if (!CheckPcx(file.data(), file.size(), why, sizeof why))
    Fail("%s: not a usable picture: %s", s.orig.c_str(), why);
  PALETTE pal;  // pictures take their colours from the palette objects
  BITMAP *bmp = load_pcx(s.path.c_str(), pal);
  if (!bmp) Fail("%s: not a readable 8-bit PCX picture", s.orig.c_str());
  int depth = bitmap_color_depth(bmp), w = bmp->w, h = bmp->h;
  if (depth != 8) {
    destroy_bitmap(bmp);
    Fail("%s: a %d-bit PCX picture; the program needs 8-bit pictures", s.orig.c_str(), depth);
  }
  if (w > MAX_PICTURE_SIDE || h > MAX_PICTURE_SIDE) {
    destroy_bitmap(bmp);
    Fail("%s: %d x %d pixels is larger than a picture object can hold (%d x %d)",
         s.orig.c_str(), w, h, MAX_PICTURE_SIDE, MAX_PICTURE_SIDE);
  }
  Bytes b;
  b.reserve(6 + (size_t)w * h);
  Put16(b, 8);
  Put16(b, (unsigned)w);
  Put16(b, (unsigned)h);
  for (int y = 0; y < h; y++) b.insert(b.end(), bmp->line[y], bmp->line[y] + w);
  destroy_bitmap(bmp);
  return b;
}

void PutProperty(Bytes &b, const char *id, const std::string &text) {
  PutId(b, "prop");
  PutId(b, id);
  Put32(b, (uint32_t)text.size());
  b.insert(b.end(), text.begin(), text.end());
}

// One object: its properties, type, both sizes (equal: not compressed) and
// its contents.
void PutObject(Bytes &b, const Source &s) {
  bool picture = HasSuffix(s.orig, ".pcx");
  Bytes contents = picture ? PictureContents(s) : ReadFileOrFail(s.path, "resource file");
  if (contents.size() > MAX_BODY) Fail("%s: too large for a datafile object", s.orig.c_str());
  PutProperty(b, "NAME", s.name);
  PutProperty(b, "ORIG", s.orig);
  PutId(b, picture ? "BMP " : "DATA");
  Put32(b, (uint32_t)contents.size());
  Put32(b, (uint32_t)contents.size());
  PutBytes(b, contents);
}

int Pack(const std::string &resDir, const std::string &outPath) {
  // Only load_pcx is needed: no drivers, and pictures must keep their
  // palette indices exactly.
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) Fail("cannot start Allegro");
  set_color_depth(8);
  set_color_conversion(COLORCONV_NONE);

  std::vector<Source> sources = ListTree(resDir);
  Bytes out;
  PutId(out, "slh.");  // F_NOPACK_MAGIC: the rest is not compressed
  PutId(out, "ALL.");  // DAT_MAGIC
  Put32(out, (uint32_t)sources.size());
  for (const Source &s : sources) PutObject(out, s);
  if (out.size() - 4 > MAX_BODY) Fail("%s: too large for a datafile", outPath.c_str());

  Bytes old;
  if (ReadFile(outPath, old) && old == out) {
    printf("datpack: %s unchanged (%zu objects)\n", outPath.c_str(), sources.size());
    return 0;
  }
  WriteFile(outPath, out, 0644);
  printf("datpack: packed %zu objects into %s (%zu bytes)\n", sources.size(), outPath.c_str(),
         out.size());
  return 0;
}

// ---------------------------------------------------------------------------
// Appending to the executable
// ---------------------------------------------------------------------------

// OUT = EXE, a chunk header (packed and unpacked size, both n), the n bytes
// of datafile body from "ALL." on, then "slh+" and n + 16, the distance from
// the chunk header to the end of the file.
int Append(const std::string &exePath, const std::string &datPath, const std::string &outPath) {
  Bytes exe = ReadFileOrFail(exePath, "executable");
  Bytes dat = ReadFileOrFail(datPath, "datafile");
  if (dat.size() >= 4 && memcmp(dat.data(), "slh!", 4) == 0)
    Fail("%s: compressed datafiles cannot be appended; pack it unpacked", datPath.c_str());
  if (dat.size() < 12 || memcmp(dat.data(), "slh.", 4) != 0 || memcmp(dat.data() + 4, "ALL.", 4) != 0)
    Fail("%s: not an unpacked datafile (it must begin with \"slh.ALL.\")", datPath.c_str());
  if (exe.size() >= 8 && memcmp(exe.data() + exe.size() - 8, "slh+", 4) == 0)
    Fail("%s: already carries an appended datafile; append to the plain executable",
         exePath.c_str());
  size_t n = dat.size() - 4;
  if (n > MAX_BODY) Fail("%s: too large to append", datPath.c_str());

  Bytes out;
  out.reserve(exe.size() + n + 16);
  PutBytes(out, exe);
  Put32(out, (uint32_t)n);
  Put32(out, (uint32_t)n);
  out.insert(out.end(), dat.begin() + 4, dat.end());
  PutId(out, "slh+");  // F_EXE_MAGIC
  Put32(out, (uint32_t)(n + 16));
  WriteFile(outPath, out, 0755);
  return 0;
}

void Usage() {
  fputs("usage: datpack RESDIR OUT.dat\n"
        "       datpack --append EXE RES.dat OUT\n",
        stderr);
  exit(2);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && argv[1][0] != '-') return Pack(argv[1], argv[2]);
  if (argc == 5 && strcmp(argv[1], "--append") == 0) return Append(argv[2], argv[3], argv[4]);
  Usage();
}
