// The common part of the programs that fuzz whole pages.
#pragma once

#include "tests/fuzz/grammar.h"

#include <QByteArray>

namespace Fuzz {

// Makes the application object and the files that pages refer to. The grammar has the engine's tables as the rules
// `anyTag`, `anyAttribute` and `anyDeclaration`.
Grammar setUpEngine(int& argc, char** argv, const QByteArray& grammarFile);

enum class Scripts { Off, On };

// Loads the page in pieces, paints it, and treats it as a user might.
void visit(const QByteArray& html, Scripts scripts);

} // namespace Fuzz
