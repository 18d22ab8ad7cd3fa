// What each fuzzing program defines. fuzzer.cpp joins it to libFuzzer, in a temporary home.
#pragma once

#include "tests/fuzz/grammar.h"

#include <QByteArray>

namespace Fuzz {

// Called once. Gives the rules by which inputs are made up and extended.
Grammar setUp(int& argc, char** argv);

// A fault shows as a crash, a sanitizer's report or a hang.
void run(const QByteArray& input);

} // namespace Fuzz
