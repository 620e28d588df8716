// The expression evaluator: tokens, reverse Polish order, values of arithmetic and logic over
// variables, and the errors of malformed expressions. Names of anything else are plain values.
#include "tiltmoss/core/lib_rpn.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::json;
namespace rpn = tiltmoss::lib_rpn;
using Tokens = std::vector<std::string>;

// Blanks separate tokens and are dropped. Other characters that follow one another stay together,
// so "||" is one token and not the operator | twice, and a blank text gives one empty token, not
// an empty list.
TEST(Rpn, SplitsIntoOperatorsParenthesesRunsOfLettersAndDigitsAndOtherRuns) {
  EXPECT_EQ(rpn::splitExpr("a=1&b"), (Tokens{"a", "=", "1", "&", "b"}));
  EXPECT_EQ(rpn::splitExpr("  sqrt(x,y)-2  "), (Tokens{"sqrt", "(", "x", ",", "y", ")", "-", "2"}));
  EXPECT_EQ(rpn::splitExpr("~a||b"), (Tokens{"~", "a", "||", "b"}));
  // Numbers are whole: a point splits them.
  EXPECT_EQ(rpn::splitExpr("1.25"), (Tokens{"1", ".", "25"}));
  EXPECT_EQ(rpn::splitExpr(" \t "), (Tokens{""}));
}

TEST(Rpn, StringSplitKeepsTheRestAndAppendsToTheTarget) {
  EXPECT_EQ(rpn::string_split("a b \t c"), (Tokens{"a", "b", "c"}));
  // A separator at the end leaves an empty last piece; in the line above, a run of blanks and tabs
  // counts as one separator.
  EXPECT_EQ(rpn::string_split("a,b,", ","), (Tokens{"a", "b", ""}));
  EXPECT_EQ(rpn::string_split("x--y", "--", {"w"}), (Tokens{"w", "x", "y"}));
}

// The power operator groups from the right, so 2 ^ 3 ^ 2's kind of chain comes out as "2 3 ^ ^"
// with the operators last, while a function name follows its argument. The ~ binds more tightly
// than &, so it is applied to a alone.
TEST(Rpn, OrdersByPrecedenceAndAssociativity) {
  EXPECT_EQ(rpn::toRPN("3 + 4 * 2 / ( 1 - 5 ) ^ 2 ^ 3"),
            (Tokens{"3", "4", "2", "*", "1", "5", "-", "2", "3", "^", "^", "/", "+"}));
  EXPECT_EQ(rpn::toRPN("1 + sqrt(16)"), (Tokens{"1", "16", "sqrt", "+"}));
  EXPECT_EQ(rpn::toRPN("~ a & b"), (Tokens{"a", "~", "b", "&"}));
}

// Some results depend on grouping: 2 ^ 3 ^ 2 is 2 ^ 9 = 512 and not 64, and 8 - 3 - 2 is 3 and not
// 7. A variable holding the text "3" counts as a number, so 3 * 2 + 4 gives 10, and in logic the
// number 0 is false.
TEST(Rpn, EvaluatesArithmeticLogicAndFunctions) {
  struct Case {
    const char* expr;
    json vars;
    json expected;
  };
  const json none = json::object();
  for (const Case& c : {
           Case{"2 ^ 3 ^ 2", none, 512},
           Case{"8 - 3 - 2", none, 3},
           Case{"1 + 2 * 3", none, 7},
           Case{"(1 + 2) * 3", none, 9},
           Case{"7 / 2", none, 3.5},
           Case{"sqrt(16)", none, 4},
           Case{"1 + sqrt(16)", none, 5},
           Case{"exp(0) + cos(0) + sin(0)", none, 2},
           Case{"a = 1", {{"a", 1}}, true},
           Case{"a = b", {{"a", 1}, {"b", 2}}, false},
           Case{"a & b", {{"a", 1}, {"b", 0}}, false},
           Case{"a | b", {{"a", 1}, {"b", 0}}, true},
           Case{"~ a", {{"a", 0}}, true},
           Case{"~ (a = 2) & b", {{"a", 1}, {"b", 5}}, true},
           Case{"a * 2 + level", {{"a", "3"}, {"level", 4}}, 10},
           // Neither a variable nor a number: false.
           Case{"nothing", none, false},
           Case{"nothing | 1", none, true},
           Case{"", none, false},
       }) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(rpn::calculateRPN(c.expr, c.vars), c.expected);
  }
}

// An unknown name counts as false, which logic accepts but arithmetic refuses, so a misspelt
// variable in a calculation raises an error rather than counting as 0.
TEST(Rpn, MalformedExpressionsRaiseTheirErrors) {
  struct Case {
    const char* expr;
    const char* error;
  };
  for (const Case& c : {Case{"(1 + 2", "Mismatched parentheses!"}, Case{"1 + 2)", "Mismatched parentheses!"},
                        Case{"sqrt 4", "Attempt to use function as variable!"},
                        Case{"1 , 2", "Expected ( before argument separator!"},
                        Case{"(1 = 1) + 1", "Attempt to do arithmetic on a truth value!"},
                        Case{"nothing * 2", "Attempt to do arithmetic on a truth value!"}}) {
    SCOPED_TRACE(c.expr);
    try {
      rpn::calculateRPN(c.expr, json::object());
      // Reached only if the evaluation returned a value; without this line a missing error would
      // pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

TEST(Rpn, TextThatLooksLikeCodeIsOnlyNamesAndOperators) {
  // Calls, strings and statements of any language are names and stray tokens here: their value
  // is the value of the last token, and nothing runs.
  EXPECT_EQ(rpn::calculateRPN("system(rm)", json::object()), false);
  // The last token with a value is the number 1. In the line above it is rm, which is neither a
  // variable nor a number and so gives false.
  EXPECT_EQ(rpn::calculateRPN("os.exit(1)", json::object()), 1);
  EXPECT_EQ(rpn::calculateRPN("x; y", {{"x", 1}, {"y", 2}}), 2);
}

}  // namespace
