#include "dropin/backgroundservice.h"

#include "dropin/ralkclient.h"

#include <unistd.h>

namespace BackgroundService {
namespace {

char* s_noArguments[] = { nullptr };
int s_argc = 0;
char** s_argv = s_noArguments;
QString s_name;
Entry s_entry = nullptr;

[[noreturn]] void runInChild()
{
    // An inherited pipe or socket would keep the parent's peers from ever seeing it close.
    ::closefrom(STDERR_FILENO + 1);
    RalkClient::setGlobalConnection(nullptr);
    s_entry(s_argc, s_argv);
    // Exit handlers and buffered output are the parent's.
    ::_exit(0);
}

} // namespace

void setArguments(int argc, char** argv)
{
    s_argc = argc;
    s_argv = argv;
}

void setService(const QString& name, Entry entry)
{
    s_name = name;
    s_entry = entry;
}

bool startServiceByDesktopPath(const QString& path)
{
    if (!s_entry || path != s_name)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0)
        runInChild();
    return pid > 0;
}

bool startServiceByDesktopName(const QString& /*name*/, const QStringList& /*arguments*/, QString* /*error*/)
{
    return false;
}

} // namespace BackgroundService
