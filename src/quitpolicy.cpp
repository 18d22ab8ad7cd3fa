#include "src/quitpolicy.h"

#include <optional>

namespace {

// It answers every box, the program's own and the pages', until the end.
std::optional<VMessageBox::Responder> nobody;

} // namespace

void quitWithoutUser()
{
    if (!nobody)
        nobody.emplace([](const VMessageBox::Box&) { return VMessageBox::No; });
}

bool isQuittingWithoutUser()
{
    return nobody.has_value();
}

VMessageBox::ButtonCode showPageBox(const VMessageBox::Box& box)
{
    return isQuittingWithoutUser() ? VMessageBox::No : VMessageBox::show(box);
}
