// The owning value handle: empty handles, EnsureType, Assign.

#include <gtest/gtest.h>

#include <string>

#include "value_test_util.h"
#include "values/vartype.h"
#include "values/vt_vector.h"

namespace {

TEST(CVartype, FreshHandleBehavesAsUndef) {
  CVartype handle;
  CVartypeIntf* value = handle.Value();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->TypeId(), 5);
  EXPECT_EQ(value->TypeId(), typeIdUndef);
  EXPECT_EQ(TextOf(*value), "undef");
  // A second call must return the same pointer: the first call to Value() filled the empty handle,
  // and later calls must not make another object.
  EXPECT_EQ(handle.Value(), value) << "the undef value is kept once made";
}

TEST(CVartype, EnsureTypeKeepsAValueOfTheSameType) {
  CVartype handle;
  handle.EnsureType(typeIdVector);
  CVartypeIntf* before = handle.Value();
  // The count of 14 covers the whole text: 6 characters up to the closing quote, 3 for 0dh, 1
  // space, 3 for 0ah and 1 brace.
  ASSERT_EQ(before->FromText("{'c 4'0dh 0ah}"), 14);
  // The display format is not part of the raw bytes, so setting it to octal lets the last check
  // detect a value that was rebuilt from its bytes.
  ASSERT_TRUE(before->SetOption("oct"));
  handle.EnsureType(typeIdVector);
  EXPECT_EQ(handle.Value(), before);
  EXPECT_EQ(RawBytes(*handle.Value()), "c 4\r\n");
  // The letter c is 63h, or 99, which is 143 in octal; each byte is padded to three digits.
  EXPECT_EQ(TextOf(*handle.Value()), "{ 143o 040o 064o 015o 012o }");
}

TEST(CVartype, EnsureTypeReplacesAValueOfAnotherType) {
  CVartype handle;
  handle.EnsureType(typeIdBool);
  ASSERT_EQ(handle.Value()->FromText("true"), 4);
  // Changing the type makes a new default value; nothing of the bool is converted, so the vector
  // starts with no bytes.
  handle.EnsureType(typeIdVector);
  EXPECT_EQ(handle.Value()->TypeId(), typeIdVector);
  EXPECT_EQ(handle.Value()->RawSize(), 0u);
  EXPECT_EQ(TextOf(*handle.Value()), "{  }");
}

TEST(CVartype, EnsureTypeWithUnknownIdLeavesTheHandleEmpty) {
  for (const int id : {6, -1, 99}) {
    SCOPED_TRACE(id);
    CVartype handle;
    // The handle holds a vector first, so the unknown id has to drop an existing value; the undef
    // seen below is then made by Value() on the empty handle.
    handle.EnsureType(typeIdVector);
    handle.EnsureType(id);
    EXPECT_EQ(handle.Value()->TypeId(), typeIdUndef);
  }
}

TEST(CVartype, AssignCopiesTheVectorBytes) {
  CVartype source;
  source.EnsureType(typeIdVector);
  ASSERT_EQ(source.Value()->FromText("{'c 4'0dh 0ah}"), 14);
  CVartype target;
  target.Assign(source);
  EXPECT_EQ(target.Value()->TypeId(), typeIdVector);
  EXPECT_EQ(RawBytes(*target.Value()), "c 4\r\n");
  // Different pointers show that the target owns its own copy and does not share the source's
  // object.
  EXPECT_NE(target.Value(), source.Value());
}

TEST(CVartype, AssignCopiesContentButNotTheDisplayFormat) {
  CVartype source;
  source.EnsureType(typeIdVector);
  source.Value()->FromText("{13}");
  // Neither target below may pick up this decimal format: the first must show hex, the second its
  // own binary.
  source.Value()->SetOption("dec");

  CVartype fresh;  // gets the default format
  fresh.Assign(source);
  EXPECT_EQ(TextOf(*fresh.Value()), "{ 0dh }");

  CVartype existing;  // keeps its own format
  existing.EnsureType(typeIdVector);
  existing.Value()->SetOption("bin");
  existing.Assign(source);
  EXPECT_EQ(TextOf(*existing.Value()), "{ 00001101b }");
}

TEST(CVartype, AssignCopiesEveryType) {
  RegisterValueTypes();
  struct Case {
    int id;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {typeIdFloat, "2.5", "2.5"},
      {typeIdString, "'A\\tB'", "'A\\tB'"},
      {typeIdIdentifier, "name_1", "name_1"},
      {typeIdVector, "{0 1 2 255}", "{ 00h 01h 02h ffh }"},
      {typeIdBool, "true", "true"},
      {typeIdUndef, "undef", "undef"},
  };
  // FromText must consume something for each row, or the copy would be compared with a default
  // value.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CVartype source;
    source.EnsureType(c.id);
    ASSERT_GT(source.Value()->FromText(c.text), 0);
    CVartype target;
    // Every row except the bool one forces Assign to change the target's type; the bool row covers
    // the case where the type already matches.
    target.EnsureType(typeIdBool);  // some other type first
    target.Assign(source);
    EXPECT_EQ(target.Value()->TypeId(), c.id);
    EXPECT_EQ(TextOf(*target.Value()), c.expected);
  }
}

TEST(CVartype, AssignFromAnEmptyHandleGivesUndef) {
  CVartype source;
  CVartype target;
  target.EnsureType(typeIdVector);
  // The target's vector must not survive: an empty source replaces it, and the target then reads
  // as undef.
  target.Assign(source);
  EXPECT_EQ(target.Value()->TypeId(), typeIdUndef);
}

TEST(CVartype, AssignToItselfKeepsTheContent) {
  CVartype handle;
  handle.EnsureType(typeIdVector);
  handle.Value()->FromText("{'abc' 0 1}");
  // Source and target are the same object here, so a copy that cleared the target before reading
  // the source would lose the bytes.
  handle.Assign(handle);
  // The explicit length 5 is needed because the content has a zero byte, where a plain C string
  // would end.
  EXPECT_EQ(RawBytes(*handle.Value()), std::string("abc\0\1", 5));

  CVartype number;
  number.EnsureType(typeIdFloat);
  number.Value()->FromText("7.25");
  number.Assign(number);
  EXPECT_EQ(TextOf(*number.Value()), "7.25");
}

}  // namespace
