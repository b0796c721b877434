// "$" references: ExpandAll and ExpandAt over the plain reference forms.

#include <gtest/gtest.h>

#include <string>

#include "varproc/var_processor.h"

using namespace std::string_literals;

namespace {

// One row is a text, what ExpandAll must turn it into, and the number it must return. The text is
// edited in place, so both outcomes are checked for each row.
struct ExpandCase {
  std::string input;
  std::string expected;
  // Counts replaced references, not characters. "$$" counts as one, and so does an unknown name,
  // which becomes "#unknown"; "$$$$" is therefore 2. A row with 0 must come back unchanged.
  int count;
};

// Shared by both tables. The name "y" must stay unset, because several rows expect "#unknown" for
// it.
void SetStandardVariables(var_processor_t& processor) {
  // The offset rows rely on these five characters: offset 5 leaves nothing, and offset 2 leaves
  // "llo".
  processor.SetVariable("x", "Hello");
  processor.SetVariable("empty", "");
  processor.SetVariable("dollar", "$x");
  // The s suffix is needed: the zero-terminated form of SetVariable would store just "a".
  processor.SetVariable("zero", "a\0b"s);
}

// The offset rows follow three rules: a negative offset counts as 0, a length of zero or less
// means "to the end", and a length past the end is cut. So "${x:+1:-3}" gives "ello". Numbers wrap
// to 32 bits before these rules apply: 4294967298 - 4294967296 = 2, hence "el". Without braces a
// name runs as far as it can ("$x1" looks up x1) and takes no offset. Rows with a zero byte need
// the s suffix, or the literal would be cut there.
const ExpandCase kExpandCases[] = {
    // Plain forms.
    {"${x:1:3}", "ell", 1},
    {"$x!", "Hello!", 1},
    {"$y", "#unknown", 1},
    {"a$$b", "a$b", 1},
    {"$$$", "$$", 1},
    {"$$$$", "$$", 2},
    {"$$x", "$x", 1},
    {"${x}", "Hello", 1},
    {"$x$x", "HelloHello", 2},
    {"[$empty]", "[]", 1},
    {"$x1", "#unknown", 1},
    {"$x-1", "Hello-1", 1},
    {"$x:1", "Hello:1", 1},
    {"$X", "#unknown", 1},
    {"$_", "#unknown", 1},
    {"$zero.", "a\0b."s, 1},
    // Inserted text is never scanned again.
    {"$dollar", "$x", 1},
    {"${dollar}$x", "$xHello", 2},
    // Offset and length.
    {"${x:0:0}", "Hello", 1},
    {"${x:-2}", "Hello", 1},
    {"${x:99}", "", 1},
    {"${x:5}", "", 1},
    {"${x:2}", "llo", 1},
    {"${x:+2}", "llo", 1},
    {"${x:007}", "", 1},
    {"${x:1:4}", "ello", 1},
    {"${x:1:10}", "ello", 1},
    {"${x:+1:-3}", "ello", 1},
    {"${x:0:2}", "He", 1},
    {"${x:-5:2}", "He", 1},
    {"${x:4294967297}", "ello", 1},     // wraps to 1
    {"${x:2147483648}", "Hello", 1},    // wraps to the most negative number
    {"${x:1:4294967298}", "el", 1},     // length wraps to 2
    {"${y:1:2}", "#unknown", 1},
    {"${y:-1}", "#unknown", 1},
    // Not references: left as they stand.
    {"no dollar here", "no dollar here", 0},
    {"", "", 0},
    {"end$", "end$", 0},
    {"$", "$", 0},
    {"${x }", "${x }", 0},
    {"${ x}", "${ x}", 0},
    {"${x:2:}", "${x:2:}", 0},
    {"${x:}", "${x:}", 0},
    {"${x:+}", "${x:+}", 0},
    {"${x:-}", "${x:-}", 0},
    {"${x:a}", "${x:a}", 0},
    {"${x:1:2:3}", "${x:1:2:3}", 0},
    {"${x:1 }", "${x:1 }", 0},
    {"${x", "${x", 0},
    {"${x:1", "${x:1", 0},
    {"${x:1:2", "${x:1:2", 0},
    {"${", "${", 0},
    {"${}", "${}", 0},
    {"${1}", "${1}", 0},
    {"$1", "$1", 0},
    {"$ x", "$ x", 0},
    {"$\xc3\xa4", "$\xc3\xa4", 0},
    {"${x}}", "Hello}", 1},
    {"$ $x", "$ Hello", 1},
    // A failed expression is skipped as a "$"; references inside it still count.
    {"${( $x )}", "${( Hello )}", 1},
    {"${( $$ )}", "${( $ )}", 1},
    // A zero byte ends the text for the parser, but the search goes on past it.
    {"$\0x"s, "$\0x"s, 0},
    {"${x\0}"s, "${x\0}"s, 0},
    {"${x:1\0}"s, "${x:1\0}"s, 0},
    {"a\0$x"s, "a\0Hello"s, 1},
    {"$x\0$x"s, "Hello\0Hello"s, 2},
};

TEST(VarprocExpandAll, Table) {
  for (const ExpandCase& c : kExpandCases) {
    SCOPED_TRACE(testing::Message() << "input: \"" << c.input << "\"");
    // A new processor for every row, so nothing stored by one row can reach the next.
    var_processor_t processor;
    SetStandardVariables(processor);
    std::string text = c.input;
    EXPECT_EQ(processor.ExpandAll(text), c.count);
    EXPECT_EQ(text, c.expected);
  }
}

// One row for ExpandAt, which replaces the single reference that starts exactly at a position.
struct ExpandAtCase {
  std::string input;
  // Byte index of the "$". It is signed so that rows can also pass a negative position, which must
  // be refused like one past the end.
  long position;
  // Length of the inserted text, not the position after it: "$x" at 2 gives 5. Failure is -1,
  // since 0 is a valid result for an empty value.
  int result;
  std::string expected;
};

// ExpandAt does not search forward: "a$x" at 0 fails although a reference starts at 1. It does not
// look back either, so "$$$" at 1 pairs the second and third "$".
const ExpandAtCase kExpandAtCases[] = {
    {"ab$x cd", 2, 5, "abHello cd"},
    {"ab$xcd", 2, 8, "ab#unknown"},
    {"ab${x:3}cd", 2, 2, "ablocd"},
    {"$$$", 0, 1, "$$"},
    {"$$$", 1, 1, "$$"},
    {"$$$", 2, -1, "$$$"},          // "$" at the end
    {"${empty}", 0, 0, ""},         // an empty result is still a replacement
    {"$y", 0, 8, "#unknown"},
    {"a$x", 0, -1, "a$x"},          // not a "$"
    {"a$x", -1, -1, "a$x"},
    {"a$x", 3, -1, "a$x"},          // just past the end
    {"a$x", 1000, -1, "a$x"},
    {"", 0, -1, ""},
    {"${x }", 0, -1, "${x }"},
    {"${(1 2)}", 0, 1, "2"},
    {"${( num2hexstr )}", 0, -1, "${( num2hexstr )}"},
    {"$x$x", 2, 5, "$xHello"},
};

TEST(VarprocExpandAt, Table) {
  for (const ExpandAtCase& c : kExpandAtCases) {
    SCOPED_TRACE(testing::Message() << "input: \"" << c.input << "\" at " << c.position);
    var_processor_t processor;
    SetStandardVariables(processor);
    std::string text = c.input;
    EXPECT_EQ(processor.ExpandAt(text, c.position), c.result);
    EXPECT_EQ(text, c.expected);
  }
}

// References are evaluated from left to right. The first stores "a" and leaves an empty stack, so
// it gives "#empty"; "$v" gives "a"; the third appends 'b' and stores "ab"; the last "$v" reads
// "ab".
TEST(VarprocExpandAll, ResultsOfOneReferenceAreSeenByTheNext) {
  var_processor_t processor;
  std::string text = "${( 'a' v sto )}$v${( v rcl 'b' cat v sto )}$v";
  EXPECT_EQ(processor.ExpandAll(text), 4);
  EXPECT_EQ(text, "#emptya#emptyab");
}

TEST(VarprocExpandAll, ManyReferencesInALongText) {
  var_processor_t processor;
  processor.SetVariable("x", "Hello");
  std::string text;
  std::string expected;
  // Every round adds two references, "$x" and "$$", hence 40000 in total. Each 5 bytes become 7,
  // so the text grows while it is being expanded.
  for (int i = 0; i < 20000; ++i) {
    text += "$x$$-";
    expected += "Hello$-";
  }
  EXPECT_EQ(processor.ExpandAll(text), 40000);
  EXPECT_EQ(text, expected);
}

}  // namespace
