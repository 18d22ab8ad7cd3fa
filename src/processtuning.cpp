#include "src/processtuning.h"

#include <QFile>
#include <QThreadPool>

#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int hugePageSize = 2 << 20;
constexpr int heapReserve = 32 * hugePageSize;

// A document is a great many small objects, and touching their memory for the first time, 4 KB at a go, costs as much
// as building them. So the heap grows once by a large step, which takes no memory until it is used, in huge pages.
void reserveHeapInHugePages()
{
    mallopt(M_TOP_PAD, heapReserve);
    mallopt(M_MMAP_THRESHOLD, 2 * hugePageSize);

    const auto oldEnd = reinterpret_cast<uintptr_t>(sbrk(0));
    void* volatile block = std::malloc(hugePageSize); // More than the heap has free.
    std::free(block);
    const auto newEnd = reinterpret_cast<uintptr_t>(sbrk(0));

    const uintptr_t start = oldEnd - oldEnd % sysconf(_SC_PAGESIZE);
    if (newEnd > oldEnd)
        madvise(reinterpret_cast<void*>(start), newEnd - start, MADV_HUGEPAGE);
}

// Leaving a big page frees hundreds of thousands of small objects at once. Kept in fast bins, they would be merged
// again later in one sweep over the whole heap, which costs more than merging each while it is freed.
void freeSmallObjectsAtOnce()
{
    mallopt(M_MXFAST, 0);
}

// Qt looks for desktop services on the session bus. Without one, D-Bus would fork the browser to launch an empty bus.
void avoidLaunchingSessionBus()
{
    const bool hasBus = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
        || QFile::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/bus"_L1);
    if (!hasBus)
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

} // namespace

void tuneProcess()
{
    reserveHeapInHugePages();
    freeSmallObjectsAtOnce();
    avoidLaunchingSessionBus();
    // Qt shares out fills among a thread for each core. Ours are so small that starting those costs more than it saves.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}
