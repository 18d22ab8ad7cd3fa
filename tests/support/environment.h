// The surroundings of a test: a temporary home, emptied before each test, and files in it.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <ostream>

class QTemporaryDir;

namespace Test {

// Points the home and temporary directories into `root`, and Qt away from the display.
void isolateFromUser(const QTemporaryDir& root);

// Runs the program's tests away from the user's files and display. `withApplication` creates the application
// object, calls the function that it is given, and returns its result.
int main(int& argc, char** argv, const std::function<int(int (*runTests)())>& withApplication);

// The absolute path of `name` in the test's home directory.
QString homePath(const QString& name = {});

// Writes a file, making its directories, and returns its absolute path. A relative name is taken from the home.
QString writeFile(const QString& name, const QByteArray& contents);
QByteArray readFile(const QString& name);

// Runs `work` with no file descriptor left to open, as in a process that has run out of them.
void withoutFreeDescriptors(const std::function<void()>& work);

} // namespace Test

// Failure messages show Qt's strings as text.
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QByteArray& bytes, std::ostream* out);
std::ostream& operator<<(std::ostream& out, const QString& text);
