// The teaching-text loader on small texts: each command, the conditional
// kinds, page filling, anchors, the index with its sort keys, and the guard
// that cuts a text too large for the tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "teaching_text.h"
#include "registry.h"
#include "panel.h"
#include "run_state.h"

namespace {
constexpr int WINDOW = 18;  // lines of every panel's text window
const std::string AN = std::string(1, (char)ANCHOR_MARK);
const std::string LK = std::string(1, (char)LINK_MARK);
const std::string PB = std::string(1, (char)PAGE_BREAK);

void Load(const std::string &text, char ventilator = '9', char language = 'e', bool developer = false) {
  UseVentilator(ventilator);
  LanguageCode = language;
  DeveloperMode = developer;
  ElementCount = 0;
  LoadTextBytes((const unsigned char *)text.data(), (int)text.size(), "FIXTURE", WINDOW);
}

// Text line k as stored, without its line feed.
std::string TextLine(int k) {
  int from = LineStarts[k], to = from;
  while (to < TextLength && TextBuffer[to] != '\n') to++;
  return std::string((const char *)TextBuffer + from, to - from);
}

// The body: the lines before the index (whose first letter page starts
// with the anchor "A").
std::vector<std::string> Body() {
  std::vector<std::string> out;
  for (int k = 0; k < LineCount; k++) {
    std::string line = TextLine(k);
    if (line.find(PB) != std::string::npos) break;
    out.push_back(line);
  }
  return out;
}

int FindAnchor(const std::string &name) {
  for (int a = 0; a < AnchorCount; a++)
    if (name == Anchors[a].name) return a;
  return -1;
}

int PageOfLineStart(int line) {
  int p = 0;
  for (int k = 0; k < PageCount; k++)
    if (PageStarts[k] <= LineStarts[line]) p = k;
  return p;
}

// First line whose start lies at or after the page's start.
int FirstLine(int page) {
  for (int k = 0; k < LineCount; k++)
    if (LineStarts[k] >= PageStarts[page]) return k;
  return LineCount;
}

using Lines = std::vector<std::string>;
}  // namespace

// ---------------------------------------------------------------- commands

TEST(TextLoader, CommandsAndConditionsKeepTheRightLines) {
  struct Case {
    const char *what;
    std::string text;
    char ventilator, language;
    bool developer;
    Lines body;
  };
  const Case cases[] = {
      {"carriage returns dropped", "a\r\nb\r\n" + PB, '9', 'e', false, {"a", "b"}},
      {"ventilator line kept without its command", "\\r9x\r\n\\r3y\r\nz\r\n" + PB, '9', 'e', false,
       {"x", "z"}},
      {"ventilator line of another vanishes", "\\r3y\r\nz\r\n" + PB, '9', 'e', false, {"z"}},
      {"language line", "\\lgdeutsch\r\n\\leenglish\r\n" + PB, '9', 'g', false, {"deutsch"}},
      {"normal use keeps u", "\\muuser\r\n\\mpdev\r\n\\mxnever\r\n" + PB, '9', 'e', false, {"user"}},
      {"developer mode keeps p", "\\muuser\r\n\\mpdev\r\n\\mxnever\r\n" + PB, '9', 'e', true, {"dev"}},
      {"skipped block leaves nothing", "a\r\n\\ir3\r\nx\r\ny\r\n\\er3\r\nb\r\n" + PB, '9', 'e', false,
       {"a", "b"}},
      {"kept block leaves its two marker lines", "a\r\n\\ir9\r\nx\r\n\\er9\r\nb\r\n" + PB, '9', 'e', false,
       {"a", "", "x", "", "b"}},
      {"markers before a line take no line", "a\r\n\\ir9 x\r\n\\er9 b\r\n" + PB, '9', 'e', false,
       {"a", "x", "b"}},
      {"the same, block skipped", "a\r\n\\ir3 x\r\n\\er3 b\r\n" + PB, '9', 'e', false, {"a", "b"}},
      {"block of another kind letter drops one byte", "\\iqXab\r\n" + PB, '9', 'e', false, {"ab"}},
      {"comment joins the next line", "a\\ a comment\r\nb\r\n" + PB, '9', 'e', false, {"ab"}},
      {"backslash before the line feed joins", "a\\\nb\r\n" + PB, '9', 'e', false, {"ab"}},
      {"blocks do not nest: the first end ends", "\\ir3 \\ir9 x\r\n\\er3 y\r\n\\er9 z\r\n" + PB, '9', 'e',
       false, {"y", "z"}},
  };
  for (const Case &c : cases) {
    Load(c.text, c.ventilator, c.language, c.developer);
    EXPECT_EQ(Body(), c.body) << c.what;
    EXPECT_STREQ(TextLoadProblem(), "") << c.what;
  }
}

