// Resource objects, from the appended datafile or from a res/ tree.
#include "resources.h"

#include <allegro.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "picture.h"
#include "platform.h"
#include "util.h"

namespace {
constexpr int RESOURCE_LIMIT = 64 << 20;  // bytes of one object

// A picture sets bitmap and anything else sets data; ResourceData and ResourceBitmap tell the
// kinds apart by testing for null. The struct owns neither pointer: data belongs to the datafile
// or to ownedData, and FreeResources releases the bitmaps.
struct Object {
  std::string name;
  const unsigned char *data = nullptr;  // data objects
  int size = 0;
  BITMAP *bitmap = nullptr;  // picture objects
};
struct Resources {
  DATAFILE *datafile = nullptr;
  std::vector<Object> objects;
  // Growth of the outer vector moves the inner ones, and a moved vector keeps its heap block, so
  // the data pointers held by objects stay valid as files are added.
  std::vector<std::vector<unsigned char>> ownedData;  // read from a res/ tree
} Loaded;

const Object *Find(const char *name) {
  for (const Object &o : Loaded.objects)
    if (o.name == name) return &o;
  return nullptr;
}

bool EndsWith(const std::string &s, const char *suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

bool ReadWholeFile(const char *path, std::vector<unsigned char> &out) {
  FILE *f = fopen(path, "rb");
  if (!f) return false;
  unsigned char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  fclose(f);
  return true;
}

// The casts come before the shifts because a byte of 128 or more shifted by 24 would not fit a
// signed int. The bytes 0, 0, 4, 16 give 1040.
unsigned ReadBigEndian32(const unsigned char *p) {
  return (unsigned)p[0] << 24 | (unsigned)p[1] << 16 | (unsigned)p[2] << 8 | p[3];
}

// The appended datafile ends with "slh+" and the distance from its chunk
// header to the end of the file. Allegro's own "#" lookup needs the
// executable's name, which the headless system driver does not know, so
// the chunk is copied into a temporary datafile and loaded from there.
DATAFILE *LoadAppendedDatafile() {
  std::vector<unsigned char> exe;
  if (!ReadWholeFile("/proc/self/exe", exe) || exe.size() < 16) return nullptr;
  const unsigned char *tail = exe.data() + exe.size() - 8;
  if (memcmp(tail, "slh+", 4) != 0) return nullptr;
  unsigned distance = ReadBigEndian32(tail + 4);
  // The distance spans an 8-byte chunk header, the packed bytes and the 8-byte trailer: 1000
  // packed bytes make 1016. The upper bound keeps chunk inside exe.
  if (distance < 16 || distance > exe.size()) return nullptr;
  const unsigned char *chunk = exe.data() + exe.size() - distance;
  unsigned packed = ReadBigEndian32(chunk), unpacked = ReadBigEndian32(chunk + 4);
  // Equal sizes are required because the bytes are copied out as they stand, with no unpacking. If
  // packed + 16 wraps around, the sum is at most 15, which the lower bound on distance has already
  // ruled out, so the copy below cannot run past exe.
  if (packed != unpacked || packed + 16 != distance) return nullptr;
  char path[] = "/tmp/pulmo-res-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return nullptr;
  bool ok = write(fd, "slh.", 4) == 4 && write(fd, chunk + 8, packed) == (ssize_t)packed;
  close(fd);
  DATAFILE *d = ok ? load_datafile(path) : nullptr;
  unlink(path);
  return d;
}

bool LoadFromDatafile() {
  // Must come before loading: it keeps 8-bit pictures as palette indices whatever the colour depth
  // of the screen.
  set_color_conversion(COLORCONV_NONE);
  Loaded.datafile = Platform.headless ? LoadAppendedDatafile() : load_datafile("#");
  if (!Loaded.datafile) return false;
  for (DATAFILE *d = Loaded.datafile; d->type != DAT_END; d++) {
    Object o;
    o.name = get_datafile_property(d, DAT_NAME);
    if (d->type == DAT_BITMAP) o.bitmap = (BITMAP *)d->dat;
    else {
      o.data = (const unsigned char *)d->dat;
      o.size = (int)d->size;
    }
    Loaded.objects.push_back(o);
  }
  return true;
}

bool LoadFromTree(const char *dir) {
  static const char *folders[] = {"pcx", "pal", "fnt", "pel", "txt", "log"};
  set_color_conversion(COLORCONV_NONE);
  bool any = false;
  for (const char *folder : folders) {
    std::string path = std::string(dir) + "/" + folder;
    DIR *d = opendir(path.c_str());
    if (!d) continue;
    while (dirent *e = readdir(d)) {
      if (e->d_name[0] == '.' || strcasecmp(e->d_name, "README") == 0) continue;
      std::string file = path + "/" + e->d_name;
      struct stat st;
      if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      char name[256];
      ResourceNameOfFile(e->d_name, name, sizeof name);
      // The folder is not part of the name, so pal/a.b and txt/A_B would both be A_B. Stopping
      // here keeps Find from quietly returning whichever was read first.
      if (Find(name)) FatalError("resource object %s: two files give this name (%s)", name, file.c_str());
      Object o;
      o.name = name;
      std::vector<unsigned char> bytes;
      if (!ReadWholeFile(file.c_str(), bytes)) continue;
      if (bytes.size() > (size_t)RESOURCE_LIMIT)
        FatalError("resource %s: %s is larger than %i bytes", name, file.c_str(), RESOURCE_LIMIT);
      if (EndsWith(file, ".pcx")) {
        char why[120];
        if (!CheckPcx(bytes.data(), bytes.size(), why, sizeof why))
          FatalError("resource %s: %s is not a usable picture: %s", name, file.c_str(), why);
        o.bitmap = PcxFromBytes(bytes.data(), bytes.size(), nullptr);
        if (!o.bitmap || bitmap_color_depth(o.bitmap) != 8)
          FatalError("resource %s: %s is not an 8-bit PCX picture", name, file.c_str());
      } else {
        // An empty file is data too (of no bytes); its reader says what
        // is missing.
        bytes.push_back(0);
        Loaded.ownedData.push_back(std::move(bytes));
        o.data = Loaded.ownedData.back().data();
        // The extra zero byte is left out of the size: a 3-byte file stores 4 bytes and reports 3.
        // It also gives an empty file a non-null pointer, which ResourceData relies on.
        o.size = (int)Loaded.ownedData.back().size() - 1;
      }
      Loaded.objects.push_back(o);
      any = true;
    }
    closedir(d);
  }
  return any;
}
}  // namespace

// Drops the path, then turns dots into underscores and letters into capitals. A name longer than n
// - 1 characters is cut, and n must be at least 1 for the terminator.
void ResourceNameOfFile(const char *fileName, char *name, int n) {
  const char *base = strrchr(fileName, '/');
  base = base ? base + 1 : fileName;
  int i = 0;
  for (; base[i] && i < n - 1; i++) {
    unsigned char c = (unsigned char)base[i];
    name[i] = c == '.' ? '_' : (char)toupper(c);
  }
  name[i] = 0;
}

bool LoadResources(const char *dir) {
  FreeResources();
  return dir ? LoadFromTree(dir) : LoadFromDatafile();
}

// unload_datafile also frees the bitmaps inside the datafile, so only those from a res/ tree are
// destroyed one by one. Pointers handed out earlier are dead afterwards, also when LoadResources
// calls this before a reload.
void FreeResources() {
  if (Loaded.datafile) unload_datafile(Loaded.datafile);
  else
    for (Object &o : Loaded.objects)
      if (o.bitmap) destroy_bitmap(o.bitmap);
  Loaded.datafile = nullptr;
  Loaded.objects.clear();
  Loaded.ownedData.clear();
}

bool ResourceExists(const char *name) { return Find(name) != nullptr; }

const unsigned char *ResourceData(const char *name, int *size) {
  const Object *o = Find(name);
  if (!o) FatalError("resource object %s is missing", name);
  if (!o->data) FatalError("resource object %s is a picture, not data", name);
  if (size) *size = o->size;
  return o->data;
}

BITMAP *ResourceBitmap(const char *name) {
  const Object *o = Find(name);
  if (!o) FatalError("resource object %s is missing", name);
  if (!o->bitmap) FatalError("resource object %s is not a picture", name);
  return o->bitmap;
}
