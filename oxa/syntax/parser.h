// Turns script text into a syntax tree.
#pragma once

#include "oxa/syntax/functionnodes.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Oxa {

template<typename Root>
struct ParseResult {
    std::shared_ptr<const Root> root; // Owns the whole tree. Null after a parse error.
    int errorLine = -1;
};

// Global or eval code.
ParseResult<ProgramNode> parseProgram(std::u16string_view text);

// The text between a function's braces, for the Function constructor.
ParseResult<FunctionBodyNode> parseFunctionBody(std::vector<Identifier> parameters, std::u16string_view text);

} // namespace Oxa
