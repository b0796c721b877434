// The number grammar of brace notation.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "values/vartype_tools.h"

namespace {

struct NumberCase {
  const char* text;
  int consumed;   // 0 = not a number
  double value;   // only checked when consumed > 0
};

const double kInf = std::numeric_limits<double>::infinity();

const NumberCase kNumbers[] = {
    // Suffixed forms.
    {"0dh", 3, 13},
    {"20h", 3, 32},
    {"ffh", 3, 255},
    {"FFh", 3, 255},
    {"-1h", 3, -1},
    {"+10h", 4, 16},
    {"101b", 4, 5},
    {"1b", 2, 1},
    {"1bh", 3, 27},
    {"17o", 3, 15},
    {"-17o", 4, -15},
    {"0dh 0ah", 3, 13},
    {"0dh'", 3, 13},
    {"ffffffffh", 9, 4294967295.0},
    {"100000001h", 10, 1},        // wraps in 32 bits
    {"-ffffffffh", 10, -4294967295.0},
    // Decimal.
    {"13", 2, 13},
    {"013", 3, 13},
    {"1e2", 3, 100},
    {"1E2", 3, 100},
    {".5", 2, 0.5},
    {"-2.25", 5, -2.25},
    {"+7", 2, 7},
    {"1.9", 3, 1.9},
    {"5.e3", 4, 5000},
    {"-.5e-1", 6, -0.05},
    {"007.50", 6, 7.5},
    {"300", 3, 300},
    {"0x1f", 1, 0},               // only the 0
    {"1-2", 3, 1},                // value of the leading number, whole run consumed
    {"1e+5-3", 6, 100000},        // two signs with an exponent mark
    {"1a2", 3, 1},                // prefix runs on, the decimal number stops at a
    {"5 6", 1, 5},
    {"12,3", 2, 12},
    {"1e999", 5, kInf},
    {"-1e999", 6, -kInf},
    {"1e99999999999999999999", 22, kInf},
    {"1e-999", 6, 0},
    {"0.000000000000000000000000000000001e-300", 40, 0},
    {"0e99999", 7, 0},
    // Not numbers.
    {"", 0, 0},
    {"b", 0, 0},
    {"h", 0, 0},
    {"2e", 0, 0},
    {"1.", 0, 0},                 // last character is no digit and no suffix
    {"ff", 0, 0},
    {"1B", 0, 0},                 // capital B is a hex digit, not the suffix
    {"12b", 0, 0},                // 2 is no binary digit
    {"18o", 0, 0},
    {"0dh0ah", 0, 0},             // first non-digit is not the last character
    {"--1h", 0, 0},
    {"1.2.3", 0, 0},
    {"1e2e3", 0, 0},
    {"1+2+3", 0, 0},
    {"1e+2-3-4", 0, 0},
    {"x12", 0, 0},
    {"'1'", 0, 0},
    {" 1", 0, 0},
};

TEST(ReadNumber, ExamplesAndRejections) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(std::string("text: \"") + c.text + "\"");
    double value = 42.0;
    EXPECT_EQ(CVartypeTools::ReadNumber(c.text, value), c.consumed);
    if (c.consumed > 0) {
      EXPECT_EQ(value, c.value);
    } else {
      EXPECT_EQ(value, 42.0) << "a rejected number leaves the output alone";
    }
  }
}

TEST(ReadNumber, NullTextIsNoNumber) {
  double value = 1;
  EXPECT_EQ(CVartypeTools::ReadNumber(nullptr, value), 0);
  EXPECT_EQ(value, 1);
}

TEST(ReadNumber, StopsAtTheTerminatorOfATextWithoutAnythingElse) {
  // Heap copies without slack, so a read past the terminator is caught by ASan.
  for (const char* text : {"1", "1e", "ffh", "-", "1e+", ".", "7777777o"}) {
    SCOPED_TRACE(text);
    const std::string owned(text);
    auto* copy = new char[owned.size() + 1];
    owned.copy(copy, owned.size());
    copy[owned.size()] = '\0';
    double value = 0;
    const int consumed = CVartypeTools::ReadNumber(copy, value);
    EXPECT_LE(consumed, static_cast<int>(owned.size()));
    delete[] copy;
  }
}

}  // namespace
