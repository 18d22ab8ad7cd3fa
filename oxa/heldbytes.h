// Memory outside the collected objects whose amount a script chooses: syntax trees, and the arguments and variables of
// running calls. It counts towards the next collection and the heap's limit for as long as its holder lives.
#pragma once

#include <cstddef>

#include <QtGlobal>

namespace Oxa {

class HeldBytes {
public:
    explicit HeldBytes(size_t bytes = 0) { add(bytes); }
    ~HeldBytes() { s_total -= m_bytes; }
    Q_DISABLE_COPY_MOVE(HeldBytes)

    static size_t total() { return s_total; }

    void add(size_t bytes)
    {
        m_bytes += bytes;
        s_total += bytes;
    }

private:
    static inline size_t s_total = 0;

    size_t m_bytes = 0;
};

} // namespace Oxa
