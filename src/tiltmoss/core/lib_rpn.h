// An evaluator of infix expressions through reverse Polish notation, for arithmetic and logic
// over numbers and named variables. Nothing in the game uses it.
//
// Operators (precedence, associativity): "^" (4, right), "~" not (5, left, one operand),
// "=" equal, "&" and, "|" or, "*", "/" (3, left), "+", "-" (1, left); functions of one
// operand: sqrt, sin, cos, exp; "," separates arguments. Numbers are whole numbers written in
// digits. A token that is neither a number nor a variable of the table is false, as is an empty
// expression. Malformed expressions raise std::runtime_error. Only these operations are ever
// applied: an expression cannot reach anything else of the program.
#pragma once

#include <string>
#include <vector>

#include "engine/json.h"

namespace tiltmoss::lib_rpn {

// The value of expr: a number or true/false. variables maps names to values (numbers, or texts
// that read as numbers).
engine::json calculateRPN(const std::string& expr, const engine::json& variables);
std::vector<std::string> toRPN(const std::string& expr);
std::vector<std::string> splitExpr(const std::string& expr);
// Appends the pieces of text between separators to target (the text after the last separator
// included) and returns it. An empty separator stands for a run of white space.
std::vector<std::string> string_split(const std::string& text, const std::string& sep = "",
                                      std::vector<std::string> target = {});

}  // namespace tiltmoss::lib_rpn
