// The events by which a MirelView tells its part about the mouse and about painting. They live on the sender's
// stack, as do the Qt event and the painter that they point to.
#pragma once

#include "mirel/dom-api/node.h"
#include "mirel/dom-core/domstring.h"
#include "mirel/textselection.h"
#include "segmal/event.h"

#include <QRect>

class QMouseEvent;
class QPainter;

namespace mirel {

class MouseEvent : public Segmal::Event {
public:
    MouseEvent(const char* name, QMouseEvent* qmouseEvent, int x, int y, const DOM::DOMString& url,
        const DOM::Node& innerNode);

    QMouseEvent* qmouseEvent() const { return m_qmouseEvent; }
    // In contents coordinates.
    int x() const { return m_position.x(); }
    int y() const { return m_position.y(); }
    // The link under the pointer, in the form that splitUrlTarget() takes apart.
    DOM::DOMString url() const { return m_url; }
    DOM::Node innerNode() const { return m_innerNode; }

    int nodeAbsX() const { return m_nodePosition.x(); }
    int nodeAbsY() const { return m_nodePosition.y(); }
    void setNodePos(int x, int y) { m_nodePosition = { x, y }; }

    // The place in the text that is nearest to the pointer; else the start of the inner node, which may be null.
    TextPosition textPosition() const;
    int offset() const { return textPosition().offset; }

    bool isURLHandlingEnabled() const { return false; }
    void setURLHandlingEnabled(bool) {}

private:
    QMouseEvent* m_qmouseEvent;
    QPoint m_position;
    DOM::DOMString m_url;
    DOM::Node m_innerNode;
    QPoint m_nodePosition;
};

class MousePressEvent : public Segmal::NamedEvent<MousePressEvent, MouseEvent> {
public:
    static constexpr char name[] = "mirel/Events/MousePressEvent";
    using NamedEvent::NamedEvent;
};

class MouseDoubleClickEvent : public Segmal::NamedEvent<MouseDoubleClickEvent, MouseEvent> {
public:
    static constexpr char name[] = "mirel/Events/MouseDoubleClickEvent";
    using NamedEvent::NamedEvent;
};

class MouseMoveEvent : public Segmal::NamedEvent<MouseMoveEvent, MouseEvent> {
public:
    static constexpr char name[] = "mirel/Events/MouseMoveEvent";
    using NamedEvent::NamedEvent;
};

class MouseReleaseEvent : public Segmal::NamedEvent<MouseReleaseEvent, MouseEvent> {
public:
    static constexpr char name[] = "mirel/Events/MouseReleaseEvent";
    using NamedEvent::NamedEvent;
};

// Follows the painting of a rectangle of the contents.
class DrawContentsEvent : public Segmal::NamedEvent<DrawContentsEvent> {
public:
    static constexpr char name[] = "mirel/Events/DrawContentsEvent";

    DrawContentsEvent(QPainter* painter, int clipx, int clipy, int clipw, int cliph)
        : m_painter(painter)
        , m_clip(clipx, clipy, clipw, cliph)
    {
    }

    QPainter* painter() const { return m_painter; }
    QRect clip() const { return m_clip; }

private:
    QPainter* m_painter;
    QRect m_clip;
};

} // namespace mirel