TEST(TextLoader, AnUnendedBlockOrDroppedLineEndsTheLoad) {
  // Without the end marker, or without the final line feed, the load ends
  // at the end of the object instead of reading on.
  for (std::string text : {"a\r\n\\ir3\r\nnever ended", "a\r\n\\r3 dropped without a line feed",
                           "a\r\n\\", "a\r\n\\i", "a\r\n\\ir9", "a\r\n\\e"}) {
    Load(text);
    EXPECT_EQ(TextLine(0), "a") << text;
    EXPECT_EQ(FindAnchor("Z"), AnchorCount - 1) << text;  // the index is complete
  }
}

TEST(TextLoader, AnchorsLinksAndFieldsAreNotedWithTheirLines) {
  std::string text = "x\r\n" + AN + "First" + AN + "\r\nsee " + LK + "First\nstill the link" + LK +
                     "\r\n" + AN + " CPAP" + AN + "\r\n" + PB + "\r\n";
  Load(text);
  ASSERT_EQ(FindAnchor("First"), 0);
  EXPECT_EQ(Anchors[0].line, 1);
  // The line feed inside the link starts no line: the anchor after it
  // stands in line 3.
  ASSERT_EQ(FindAnchor(" CPAP"), 1);
  EXPECT_EQ(Anchors[1].line, 3);
  EXPECT_EQ(TextLine(2).substr(0, 4), "see ");
}

// -------------------------------------------------------------------- pages

TEST(TextLoader, PagesAreFilledToNineteenLines) {
  std::string five, twentyFive;
  for (int i = 0; i < 5; i++) five += "line\r\n";
  for (int i = 0; i < 25; i++) twentyFive += "line\r\n";
  Load(five + PB + "\r\nnext\r\n" + PB + "\r\n");
  // Five lines, the line of the break and thirteen fillers: the next page
  // begins 19 lines after the first.
  EXPECT_EQ(FirstLine(1), 19);
  EXPECT_EQ(TextLine(19), "next");
  for (int k = 6; k < 19; k++) EXPECT_EQ(LineStarts[k], LineStarts[5]) << k;  // fillers at the break
  Load(twentyFive + PB + "\r\nnext\r\n" + PB + "\r\n");
  EXPECT_EQ(FirstLine(1), 26);  // no fillers
  EXPECT_EQ(TextLine(26), "next");
  EXPECT_EQ(PageOfLineStart(25), 0);
  EXPECT_EQ(PageOfLineStart(26), 1);
}

// -------------------------------------------------------------------- index

TEST(TextLoader, TheIndexSortsUmlautsAndListsEveryAnchorUnderItsLetter) {
  std::string text;
  for (const char *name : {"Zeit", "\x9A" "berdruck", "Ubung", "Uebung", "5 cm", " CPAP", "CPAP",
                           "[bracket", "\x84" "hnlich", "Stra\xE1" "e"})
    text += AN + name + AN + "\r\n";
  Load(text + PB + "\r\n");
  const char *sorted[] = {"5 cm", "\x84" "hnlich", " CPAP", "CPAP", "Stra\xE1" "e", "Ubung",
                          "\x9A" "berdruck", "Uebung", "[bracket", "Zeit"};
  int n = 10;
  ASSERT_EQ(AnchorCount, n + INDEX_LETTERS);
  for (int j = 0; j < n; j++) EXPECT_STREQ(Anchors[Anchors[j].order].name, sorted[j]) << j;
  EXPECT_STREQ(Anchors[FindAnchor("\x9A" "berdruck")].sortKey, "UEBERDRUCK");
  EXPECT_STREQ(Anchors[FindAnchor(" CPAP")].sortKey, "CPAP");
  EXPECT_STREQ(Anchors[FindAnchor("5 cm")].sortKey, "A CM");
  EXPECT_STREQ(Anchors[FindAnchor("[bracket")].sortKey, "ZBRACKET");
  // Under U: its heading, then one link per anchor, two blanks in.
  int u = Anchors[FindAnchor("U")].line;
  EXPECT_EQ(TextLine(u - 1), "");
  EXPECT_EQ(TextLine(u), AN + "U" + AN);
  EXPECT_EQ(TextLine(u + 1), "");
  EXPECT_EQ(TextLine(u + 2), "  " + LK + "Ubung" + LK);
  EXPECT_EQ(TextLine(u + 3), "  " + LK + "\x9A" "berdruck" + LK);
  EXPECT_EQ(TextLine(u + 4), "  " + LK + "Uebung" + LK);
  // A letter without anchors; the last page is that of Z.
  EXPECT_EQ(TextLine(Anchors[FindAnchor("B")].line + 2), "  ---");
  EXPECT_EQ(PageOfLineStart(Anchors[FindAnchor("Z")].line), PageCount - 1);
  // Each letter begins a page of its own, 19 lines long.
  int a = PageOfLineStart(Anchors[FindAnchor("A")].line);
  EXPECT_EQ(PageOfLineStart(u), a + 'U' - 'A');
  EXPECT_EQ(FirstLine(a + 1) - FirstLine(a), 19);
}

