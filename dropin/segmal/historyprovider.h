// The registry of visited URLs. It remembers nothing, so no link is ever styled as visited.
#pragma once

#include <QString>

namespace Segmal {

class HistoryProvider {
public:
    static HistoryProvider* self()
    {
        static HistoryProvider provider;
        return &provider;
    }

    void insert(const QString& /* url */) {}
    bool contains(const QString& /* url */) const { return false; }
};

} // namespace Segmal
