// What a MirelPart keeps about one of its frames or embedded objects. Counted, because a script or a dialog can make
// the part drop the record in the middle of a request.
#pragma once

#include "dropin/segmal/part.h"
#include "mirel/dom-core/weakptr.h"
#include "segmal/urlargs.h"

#include <QPointer>
#include <QStringList>

class VRun;

namespace DOM {
class ElementImpl;
class HTMLFrameElementImpl;
} // namespace DOM

namespace Segmal {
class BrowserExtension;
}

namespace mirel {

class RenderPart;

struct ChildFrame : DOM::DomShared {
    enum Kind { Frame, IFrame, Object };

    ~ChildFrame() override;

    Segmal::BrowserExtension* extension() const;
    void abandonProbe();
    // Hands the part's widget to the renderer, if there are both.
    void showPart() const;
    // Restored from the history for the page, which has not asked for it (yet): no frame of the page.
    bool isUnclaimed() const { return m_preloaded && !m_renderPart; }

    Kind m_kind = Frame;
    QString m_name;
    QStringList m_params;
    WeakPtr<RenderPart> m_renderPart;

    QPointer<Segmal::ReadOnlyPart> m_part;
    QString m_componentName;
    QStringList m_componentTypes; // What the part can show.
    QString m_mimeType; // What it was made for.
    // What the history last put in the frame, for as long as that page has not come.
    VURL m_restoredURL;
    QByteArray m_restoredState;

    Segmal::URLArgs m_args;
    QPointer<VRun> m_run;
    bool m_completed = true; // Nothing is on its way.
    bool m_preloaded = false; // Restored from the history, ahead of the document that will ask for it.
    // The part is the one the history restored: its element, given a new renderer, shows it again.
    bool m_restoredPart = false;
    VURL m_restoredSource; // The address that the element asked for when it got that part.
    // The element that asked while it had no box of its own, and the address that it asked for.
    WeakPtr<DOM::ElementImpl> m_standInElement;
    VURL m_standInSource;
    // The frame element whose box shows the part.
    WeakPtr<const DOM::HTMLFrameElementImpl> m_frameElement;
    // An object's element: while the part is kept for it, the next box that the element gets shows that part.
    WeakPtr<DOM::ElementImpl> m_objectElement;
    bool m_notifyHost = false; // The next load makes a history entry.
    bool m_hostRequest = false; // The load asked for is the page's own for the element.
    bool m_dropped = false; // No longer in the part's lists.
    bool m_blank = false; // It shows the empty page that it wrote for "about:blank".
};

} // namespace mirel
