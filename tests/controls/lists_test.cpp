/*
 * Drives a combo box along two paths: selection by the program, which must leave OnChange silent,
 * and selection by the user, which must run it once for an accepted change. The fixture loads four
 * entries, so the valid indices start out as 0 to 3. Its handler counts into changes, which the
 * tests compare after their steps.
 */
#include <gtest/gtest.h>

#include "controls/controls.h"

namespace {

class ComboFixture : public ::testing::Test {
protected:
  TForm form{nullptr, "F"};
  TComboBox* combo = new TComboBox(&form, "ComboBoxRingType", &form);
  int changes = 0;
  void SetUp() override {
    combo->OnChange = [this](TComponent* s) {
      EXPECT_EQ(s, combo);
      ++changes;
    };
    for (const char* t : {"Beep, 2 kHz, once", "Beep, 1 kHz, slow", "Beep, 1 kHz, medium",
                          "Beep, 1 kHz, quick"})
      combo->AddItem(t);
  }
};

TEST_F(ComboFixture, ProgramSelectionNeverRunsTheHandler) {
  // Index 7 is past the last entry and must end as -1, not clamp to 3 or keep the old selection.
  const int indices[] = {0, 3, 3, -1, 7, 2};
  const int expected[] = {0, 3, 3, -1, -1, 2};
  for (std::size_t i = 0; i < std::size(indices); ++i) {
    SCOPED_TRACE(indices[i]);
    combo->SetItemIndex(indices[i]);
    EXPECT_EQ(combo->ItemIndex(), expected[i]);
    EXPECT_EQ(combo->Text(), combo->Item(expected[i]));
  }
  EXPECT_EQ(combo->Text(), "Beep, 1 kHz, medium");
  combo->Clear();
  EXPECT_EQ(combo->ItemCount(), 0);
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "");
  EXPECT_EQ(changes, 0);
}

TEST_F(ComboFixture, UserSelectionRunsTheHandlerOnAChange) {
  struct Step {
    int index;
    bool accepted;
    int selected;
    int changes;
  };
  // The changes column is cumulative: repeating 1, then trying 4 and -1, leaves it at 1.
  const Step steps[] = {{1, true, 1, 1}, {1, false, 1, 1}, {4, false, 1, 1},
                        {-1, false, 1, 1}, {0, true, 0, 2}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.index);
    EXPECT_EQ(combo->UserSelect(s.index), s.accepted);
    EXPECT_EQ(combo->ItemIndex(), s.selected);
    EXPECT_EQ(changes, s.changes);
  }
  combo->SetEnabled(false);  // the layout reset leaves the lists disabled
  EXPECT_FALSE(combo->UserSelect(3));
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(changes, 2);
}

TEST_F(ComboFixture, RefillingKeepsExactlyTheNewEntries) {
  combo->SetItemIndex(2);
  combo->SetItems({"a", "b"});
  EXPECT_EQ(combo->ItemCount(), 2);
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Item(5), "");
  // AddItem returns the index of the new entry, here 2 after "a" and "b".
  EXPECT_EQ(combo->AddItem("c"), 2);
}

}  // namespace
