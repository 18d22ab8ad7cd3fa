/*
 * Passes the host's requests on to the MirelPart and its view. The part may have no view, so
 * offsets are then 0 and print() does nothing. showPageBox() lets a listener answer a box before
 * it is shown here.
 */
#include "mirel/mirel_extensions.h"

#include "mirel/mirel_part.h"
#include "mirel/mirel_view.h"

MirelPartBrowserExtension::MirelPartBrowserExtension(MirelPart* part, const char* name)
    : BrowserExtension(part, name)
    , m_part(part)
{
    part->setDNDEnabled(false);
}

int MirelPartBrowserExtension::xOffset()
{
    return m_part->view() ? m_part->view()->contentsX() : 0;
}

int MirelPartBrowserExtension::yOffset()
{
    return m_part->view() ? m_part->view()->contentsY() : 0;
}

void MirelPartBrowserExtension::saveState(QDataStream& stream)
{
    m_part->saveState(stream);
}

void MirelPartBrowserExtension::restoreState(QDataStream& stream)
{
    m_part->restoreState(stream);
}

VMessageBox::ButtonCode MirelPartBrowserExtension::showPageBox(VMessageBox::Box box)
{
    // Only what the caller left unset is filled in, and before the emit, so that a listener gets
    // these defaults too.
    if (!box.modalTo)
        box.modalTo = m_part->view();
    if (!box.closesWith)
        box.closesWith = m_part->boxCloser();
    std::optional<VMessageBox::ButtonCode> answer;
    // A listener has to set answer before the emit returns, which needs a direct connection; left
    // empty, it makes VMessageBox::show() ask the user.
    emit pageBoxRequested(box, answer);
    return answer ? *answer : VMessageBox::show(box);
}

void MirelPartBrowserExtension::reparseConfiguration()
{
    m_part->reparseConfiguration();
}

void MirelPartBrowserExtension::print()
{
    if (m_part->view())
        m_part->view()->print();
}

MirelPartBrowserHostExtension::MirelPartBrowserHostExtension(MirelPart* part)
    : BrowserHostExtension(part)
    , m_part(part)
{
}

QStringList MirelPartBrowserHostExtension::frameNames() const
{
    return m_part->frameNames();
}

QList<Segmal::ReadOnlyPart*> MirelPartBrowserHostExtension::frames() const
{
    return m_part->frames();
}

bool MirelPartBrowserHostExtension::openURLInFrame(const VURL& url, const Segmal::URLArgs& args)
{
    return m_part->openURLInFrame(url, args);
}
