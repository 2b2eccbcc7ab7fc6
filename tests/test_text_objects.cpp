// Every text object under res/ is code page 437 with CR LF line ends, as the
// fonts and the line readers expect. An editor's UTF-8 shows up here before
// a trainee sees "Ã¼" instead of "ü".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t MAX_LINE = 255;  // bytes, line end excluded

bool Continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Length of a well-formed UTF-8 sequence of two or more bytes at i, else 0.
int Utf8SequenceAt(const std::string &s, size_t i) {
  unsigned char lead = (unsigned char)s[i];
  int n = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
        : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (int k = 1; k < n; k++)
    if (!Continuation((unsigned char)s[i + k])) return 0;
  unsigned char second = (unsigned char)s[i + 1];
  if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
  if (lead == 0xED && second > 0x9F) return 0;  // surrogate
  if (lead == 0xF0 && second < 0x90) return 0;  // overlong
  if (lead == 0xF4 && second > 0x8F) return 0;  // beyond U+10FFFF
  return n;
}

// The faults of one text object, each naming its line (from 1).
std::vector<std::string> TextObjectFaults(const std::string &bytes) {
  std::vector<std::string> faults;
  size_t line = 1, lineStart = 0;
  auto fault = [&](const std::string &what) {
    faults.push_back("line " + std::to_string(line) + ": " + what);
  };
  for (size_t i = 0; i < bytes.size(); i++) {
    unsigned char c = (unsigned char)bytes[i];
    if (c == '\n') {
      size_t end = i;
      if (i == 0 || bytes[i - 1] != '\r') fault("line feed without carriage return");
      else end--;
      if (end - lineStart > MAX_LINE) fault("longer than 255 bytes");
      line++;
      lineStart = i + 1;
    } else if (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) {
      fault("carriage return without line feed");
    } else if (c == '\t') {
      fault("tab character");
    } else if (int n = Utf8SequenceAt(bytes, i)) {
      // Two box-drawing characters side by side ("─┐" is 0xC4 0xBF) form a
      // well-formed two-byte sequence too, so those pass. The UTF-8 letters
      // and signs an editor leaks (ü, ä, ß, µ, ², °) all begin with 0xC2 or
      // 0xC3, in code page 437 "┬" and "├", which a frame never follows
      // directly with one of the bytes 0x80-0xBF.
      if (n > 2 || c <= 0xC3) {
        fault("UTF-8 sequence " + bytes.substr(i, n));
        i += n - 1;
      }
    }
  }
  if (lineStart < bytes.size()) {
    if (bytes.size() - lineStart > MAX_LINE) fault("longer than 255 bytes");
    fault("last line without CR LF");
  }
  return faults;
}

std::string ReadFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(TextObjectCheck, FindsWhatAnEditorLeaves) {
  struct Case {
    const char *name;
    std::string bytes;
    size_t faults;
  };
  const Case cases[] = {
      {"code page 437 umlauts and signs", "Zur\x81" "ck \xE6P O\xFD \xE1\r\n", 0},
      {"frames and shades", "\xDA\xC4\xC4\xBF\r\n\xB3 \xB3\r\n\xC0\xC4\xC4\xD9\r\n\xCD\xBB\xB0\xB1\xB2\r\n", 0},
      {"empty lines and an empty object", "\r\n\r\n", 0},
      {"UTF-8 u umlaut", "Zur\xC3\xBC" "ck\r\n", 1},
      {"UTF-8 micro sign", "\xC2\xB5P\r\n", 1},
      {"UTF-8 box drawing", "\xE2\x94\x80\r\n", 1},
      {"UTF-8 byte order mark", "\xEF\xBB\xBFtext\r\n", 1},
      {"line feed alone", "one\r\ntwo\n", 1},
      {"carriage return alone", "one\rtwo\r\n", 1},
      {"tab", "a\tb\r\n", 1},
      {"no line end at the end", "one\r\ntwo", 1},
      {"line of 256 bytes", std::string(256, 'x') + "\r\n", 1},
      {"line of 255 bytes", std::string(255, 'x') + "\r\n", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TextObjectFaults(c.bytes).size(), c.faults) << c.name;
  EXPECT_EQ(TextObjectFaults("ok\r\nZur\xC3\xBC" "ck\r\n")[0].rfind("line 2:", 0), 0u);
}

// Every text object in the folders that hold them, also those added later.
// The recordings in res/log are byte streams of input events, not text.
TEST(TextObjects, AreCodePage437WithCrLfLines) {
  namespace fs = std::filesystem;
  int checked = 0;
  for (const char *folder : {"txt", "pel", "log"}) {
    fs::path dir = fs::path(PULMO_SOURCE_DIR) / "res" / folder;
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry &e : fs::directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      std::string name = e.path().filename().string();
      if (name[0] == '.' || name == "README" || e.path().extension() == ".log") continue;
      checked++;
      for (const std::string &f : TextObjectFaults(ReadFile(e.path())))
        ADD_FAILURE() << folder << "/" << name << " " << f;
    }
  }
  EXPECT_GE(checked, 2);  // at least the two language files
}
