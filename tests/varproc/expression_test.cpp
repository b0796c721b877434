// The postfix expressions of "${(...)}" and the built-in functions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "varproc/var_processor.h"

using namespace std::string_literals;

namespace {

// Names for the ok column of the tables below, so that a row can be read without counting its
// fields.
constexpr bool kFails = false;
constexpr bool kGives = true;

// One expression with its expected outcome. The test adds the brackets, so a row holds just the
// tokens.
struct ExpressionCase {
  std::string expression;  // what stands between "${(" and ")}"
  bool ok;
  // The top of the stack as text, or "#empty" if nothing is left on it. It is not read for kFails
  // rows, which leave it empty.
  std::string result;
};

// The value on top of the stack is the result, so "12abc", read as the two tokens 12 and abc,
// gives "abc". Number tokens wrap but text conversions clamp: 2147483648 becomes -2147483648,
// while '2147483648' decstr2num gives 2147483647. A text without digits converts to 0 and is no
// failure; a missing operand or one of the wrong kind is. Some literals are split, as in "\x80"
// "1\xff", because a hex escape in C++ would otherwise swallow the digit that follows it.
const ExpressionCase kExpressionCases[] = {
    // Results of whole references.
    {" 255 num2hexstr ", kGives, "ff"},
    {" -1 num2hexstr ", kGives, "ffffffff"},
    {" 'ff' hexstr2num ", kGives, "255"},
    {" 'ffffffff' hexstr2num ", kGives, "2147483647"},
    {" '101' binstr2num num2octstr ", kGives, "5"},
    {" 'a' 'b' cat ", kGives, "ab"},
    {" 1 2 swap ", kGives, "1"},
    {" y ", kGives, "y"},
    {" num2hexstr ", kFails, ""},
    {" 42 num2decstr answer sto ", kGives, "#empty"},
    // Empty expressions.
    {"", kFails, ""},
    {" ", kGives, "#empty"},
    {"\t\n", kGives, "#empty"},
    // Numbers: 32-bit wrap-around, signs.
    {" 4294967296 ", kGives, "0"},
    {" -0 ", kGives, "0"},
    {" +0 ", kGives, "0"},
    {" 4294967295 ", kGives, "-1"},
    {" 2147483647 ", kGives, "2147483647"},
    {" 2147483648 ", kGives, "-2147483648"},
    {" -2147483648 ", kGives, "-2147483648"},
    {" -2147483649 ", kGives, "2147483647"},
    {" 99999999999999999999 ", kGives, "1661992959"},  // 10^20 - 1 modulo 2^32
    {" 007 ", kGives, "7"},
    {" +5 ", kGives, "5"},
    {"-12", kGives, "-12"},
    {" + ", kFails, ""},
    {" - ", kFails, ""},
    {" -x ", kFails, ""},
    {" 1 +", kFails, ""},
    // Tokens need no separators.
    {"2num2hexstr", kGives, "2"},
    {"'a''b'cat", kGives, "ab"},
    {"12abc", kGives, "abc"},
    {"'x'5", kGives, "5"},
    // Text literals and escapes.
    {" 'it\\'s' ", kGives, "it's"},
    {" '\\\"' ", kGives, "\""},
    {" '\\\\' ", kGives, "\\"},
    {" '\\q' ", kGives, "q"},
    {" '\\X' ", kGives, "X"},
    {" '\\a\\b\\e\\f\\n\\r\\t\\v' ", kGives, "\x07\x08\x1b\x0c\x0a\x0d\x09\x0b"},
    {" '\\x41' ", kFails, ""},
    {" '\\0' ", kFails, ""},
    {" 'a)}b' ", kGives, "a)}b"},
    {" '' ", kGives, ""},
    {" '$x' ", kGives, "$x"},
    {" ' \t ' ", kGives, " \t "},
    // Bytes 0x80 to 0xFF separate tokens but stay inside literals.
    {"\x80" "1\xff" "2\xa0swap\xc3", kGives, "1"},
    {"\xff'a'\x80'b'\xc3" "cat", kGives, "ab"},
    {" '\xc3\xa4\x80\xff' ", kGives, "\xc3\xa4\x80\xff"},
    {"\x01" "7\x1f", kGives, "7"},
    // Tokens that make the evaluation fail.
    {" ( ", kFails, ""},
    {" $ ", kFails, ""},
    {" \"a\" ", kFails, ""},
    {" # ", kFails, ""},
    {" 1 } ", kFails, ""},
    {" \x7f ", kFails, ""},
    // Function names match exactly; other identifiers are names.
    {" nop ", kGives, "#empty"},
    {" 5 nop ", kGives, "5"},
    {" NOP ", kGives, "NOP"},
    {" Cat ", kGives, "Cat"},
    {" nop2 ", kGives, "nop2"},
    {" _a1 ", kGives, "_a1"},
    // Text to integer.
    {" 'x' hexstr2num ", kGives, "0"},
    {" '' decstr2num ", kGives, "0"},
    {" '  -0x1F' hexstr2num ", kGives, "-31"},
    {" '0X10' hexstr2num ", kGives, "16"},
    {" '0x' hexstr2num ", kGives, "0"},
    {" '0xg' hexstr2num ", kGives, "0"},
    {" '0x10' decstr2num ", kGives, "0"},
    {" 'AbC' hexstr2num ", kGives, "2748"},
    {" '12abc' decstr2num ", kGives, "12"},
    {" '\\t\\n\\v\\f\\r +42' decstr2num ", kGives, "42"},
    {" '- 1' decstr2num ", kGives, "0"},
    {" '2147483647' decstr2num ", kGives, "2147483647"},
    {" '2147483648' decstr2num ", kGives, "2147483647"},
    {" '-2147483648' decstr2num ", kGives, "-2147483648"},
    {" '-2147483649' decstr2num ", kGives, "-2147483648"},
    {" '-80000000' hexstr2num ", kGives, "-2147483648"},
    {" '99999999999999999999999999' decstr2num ", kGives, "2147483647"},
    {" '-99999999999999999999999999' decstr2num ", kGives, "-2147483648"},
    {" '777' octstr2num ", kGives, "511"},
    {" '8' octstr2num ", kGives, "0"},
    {" '1012' binstr2num ", kGives, "5"},
    {" ff hexstr2num ", kGives, "255"},  // a name is a text here
    {" 5 hexstr2num ", kFails, ""},
    {" decstr2num ", kFails, ""},
    // Integer to text.
    {" 0 num2hexstr ", kGives, "0"},
    {" 0 num2binstr ", kGives, "0"},
    {" 8 num2octstr ", kGives, "10"},
    {" -1 num2octstr ", kGives, "37777777777"},
    {" -1 num2binstr ", kGives, "11111111111111111111111111111111"},
    {" 5 num2binstr ", kGives, "101"},
    {" -2147483648 num2decstr ", kGives, "-2147483648"},
    {" -2147483648 num2hexstr ", kGives, "80000000"},
    {" 3054 num2hexstr ", kGives, "bee"},
    {" 'a' num2hexstr ", kFails, ""},
    {" a num2decstr ", kFails, ""},
    // swap and cat.
    {" 'a' 2 swap ", kGives, "a"},
    {" 1 swap ", kFails, ""},
    {" swap ", kFails, ""},
    {" 'a' cat ", kFails, ""},
    {" 1 'a' cat ", kFails, ""},
    {" 'a' 1 cat ", kFails, ""},
    {" ab cd cat ", kGives, "abcd"},
    {" '' '' cat ", kGives, ""},
    // rcl and sto.
    {" x rcl ", kGives, "Hello"},
    {" zz rcl ", kGives, "#unknown"},
    {" 'x' rcl ", kFails, ""},
    {" 5 rcl ", kFails, ""},
    {" rcl ", kFails, ""},
    {" 'new' x sto x rcl ", kGives, "new"},
    {" name other sto other rcl ", kGives, "name"},
    {" 'v' 5 sto ", kFails, ""},
    {" 5 v sto ", kFails, ""},
    {" v sto ", kFails, ""},
    {" 'a' 'v' sto ", kFails, ""},
};

TEST(VarprocExpression, Table) {
  for (const ExpressionCase& c : kExpressionCases) {
    SCOPED_TRACE(testing::Message() << "expression: \"" << c.expression << "\"");
    var_processor_t processor;
    processor.SetVariable("x", "Hello");
    // The angle brackets show that the replacement covers the reference and nothing around it: " 1
    // 2 swap " becomes "<${( 1 2 swap )}>" and then "<1>". The input is kept to compare with after
    // a failure.
    const std::string input = "<${(" + c.expression + ")}>";
    std::string text = input;
    const int count = processor.ExpandAll(text);
    if (c.ok) {
      EXPECT_EQ(count, 1);
      EXPECT_EQ(text, "<" + c.result + ">");
    } else {
      // After a failed expression the search goes on inside it, so a kFails row must not contain a
      // reference of its own, or the count would not be 0.
      EXPECT_EQ(count, 0);
      EXPECT_EQ(text, input);
    }
  }
}

// Texts around an expression that are not references at all.
const std::string kNotReferences[] = {
    "${()}",
    "${( 1 2 )",
    "${( 1 2 ) }",
    "${( 1 2 )x}",
    "${( 1 2 ",
    "${(",
    "${( 'abc",       // literal open at the end of the text
    "${( 'abc\\",     // ... directly after a backslash
    "${( 'abc)}",     // the closing brackets are inside the literal
    "${( 'ab\0c' )}"s,  // a zero byte ends the text
    "${( 1\0 )}"s,
    "$(1)",
    "${ (1)}",
};

// Both entry points must agree: ExpandAll finds nothing to replace, and ExpandAt refuses position
// 0, where each of these inputs has its "$".
TEST(VarprocExpression, NotReferences) {
  for (const std::string& input : kNotReferences) {
    SCOPED_TRACE(testing::Message() << "input: \"" << input << "\"");
    var_processor_t processor;
    std::string text = input;
    EXPECT_EQ(processor.ExpandAll(text), 0);
    EXPECT_EQ(text, input);
    // Reset, so that ExpandAt gets the original input even if the check before it has failed.
    text = input;
    EXPECT_EQ(processor.ExpandAt(text, 0), -1);
    EXPECT_EQ(text, input);
  }
}

// After an evaluation the stack holds what the expression (or the failing
// function) left there.
struct StackCase {
  std::string expression;
  bool ok;
  std::vector<std::string> stack;  // bottom first, as result texts
  // One entry for each stack entry, in the same order: 0 is an integer, 1 a text, 2 a name. The
  // kind is needed because 'b' and b have the same result text.
  std::vector<std::uint32_t> kinds;
};

// The failing rows pin down how far a function gets before it gives up. With " 5 v sto " the name
// on top has the right kind and is popped, then 5 is found not to be a text, so 5 remains. With "
// 'v' 5 sto " the top is already wrong and nothing is popped. Work done before the failure stays:
// in " 'q' 1 swap ( " the two values are already swapped. An unterminated literal pushes nothing.
const StackCase kStackCases[] = {
    {" 1 'a' b ", kGives, {"1", "a", "b"}, {0, 1, 2}},
    {" 'a' cat ", kFails, {"a"}, {1}},            // unchanged
    {" 1 'a' cat ", kFails, {"1"}, {0}},          // 'a' popped first
    {" 'v' 5 sto ", kFails, {"v", "5"}, {1, 0}},  // unchanged
    {" 5 v sto ", kFails, {"5"}, {0}},            // the name popped first
    {" 9 num2hexstr x ", kGives, {"9", "x"}, {1, 2}},
    {" 7 hexstr2num ", kFails, {"7"}, {0}},
    {" 'q' 1 swap ( ", kFails, {"1", "q"}, {0, 1}},
    {" 1 2 'a", kFails, {"1", "2"}, {0, 0}},
    {" 'k' v sto ", kGives, {}, {}},
};

// Reads the stack after ExpandAll has returned. This works because the stack is cleared when the
// next evaluation starts, not when one ends, and because each text holds a single expression.
TEST(VarprocExpression, StackAfterEvaluation) {
  for (const StackCase& c : kStackCases) {
    SCOPED_TRACE(testing::Message() << "expression: \"" << c.expression << "\"");
    var_processor_t processor;
    std::string text = "${(" + c.expression + ")}";
    EXPECT_EQ(processor.ExpandAll(text), c.ok ? 1 : 0);
    // Collected into two vectors first, so that a failed comparison prints the whole stack instead
    // of a single entry.
    std::vector<std::string> texts;
    std::vector<std::uint32_t> kinds;
    for (const mini_vartype_t& value : processor.Stack()) {
      texts.push_back(value.ToText());
      kinds.push_back(value.kind);
    }
    EXPECT_EQ(texts, c.stack);
    EXPECT_EQ(kinds, c.kinds);
  }
}

// The first expression leaves 1 and 2 behind and gives "2". If they were still there for the
// second one, it would give "2" again instead of "#empty".
TEST(VarprocExpression, StackIsEmptiedAtTheStartOfEveryEvaluation) {
  var_processor_t processor;
  std::string text = "${( 1 2 )}${( )}";
  EXPECT_EQ(processor.ExpandAll(text), 2);
  EXPECT_EQ(text, "2#empty");
  EXPECT_TRUE(processor.Stack().empty());
}

// All steps share one processor, so their order matters: the check that v does not exist must come
// before the step that stores 'kept' in it.
TEST(VarprocExpression, StoredVariables) {
  var_processor_t processor;
  std::string value;

  // num2decstr is needed because sto accepts a text but no integer. sto then removes both the
  // value and the name, which leaves the stack empty and makes the result "#empty".
  std::string text = "${( 42 num2decstr answer sto )}";
  EXPECT_EQ(processor.ExpandAll(text), 1);
  EXPECT_EQ(text, "#empty");
  ASSERT_TRUE(processor.GetVariable(value, "answer"));
  EXPECT_EQ(value, "42");

  // Fails at the type check: nothing stored.
  text = "${( 'v' 5 sto )}";
  EXPECT_EQ(processor.ExpandAll(text), 0);
  // Neither operand may have been taken as a variable name.
  EXPECT_FALSE(processor.GetVariable(value, "v"));
  EXPECT_FALSE(processor.GetVariable(value, "5"));

  // A variable stored before the expression fails stays stored.
  text = "${( 'kept' v sto num2hexstr )}";
  // sto has run by the time num2hexstr fails on the empty stack. The text is left as it was, but
  // the variable is not rolled back.
  EXPECT_EQ(processor.ExpandAll(text), 0);
  EXPECT_EQ(text, "${( 'kept' v sto num2hexstr )}");
  ASSERT_TRUE(processor.GetVariable(value, "v"));
  EXPECT_EQ(value, "kept");

  // The same when the reference lacks its closing brace.
  text = "${( 'also' w sto ) ";
  // The expression is evaluated before the closing brace is looked for, so sto takes effect
  // although nothing is replaced.
  EXPECT_EQ(processor.ExpandAll(text), 0);
  ASSERT_TRUE(processor.GetVariable(value, "w"));
  EXPECT_EQ(value, "also");

  // Bytes of every kind survive sto and rcl.
  processor.SetVariable("bin", "\0\xff$"s);
  // Here copy is a plain name, used as the target of sto. The value ends in "$", which must come
  // out as data and not start a reference.
  text = "${( bin rcl copy sto )}$copy";
  EXPECT_EQ(processor.ExpandAll(text), 2);
  EXPECT_EQ(text, "#empty\0\xff$"s);
}

TEST(VarprocExpression, CatStopsAtItsLengthLimit) {
  // Each round doubles v; without a limit forty rounds would need terabytes.
  var_processor_t processor;
  // Starts v with 8 bytes, so after n rounds it holds 8 * 2^n bytes.
  std::string text = "${( 'abcdefgh' v sto";
  // Far more rounds than the limit allows, so the expression has to fail on the way.
  for (int i = 0; i < 40; ++i) {
    text += " v rcl v rcl cat v sto";
  }
  text += " )}";
  const std::string input = text;
  // The whole expression counts as failed and its text stays, although the rounds before the
  // failure have stored their results in v.
  EXPECT_EQ(processor.ExpandAll(text), 0);
  EXPECT_EQ(text, input);
  std::string value;
  ASSERT_TRUE(processor.GetVariable(value, "v"));
  EXPECT_EQ(value.size(), rpn_cat::kMaxLength);  // 8 * 2^13: the next doubling fails
  // The stack still holds both halves of the doubling that failed.
  ASSERT_EQ(processor.Stack().size(), 2u);
  // Index 1 is the top of the stack. Exceeding the length leaves both operands in place, unlike a
  // wrong kind in " 1 'a' cat ", where the top one is lost.
  EXPECT_EQ(processor.Stack()[1].text.size(), rpn_cat::kMaxLength);
}

// Compares names and order together, so a newly registered function also needs an entry here, at
// the position where it is registered.
TEST(VarprocFunctions, RegisteredInOrder) {
  var_processor_t processor;
  std::vector<std::string> names;
  for (const auto& function : processor.Functions()) {
    names.push_back(function->Name());
  }
  const std::vector<std::string> expected = {
      "nop",        "hexstr2num", "decstr2num", "octstr2num", "binstr2num",
      "num2hexstr", "num2decstr", "num2octstr", "num2binstr", "swap",
      "cat",        "rcl",        "sto"};
  EXPECT_EQ(names, expected);
}

// Calls Execute directly on a stack built here, not on the one inside the processor, so no parsing
// is involved.
TEST(VarprocFunctions, NopLeavesTheStackAlone) {
  var_processor_t processor;
  var_proc_rpn_func_t nop;
  var_proc_stack_t stack = {mini_vartype_t::Integer(3), mini_vartype_t::Name("n")};
  EXPECT_TRUE(nop.Execute(stack, processor));
  // Fatal on purpose, since the next lines index into the stack.
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack[0].integer, 3);
  EXPECT_EQ(stack[1].text, "n");
  // Unlike swap or cat, nop needs no operands, so an empty stack must be accepted too.
  var_proc_stack_t empty;
  EXPECT_TRUE(nop.Execute(empty, processor));
  EXPECT_TRUE(empty.empty());
}

}  // namespace
