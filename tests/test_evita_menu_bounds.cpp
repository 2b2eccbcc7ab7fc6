// The EVITA-2 menu reader at the edges of the screen: a menu page has text
// rows 0-20 and columns 0-20; a record in the last row or column is kept,
// one a row or column beyond is refused with its line named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evita.h"
#include "evita_menu.h"

using namespace evita;

TEST(EvitaMenuBounds, LastRowAndColumnAreKeptOneBeyondIsRefused) {
  struct Case {
    const char *line;     // line 2, after a menu record
    const char *message;  // expected in the one message; empty: none
  };
  const Case cases[] = {
      {"t 0 0 x", ""},
      {"t 20 20 x", ""},
      {"v 20 20 3", ""},
      {"t 3 21 x", "menu FIX line 2: position 3,21 outside"},
      {"v 3 21 3", "menu FIX line 2: position 3,21 outside"},
      {"t 21 20 x", "menu FIX line 2: position 21,20 outside"},
      {"t 20 -1 x", "menu FIX line 2: position 20,-1 outside"},
  };
  for (const Case &c : cases) {
    std::string text = std::string("m 0 0 page 0\n") + c.line + "\n";
    std::vector<std::string> messages;
    int kept = ParseMenuBuffer((const unsigned char *)text.data(), (int)text.size(), "FIX", &messages);
    bool refused = *c.message != 0;
    EXPECT_EQ(kept, refused ? 1 : 2) << c.line;
    if (!refused) {
      EXPECT_TRUE(messages.empty()) << c.line << ": " << (messages.empty() ? "" : messages[0]);
      continue;
    }
    ASSERT_EQ(messages.size(), 1u) << c.line;
    EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
  }
}
