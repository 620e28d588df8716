/*
 * calculateRPN evaluates an expression in three passes: splitExpr cuts the text into tokens, toRPN
 * reorders them so that operators follow their operands, and a value stack works them off from
 * left to right. For example, 1+2*3 becomes 1 2 3 * + and gives 7. toRPN holds waiting operators
 * on a stack of its own and raises on unbalanced parentheses; an unfit operand shows up only
 * during evaluation. Nothing is kept between calls.
 */
#include "tiltmoss/core/lib_rpn.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace tiltmoss::lib_rpn {

namespace {

using engine::json;

struct Operator {
  int precedence;
  bool right;
  int operands;
};

const Operator* op_of(const std::string& t) {
  // A higher precedence binds tighter. "=" stands above "+", so 1+2=3 is read as 1+(2=3) and
  // raises, because the comparison yields a truth value; (1+2)=3 gives true.
  static const Operator kPow{4, true, 2}, kNot{5, false, 1}, kBin3{3, false, 2}, kBin1{1, false, 2};
  if (t == "^") return &kPow;
  if (t == "~") return &kNot;
  if (t == "=" || t == "&" || t == "|" || t == "*" || t == "/") return &kBin3;
  if (t == "+" || t == "-") return &kBin1;
  return nullptr;
}

bool is_function(const std::string& t) {
  return t == "sqrt" || t == "sin" || t == "cos" || t == "exp";
}

bool is_alnum(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}
bool is_space(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool is_number_token(const std::string& t) {
  if (t.empty()) return false;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Absent (a failed conversion) is false.
json number_or_false(const std::optional<double>& v) {
  return v ? json(*v) : json(false);
}

bool truth(const json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  return false;
}

double arithmetic_operand(const json& v) {
  // An unknown name evaluates to false and so ends here: x+1 without an x raises instead of
  // counting x as 0.
  if (!v.is_number()) throw std::runtime_error("Attempt to do arithmetic on a truth value!");
  return v.get<double>();
}

json apply_operator(const std::string& op, const json& left, const json& right) {
  if (op == "~") return !truth(right);
  if (op == "&") return truth(left) && truth(right);
  if (op == "|") return truth(left) || truth(right);
  if (op == "=") return left == right;
  double a = arithmetic_operand(left), b = arithmetic_operand(right);
  if (op == "^") return std::pow(a, b);
  if (op == "*") return a * b;
  if (op == "/") return a / b;
  if (op == "+") return a + b;
  return a - b;
}

json apply_function(const std::string& fn, const json& operand) {
  double v = arithmetic_operand(operand);
  if (fn == "sqrt") return std::sqrt(v);
  if (fn == "sin") return std::sin(v);
  if (fn == "cos") return std::cos(v);
  return std::exp(v);
}

json pop(std::vector<json>& stack) {
  // A missing operand becomes null, which is false to "&", "|" and "~" but an error to arithmetic.
  // There is no sign operator, so -3 raises for want of a left side.
  if (stack.empty()) return nullptr;
  json v = std::move(stack.back());
  stack.pop_back();
  return v;
}

}  // namespace

std::vector<std::string> string_split(const std::string& text, const std::string& sep,
                                      std::vector<std::string> target) {
  size_t start = 0;
  for (size_t i = 0; i <= text.size();) {
    size_t len = 0;
    if (i < text.size()) {
      if (sep.empty()) {
        while (i + len < text.size() && is_space(text[i + len])) ++len;
      } else if (text.compare(i, sep.size(), sep) == 0) {
        len = sep.size();
      }
    }
    if (i == text.size()) {
      target.push_back(text.substr(start));
      break;
    }
    if (len == 0) {
      ++i;
      continue;
    }
    // Two separators in a row give an empty piece: "a,,b" cut at "," gives "a", "" and "b".
    target.push_back(text.substr(start, i - start));
    i += len;
    start = i;
  }
  return target;
}

std::vector<std::string> splitExpr(const std::string& expr) {
  std::string spaced;
  for (size_t i = 0; i < expr.size();) {
    char c = expr[i];
    if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '(' || c == ')') {
      spaced += ' ';
      spaced += c;
      spaced += ' ';
      ++i;
    } else if (is_alnum(c)) {
      // A name is a run of letters and digits; an underscore would split it into several tokens.
      spaced += ' ';
      while (i < expr.size() && is_alnum(expr[i])) spaced += expr[i++];
      spaced += ' ';
    } else {
      // These characters get no blanks of their own, so two side by side form one token: write "a
      // & ~b", since "&~" would be taken for an unknown name.
      spaced += is_space(c) ? ' ' : c;
      ++i;
    }
  }
  // Runs of blanks become one; leading and trailing blanks go.
  std::string squeezed;
  for (char c : spaced) {
    if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ')) continue;
    squeezed += c;
  }
  if (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
  // The separator is one blank, so a run of blanks left in the text would produce empty tokens
  // here.
  return string_split(squeezed, " ");
}

std::vector<std::string> toRPN(const std::string& expr) {
  std::vector<std::string> tokens = splitExpr(expr);
  std::vector<std::string> out, stack;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    if (is_number_token(t)) {
      out.push_back(t);
    } else if (is_function(t)) {
      // A function moves to the output only when its ")" is met, so it cannot stand without
      // parentheses.
      if (i + 1 >= tokens.size() || tokens[i + 1] != "(")
        throw std::runtime_error("Attempt to use function as variable!");
      stack.push_back(t);
    } else if (t == ",") {
      // The "(" stays for the later arguments. A function takes one operand, the last value:
      // sqrt(4,9) gives 3.
      while (!stack.empty() && stack.back() != "(") {
        out.push_back(stack.back());
        stack.pop_back();
      }
      if (stack.empty()) throw std::runtime_error("Expected ( before argument separator!");
    } else if (const Operator* o1 = op_of(t)) {
      while (!stack.empty()) {
        const Operator* o2 = op_of(stack.back());
        if (!o2) break;
        // On equal precedence a left operator lets the earlier one go first, a right one does not:
        // 8-3-2 becomes 8 3 - 2 - and gives 3, while 2^3^2 becomes 2 3 2 ^ ^ and gives 512.
        bool moves = o1->right ? o1->precedence < o2->precedence : o1->precedence <= o2->precedence;
        if (!moves) break;
        out.push_back(stack.back());
        stack.pop_back();
      }
      stack.push_back(t);
    } else if (t == "(") {
      stack.push_back(t);
    } else if (t == ")") {
      while (!stack.empty() && stack.back() != "(") {
        out.push_back(stack.back());
        stack.pop_back();
      }
      if (stack.empty()) throw std::runtime_error("Mismatched parentheses!");
      stack.pop_back();
      if (!stack.empty() && is_function(stack.back())) {
        out.push_back(stack.back());
        stack.pop_back();
      }
    } else {
      out.push_back(t);
    }
  }
  while (!stack.empty()) {
    if (stack.back() == "(" || stack.back() == ")") throw std::runtime_error("Mismatched parentheses!");
    out.push_back(stack.back());
    stack.pop_back();
  }
  return out;
}

json calculateRPN(const std::string& expr, const json& variables) {
  std::vector<json> stack;
  json last = false;
  for (const std::string& t : toRPN(expr)) {
    json value;
    if (const Operator* o = op_of(t)) {
      // The right operand was pushed last, so it comes off first: 7 2 - must give 5.
      json right = pop(stack);
      json left = o->operands == 2 ? pop(stack) : json();
      value = apply_operator(t, left, right);
    } else if (is_function(t)) {
      value = apply_function(t, pop(stack));
    } else {
      // A variable wins over a number of the same spelling: with {"2": 5} the token 2 is worth 5.
      // A null variable counts as not there.
      const json* var = variables.is_object() && variables.contains(t) ? &variables.at(t) : nullptr;
      value = var && !var->is_null()
                  ? number_or_false(engine::to_number(*var))
                  : number_or_false(is_number_token(t) ? engine::to_number(json(t)) : std::nullopt);
    }
    stack.push_back(value);
    last = value;
  }
  return last;
}

}  // namespace tiltmoss::lib_rpn
