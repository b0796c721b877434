// SetVariable and GetVariable.

#include <gtest/gtest.h>

#include <string>

#include "varproc/var_processor.h"

using namespace std::string_literals;

namespace {

// The return value tells whether the name is new, not whether the value was stored: a known name
// returns false and is still overwritten. Both the zero-terminated and the std::string form are
// covered.
TEST(VarprocVariables, SetReportsWhetherTheVariableIsNew) {
  var_processor_t processor;
  std::string value;
  EXPECT_TRUE(processor.SetVariable("a", "one"));
  EXPECT_FALSE(processor.SetVariable("a", "two"));  // replaced anyway
  ASSERT_TRUE(processor.GetVariable(value, "a"));
  EXPECT_EQ(value, "two");
  EXPECT_FALSE(processor.SetVariable("a", "three"s));
  ASSERT_TRUE(processor.GetVariable(value, "a"));
  EXPECT_EQ(value, "three");
  EXPECT_TRUE(processor.SetVariable("A", "upper"s));  // names are case-sensitive
  ASSERT_TRUE(processor.GetVariable(value, "a"));
  EXPECT_EQ(value, "three");
}

// A null name or value is refused with false, the same answer as for a replaced variable, so the
// lookup of "n" is what proves that nothing was stored.
TEST(VarprocVariables, NullNameOrValueStoresNothing) {
  var_processor_t processor;
  std::string value = "untouched";
  EXPECT_FALSE(processor.SetVariable(nullptr, "x"s));
  EXPECT_FALSE(processor.SetVariable(nullptr, "x"));
  EXPECT_FALSE(processor.SetVariable("n", static_cast<const char*>(nullptr)));
  EXPECT_FALSE(processor.GetVariable(value, "n"));
  EXPECT_FALSE(processor.GetVariable(value, nullptr));
  // An empty name is not found here merely because none was set; it is a valid name to store.
  EXPECT_FALSE(processor.GetVariable(value, ""));
  // One check covers the three failed lookups above, none of which may touch the output.
  EXPECT_EQ(value, "untouched");
}

TEST(VarprocVariables, GetUnknownLeavesTheOutputAlone) {
  var_processor_t processor;
  // Gives the lookups something to miss, including a name that differs in case alone.
  processor.SetVariable("known", "k");
  std::string value = "before";
  EXPECT_FALSE(processor.GetVariable(value, "unknown"));
  EXPECT_EQ(value, "before");
  EXPECT_FALSE(processor.GetVariable(value, "Known"));
  EXPECT_EQ(value, "before");
}

// The std::string form must keep all six bytes, including the zero byte and those above 0x7F.
TEST(VarprocVariables, ValuesAreByteStrings) {
  var_processor_t processor;
  const std::string bytes = "a\0b\xff\x80$"s;
  EXPECT_TRUE(processor.SetVariable("bytes", bytes));
  std::string value;
  ASSERT_TRUE(processor.GetVariable(value, "bytes"));
  EXPECT_EQ(value, bytes);

  // The zero-terminated form stops at the terminator.
  EXPECT_TRUE(processor.SetVariable("text", "ab\0cd"));
  ASSERT_TRUE(processor.GetVariable(value, "text"));
  EXPECT_EQ(value, "ab");

  // Empty values and odd names can be stored; only identifiers can be referenced.
  EXPECT_TRUE(processor.SetVariable("", "empty name"));
  EXPECT_TRUE(processor.SetVariable("with space", ""));
  ASSERT_TRUE(processor.GetVariable(value, ""));
  EXPECT_EQ(value, "empty name");
  ASSERT_TRUE(processor.GetVariable(value, "with space"));
  EXPECT_EQ(value, "");
  // Both names exist at this point, so the count of 0 comes from the reference syntax and not from
  // a failed lookup.
  std::string text = "${}${with space}";
  EXPECT_EQ(processor.ExpandAll(text), 0);
}

TEST(VarprocVariables, ExpansionSeesTheCurrentValue) {
  var_processor_t processor;
  processor.SetVariable("v", "1");
  std::string text = "$v";
  EXPECT_EQ(processor.ExpandAll(text), 1);
  EXPECT_EQ(text, "1");
  processor.SetVariable("v", "2");
  // The text has to be set again, because the first call replaced "$v" with "1".
  text = "$v";
  EXPECT_EQ(processor.ExpandAll(text), 1);
  EXPECT_EQ(text, "2");
}

}  // namespace
