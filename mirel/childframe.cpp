/*
 * Looks after a frame's running request and its widget: destroying the record also deletes the run
 * it still holds.
 */
#include "mirel/childframe.h"

#include "dropin/nuv/vrun.h"
#include "mirel/rendering/renderpart.h"
#include "segmal/browserextension.h"

namespace mirel {

ChildFrame::~ChildFrame()
{
    abandonProbe();
}

Segmal::BrowserExtension* ChildFrame::extension() const
{
    return Segmal::BrowserExtension::childObject(m_part);
}

void ChildFrame::abandonProbe()
{
    // m_run is a QPointer and becomes null when the run dies, so a second call does nothing.
    delete m_run;
}

void ChildFrame::showPart() const
{
    if (m_renderPart && m_part && m_part->widget() != m_renderPart->widget())
        m_renderPart->setWidget(m_part->widget());
}

} // namespace mirel
