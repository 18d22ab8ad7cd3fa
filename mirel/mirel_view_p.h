// The state of a MirelView, shared by the files that make up its body.
#pragma once

#include "mirel/dom-core/elementimpl.h"
#include "mirel/formcompletions.h"
#include "mirel/mirel_view.h"

#include <QTimer>

#include <memory>
#include <optional>

struct MirelViewPrivate {
    // What is forgotten with the document.
    struct PageState {
        Qt::ScrollBarPolicy verticalMode = Qt::ScrollBarAsNeeded;
        Qt::ScrollBarPolicy horizontalMode = Qt::ScrollBarAsNeeded;
        bool arriving = false;
        Qt::Orientations heldBars; // Automatic bars that stay until the view's size changes.
        bool pictureHeld = false;

        DOM::Ref<DOM::NodeImpl> nodeUnderMouse;
        DOM::WeakPtr<DOM::NodeImpl> hoveredNode; // The last one to get a "mouseover".
        std::optional<QPoint> lastMovePosition;
        QPoint clickPosition;
        Qt::MouseButton clickButton = Qt::NoButton; // A click is the release of the button last pressed.
        int clickCount = 0;
        bool doubleClick = false;

        DOM::WeakPtr<DOM::ElementImpl> activatedNode;
        bool linkWalkStarted = false;
        bool linkWalkForward = true;
        // The element that the walk last reached; when it has lost the focus to nothing and the focus has not
        // changed otherwise, the next step starts there.
        DOM::WeakPtr<DOM::ElementImpl> walkPosition;
        uint32_t walkPositionChange = 0;
        // The page that a frame showed when the walk last put the focus on the frame.
        DOM::WeakPtr<DOM::DocumentImpl> walkedFramePage;
    };

    PageState m_page;
    QTimer m_layoutTimer;
    QSize m_outerSize;
    bool m_inLayout = false;
    bool m_paintWaitsForLayout = false; // A paint was left to the queued layout.
    std::shared_ptr<mirel::FormCompletions> m_formCompletions; // From its first use on.
};