TEST(TextLoader, ALetterWithMoreAnchorsThanAPageGoesOnOnTheNextPage) {
  std::string text;
  for (int i = 0; i < 20; i++) text += AN + "M" + std::string(1, (char)('a' + i)) + AN + "\r\n";
  Load(text + PB + "\r\n");
  int m = PageOfLineStart(Anchors[FindAnchor("M")].line);
  int n = PageOfLineStart(Anchors[FindAnchor("N")].line);
  ASSERT_EQ(n, m + 2);  // M takes two pages
  // First page: blank, M, blank, 12 entries; the second: blank, 8 entries.
  int first = FirstLine(m), second = FirstLine(m + 1);
  EXPECT_EQ(TextLine(first + 3), "  " + LK + "Ma" + LK);
  EXPECT_EQ(TextLine(first + 14), "  " + LK + "Ml" + LK);
  EXPECT_EQ(TextLine(first + 15), "");
  EXPECT_EQ(TextLine(second), "");
  EXPECT_EQ(TextLine(second + 1), "  " + LK + "Mm" + LK);
  EXPECT_EQ(TextLine(second + 8), "  " + LK + "Mt" + LK);
  for (int p = m; p <= n; p++) EXPECT_EQ(FirstLine(p + 1) - FirstLine(p), 19) << p;
}

TEST(TextLoader, ATextEndingWithAPageBreakGetsNoEmptyPageBeforeTheIndex) {
  Load("only\r\n" + PB + "\r\n");
  EXPECT_EQ(PageCount, 1 + 26);
  EXPECT_EQ(PageOfLineStart(Anchors[FindAnchor("A")].line), 1);
  Load("no break at the end\r\n");
  EXPECT_EQ(PageCount, 1 + 26);
}

// -------------------------------------------------------------- the guard

TEST(TextLoader, ATextTooLargeForATableIsCutWithAMessage) {
  struct Case {
    const char *table;
    std::string text;
  };
  // (Pages fill to 19 lines, so the lines run out long before the 1000
  // pages could.)
  std::string bytes, lines, anchors;
  for (int i = 0; i < 2000; i++) bytes += std::string(70, 'x') + "\r\n";   // 144000 bytes
  for (int i = 0; i < 10500; i++) lines += "\r\n";
  for (int i = 0; i < 480; i++) anchors += AN + "a" + std::to_string(i) + AN + "\r\n";
  const Case cases[] = {{"bytes", bytes}, {"lines", lines}, {"anchors", anchors}};
  for (const Case &c : cases) {
    Load(c.text);
    std::string problem = TextLoadProblem();
    EXPECT_NE(problem.find("FIXTURE line "), std::string::npos) << c.table << ": " << problem;
    EXPECT_NE(problem.find(c.table), std::string::npos) << problem;
    EXPECT_LE(TextLength, TEXT_BYTES);
    EXPECT_LE(LineCount, TEXT_LINES);
    EXPECT_LE(PageCount, TEXT_PAGES);
    EXPECT_LE(AnchorCount, TEXT_ANCHORS);
  }
  // The anchors: cut before the index letters' places, which stay theirs.
  Load(anchors);
  EXPECT_EQ(AnchorCount, TEXT_ANCHORS);
  EXPECT_STREQ(Anchors[TEXT_ANCHORS - 1].name, "Z");
  EXPECT_NE(std::string(TextLoadProblem()).find("line 475:"), std::string::npos) << TextLoadProblem();
  // A text that fits is not cut.
  Load("fits\r\n");
  EXPECT_STREQ(TextLoadProblem(), "");
}

TEST(TextLoader, LongNamesAreCutToTheirFieldsInNormalUse) {
  std::string longName(70, 'u');
  std::string umlauts(45, '\x81');  // each becomes "UE": a key of 90 letters
  Load(AN + longName + AN + "\r\n" + AN + umlauts + AN + "\r\n" + LK + std::string(100, 'l') + LK + "\r\n");
  ASSERT_EQ(AnchorCount, 2 + INDEX_LETTERS);
  EXPECT_EQ(std::string(Anchors[0].name), std::string(ANCHOR_NAME - 1, 'u'));
  EXPECT_EQ(strlen(Anchors[1].sortKey), (size_t)ANCHOR_NAME - 1);
  EXPECT_EQ(Anchors[1].line, 1);
}

TEST(TextLoaderDeathTest, DeveloperModeStopsAtANameOfFiftyBytes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Load(AN + std::string(50, 'n') + AN + "\r\n", '9', 'e', true), testing::ExitedWithCode(1),
              "HYPERDESTs zu weit auseinander");
  EXPECT_EXIT(Load(LK + std::string(80, 'n') + LK + "\r\n", '9', 'e', true), testing::ExitedWithCode(1),
              "HYPERCHARs zu weit auseinander");
  Load(AN + std::string(49, 'n') + AN + "\r\n", '9', 'e', true);  // 49 bytes are allowed
  EXPECT_EQ(strlen(Anchors[0].name), 49u);
}
