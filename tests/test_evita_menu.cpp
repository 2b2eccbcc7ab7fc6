// The EVITA-2 screen menus: the reader refuses or cuts what it cannot use
// and never writes past its tables; the shipped menu files in both
// languages have every menu the device needs, and every item of every menu
// can be operated; the set values keep their ranges and derive the
// BIPAP-APRV frequency and I:E. Runs without a panel: the engine then keeps
// its state and draws nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "evita.h"
#include "evita_menu.h"

using namespace evita;

namespace {
using Bytes = std::vector<unsigned char>;

Bytes ReadMenuFile(char language) {
  std::string path = std::string(PULMO_SOURCE_DIR) + "/res/txt/evmenu" + language + ".dat";
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Parse(const std::string &text, int *kept = nullptr) {
  std::vector<std::string> messages;
  int n = ParseMenuBuffer((const unsigned char *)text.data(), (int)text.size(), "FIX", &messages);
  if (kept) *kept = n;
  return messages;
}

std::string Joined(const std::vector<std::string> &m) {
  std::string s;
  for (const std::string &x : m) s += x + "\n";
  return s;
}

// The selectable records of the shown menu, as item indices.
std::vector<int> Selectables() {
  std::vector<int> out;
  for (int i = State.MenuFirst; i < State.MenuEnd; i++)
    if (std::strchr("zrsjklv", State.MenuItems[i].kind)) out.push_back(i);
  return out;
}

void PutCursorOn(int position) {
  while (State.MenuCursor != position) MenuKey(1);
}
}  // namespace

// ------------------------------------------------------------------ reader

TEST(EvitaMenuReader, RefusesOrCutsBadRecordsNamingTheLine) {
  const std::string head = "# fixture\r\nm 1 4 first 0\r\nz 3 5 back\r\n";  // lines 1-3
  struct Case {
    std::string line;    // line 4
    std::string message; // expected in the message of line 4; empty: none
    int kept;            // records kept in all
  };
  const std::string longText(100, 'x');
  const Case cases[] = {
      {"s 3 6 sw 6", "", 3},
      {"s 3 6 sw 8", "switch 8 outside 0-7", 2},  // a radio group is no switch
      {"s 3 6 sw -1", "switch -1 outside", 2},
      {"r 3 6 radio 11", "radio group 11 outside 0-10", 2},
      {"l 3 6 first\xFE 99999", "radio group 99999 outside", 2},
      {"v 3 6 12", "value 12 outside 0-11", 2},
      {"w 3 6 -3", "value -3 outside", 2},
      {"b 3 6 0 1", "bar length 0 outside", 2},
      {"b 3 6 30 12", "value 12 outside", 2},
      {"b 3 6 500 1", "bar length 500 outside", 2},
      {"m 1 4 second", "needs column, row, text and number", 2},
      {"m 1 4 second -2", "menu number -2 is negative", 2},
      {"t 21 6 x", "position 21,6 outside", 2},
      {"t -1 6 x", "position -1,6 outside", 2},
      {"k 3 999 first", "position 3,999 outside", 2},
      {"v 3", "needs column, row and value number", 2},
      {"t 3 6", "needs column, row and text", 2},
      {"n", "needs a text", 2},
      {"t 3 6 " + longText, "text of 100 bytes cut to 79", 3},
      {"t 3 6 " + std::string(60, 'y') + " " + std::string(69, 'z'), "line of 136 bytes cut to 119", 3},
      {"t 3 6 <5", "has no value link", 3},
      {"t 3 6 <x>y", "has no value link", 3},
      {"k 3 6 nowhere", "jump item \"nowhere\" names no menu", 3},
      {"x 3 6 anything at all", "", 2},  // not a record kind: skipped
  };
  for (const Case &c : cases) {
    int kept = 0;
    std::vector<std::string> m = Parse(head + c.line + "\r\n", &kept);
    EXPECT_EQ(kept, c.kept) << c.line;
    if (c.message.empty()) {
      EXPECT_TRUE(m.empty()) << c.line << ": " << Joined(m);
    } else {
      ASSERT_EQ(m.size(), 1u) << c.line << ": " << Joined(m);
      bool jump = c.message.find("names no menu") != std::string::npos;
      EXPECT_NE(m[0].find(jump ? "menu FIX: " : "menu FIX line 4: "), std::string::npos) << m[0];
      EXPECT_NE(m[0].find(c.message), std::string::npos) << m[0];
    }
    for (int i = 0; i < State.MenuItemCount; i++)
      EXPECT_LT(strlen(State.MenuItems[i].text), (size_t)MENU_TEXT) << c.line;
  }
}

TEST(EvitaMenuReader, LinksBlanksAndOrdinals) {
  Parse("m 1 4 t\x7Fone 3\r\nr 3 6 a 8\r\nl 3 7 t\x7Fone\xFE 8\r\ns 3 8 s 1\r\n"
        "t 0 9 <5>P\x7Fhigh\r\nt 0 10 <10>x\r\nt 0 11 <7\r\nb 12 8 36 5\r\n");
  const MenuItem *it = State.MenuItems;
  EXPECT_STREQ(it[0].text, "t one");
  EXPECT_EQ(it[1].ordinal, 0);
  EXPECT_EQ(it[2].ordinal, 1);
  EXPECT_EQ(it[3].ordinal, -1);
  EXPECT_STREQ(it[4].text, "P high");
  EXPECT_EQ(it[4].link, 5);
  EXPECT_STREQ(it[5].text, "x");
  EXPECT_EQ(it[5].link, 10);
  EXPECT_STREQ(it[6].text, "<7");
  EXPECT_EQ(it[6].link, -1);
  EXPECT_EQ(it[7].number, 36);
  EXPECT_EQ(it[7].ordinal, 5);
}

TEST(EvitaMenuReader, AFullTableRefusesTheRestOnce) {
  std::string text = "m 0 4 big 0\r\n";
  for (int i = 0; i < MENU_ITEMS + 50; i++) text += "s 3 6 x 1\r\n";
  int kept = 0;
  std::vector<std::string> m = Parse(text, &kept);
  EXPECT_EQ(kept, MENU_ITEMS);
  ASSERT_EQ(m.size(), 1u) << Joined(m);
  EXPECT_NE(m[0].find("line 401: more than 400 records"), std::string::npos) << m[0];
}

// Damaged copies of the shipped file, read and then driven through every
// menu: nothing may read or write outside the tables (the sanitizer build
// checks that), and the menu keys never move outside the shown menu.
TEST(EvitaMenuReader, DamagedFilesStayInsideTheTables) {
  Bytes original = ReadMenuFile('e');
  ASSERT_GT(original.size(), 1000u);
  std::mt19937 random(20261215);
  for (int round = 0; round < 300; round++) {
    Bytes b = original;
    int changes = 1 + (int)(random() % 20);
    for (int k = 0; k < changes; k++) {
      size_t at = random() % b.size();
      switch (random() % 3) {
        case 0: b[at] = (unsigned char)random(); break;
        case 1: b.erase(b.begin() + at); break;
        default: b.insert(b.begin() + at, (unsigned char)"0123456789- <>\r\nmljsvb\x7F\xFE"[random() % 24]);
      }
    }
    ParseMenuBuffer(b.data(), (int)b.size(), "FUZZ", nullptr);
    ASSERT_LE(State.MenuItemCount, MENU_ITEMS);
    for (int number = -1; number < 25; number++) {
      OpenMenuByNumber(number, (int)(random() % 5));
      for (int k = 0; k < 12; k++) {
        MenuKey((int)(random() % 3) - 1);
        ASSERT_GE(State.BackDepth, -1);
        ASSERT_LE(State.BackDepth, BACK_STACK);
        ASSERT_TRUE(State.SelectableCount == 0 || State.MenuCursor < State.SelectableCount);
      }
      for (const MenuValue &v : State.MenuValues) ASSERT_TRUE(v.Current >= v.Minimum && v.Current <= v.Maximum);
    }
  }
}

// ------------------------------------------------------------ shipped files

class EvitaMenuFiles : public testing::TestWithParam<char> {
 protected:
  void SetUp() override {
    Bytes b = ReadMenuFile(GetParam());
    std::vector<std::string> messages;
    ParseMenuBuffer(b.data(), (int)b.size(), GetParam() == 'e' ? "EVMENUE_DAT" : "EVMENUG_DAT", &messages);
    EXPECT_TRUE(messages.empty()) << Joined(messages);
    State.CurvesPage = false;
  }
};

TEST_P(EvitaMenuFiles, HaveTheMenusOfTheDevice) {
  std::set<int> numbers;
  int nRecords = 0;
  for (int i = 0; i < State.MenuItemCount; i++) {
    if (State.MenuItems[i].kind == 'm') {
      EXPECT_TRUE(numbers.insert(State.MenuItems[i].number).second);
    }
    if (State.MenuItems[i].kind == 'n' || State.MenuItems[i].kind == 'a') nRecords++;
  }
  std::set<int> expected = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  EXPECT_EQ(numbers, expected);
  EXPECT_GT(nRecords, 10);
  // Start values of the switches and set values.
  EXPECT_EQ(State.MenuFlags[FLAG_FLOW_TRIGGER], 1);
  EXPECT_EQ(State.MenuFlags[RADIO_MODES], 0);
  EXPECT_DOUBLE_EQ(State.MenuValues[VALUE_P_HIGH].Current, 15);
  EXPECT_DOUBLE_EQ(State.MenuValues[VALUE_T_LOW].Current, 4);
  // Rows: menu 2 reaches row 15 and is squeezed, the others are not.
  OpenMenuByNumber(2, 0);
  EXPECT_EQ(State.RowHeight, 11);
  EXPECT_EQ(State.RowOffset, -9);
  OpenMenuByNumber(0, 0);
  EXPECT_EQ(State.RowHeight, 14);
  EXPECT_EQ(State.RowOffset, -18);
  // Every text fits the screen's 21 columns.
  for (int i = 0; i < State.MenuItemCount; i++) {
    const MenuItem &m = State.MenuItems[i];
    if (m.kind == 'n' || m.kind == 'a' || m.kind == 'b') continue;
    EXPECT_LE(m.column + (int)strlen(m.text), MENU_COLUMNS) << "'" << m.kind << "' " << m.text;
  }
}

// Every item of every menu, operated with the menu keys: a switch toggles, a
// radio button sets its group, a jump opens its menu one level deeper and
// that menu's back item returns with the cursor where it was, a value goes
// into edit mode and moves one step within its range.
TEST_P(EvitaMenuFiles, EveryItemOfEveryMenuWorks) {
  int operated = 0;
  for (int number = 0; number < 20; number++) {
    if (FindMenu(number) < 0) continue;
    OpenMenuByNumber(number, 0);
    int count = (int)Selectables().size();
    EXPECT_EQ(State.SelectableCount, count);
    EXPECT_EQ(count == 0, number == 12) << "menu " << number;
    for (int position = 0; position < count; position++) {
      OpenMenuByNumber(number, 0);
      PutCursorOn(position);
      const MenuItem item = State.MenuItems[CursorItem()];
      std::string what = "menu " + std::to_string(number) + " item '" + item.kind + "' " + item.text;
      switch (item.kind) {
        case 's': case 'j': {
          int before = State.MenuFlags[item.number];
          MenuKey(0);
          if (item.kind == 's') EXPECT_EQ(State.MenuFlags[item.number], 1 - before) << what;
          else EXPECT_EQ(State.MenuFlags[item.number], before) << what;
          if (item.kind == 's') {
            MenuKey(0);
            EXPECT_EQ(State.MenuFlags[item.number], before) << what;
          }
          break;
        }
        case 'k':
          MenuKey(0);
          break;
        case 'r':
          MenuKey(0);
          EXPECT_EQ(State.MenuFlags[item.number], item.ordinal) << what;
          break;
        case 'l':
          State.MenuFlags[item.number] = -1;
          MenuKey(0);
          EXPECT_EQ(State.MenuFlags[item.number], item.ordinal) << what;
          break;
        case 'v': {
          MenuValue &v = State.MenuValues[item.number];
          double start = v.Current;
          MenuKey(0);
          EXPECT_TRUE(State.EditMode) << what;
          MenuKey(-1);  // Key_Menu_up raises
          EXPECT_DOUBLE_EQ(v.Current, std::min(start + v.Step, v.Maximum)) << what;
          MenuKey(1);
          MenuKey(1);
          EXPECT_NEAR(v.Current, std::max(std::min(start + v.Step, v.Maximum) - 2 * v.Step, v.Minimum), 1e-9)
              << what;
          MenuKey(0);
          EXPECT_FALSE(State.EditMode) << what;
          v.Current = start;
          break;
        }
        case 'z':
          MenuKey(0);
          EXPECT_EQ(State.BackDepth, -1) << what << ": a top menu's back item ends the menu";
          break;
      }
      if (item.kind == 'j' || item.kind == 'k' || item.kind == 'l') {
        std::string target = item.text;
        if (!target.empty() && (unsigned char)target.back() == 0xFE) target.pop_back();
        EXPECT_EQ(std::string(State.MenuItems[State.MenuFirst].text), target) << what;
        EXPECT_EQ(State.BackDepth, 1) << what;
        EXPECT_EQ(State.MenuCursor, 0) << what;
        // The cursor starts on the back item, which returns.
        ASSERT_GE(CursorItem(), 0) << what;
        EXPECT_EQ(State.MenuItems[CursorItem()].kind, 'z') << what;
        MenuKey(0);
        EXPECT_EQ(ShownMenuNumber(), number) << what;
        EXPECT_EQ(State.MenuCursor, position) << what;
        EXPECT_EQ(State.BackDepth, 0) << what;
      }
      operated++;
    }
  }
  EXPECT_GT(operated, 70);
}

TEST_P(EvitaMenuFiles, BipapAprvValuesAndTheirDerivedOnes) {
  MenuValue *v = State.MenuValues;
  OpenMenuByNumber(2, 0);
  // Cursor: 0 back, 1 P high, 2 P low, 3 T high, 4 T low.
  PutCursorOn(3);
  MenuKey(0);
  for (int i = 0; i < 20; i++) MenuKey(1);  // lower T high to its minimum
  EXPECT_NEAR(v[VALUE_T_HIGH].Current, 0.2, 1e-9);
  EXPECT_NEAR(v[VALUE_APRV_FREQUENCY].Current, 14.29, 0.005);
  EXPECT_NEAR(v[VALUE_APRV_IE].Current, 20, 1e-9);
  // P low cannot stay above P high.
  MenuKey(0);
  PutCursorOn(2);
  MenuKey(0);
  for (int i = 0; i < 40; i++) MenuKey(-1);
  EXPECT_DOUBLE_EQ(v[VALUE_P_LOW].Current, 35);
  MenuPageStep();
  EXPECT_DOUBLE_EQ(v[VALUE_P_LOW].Current, 15);
}

TEST_P(EvitaMenuFiles, FlowTriggerAndPatientsFollowTheMenu) {
  OpenMenuByNumber(4, 0);
  PutCursorOn(1);  // flow trigger: jump with the switch's check box
  MenuKey(0);
  ASSERT_EQ(ShownMenuNumber(), 5);
  MenuPageStep();
  EXPECT_EQ(State.FlowTriggerLevel, 5);
  PutCursorOn(1);  // the switch
  MenuKey(0);
  MenuPageStep();
  EXPECT_EQ(State.FlowTriggerLevel, 0);
  MenuKey(0);
  PutCursorOn(2);  // the value: up to 7 l/min
  MenuKey(0);
  MenuKey(-1);
  MenuKey(-1);
  MenuPageStep();
  EXPECT_EQ(State.FlowTriggerLevel, 7);
  OpenMenuByNumber(11, 0);
  PutCursorOn(2);  // paediatric
  MenuKey(0);
  MenuPageStep();
  EXPECT_EQ(State.PatientType, 1);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, EvitaMenuFiles, testing::Values('e', 'g'),
                         [](const testing::TestParamInfo<char> &i) {
                           return std::string(i.param == 'e' ? "English" : "German");
                         });
