// A replaced box whose content is a widget in the view. A subclass makes the widget as a child of the view's viewport
// (a form control: of the view's offstage), hands it to setQWidget(), sizes box and widget in layout(), and holds a
// Ref on itself around whatever can run a script. The root moves, shows and hides the widgets after each layout. A form
// control is shown only once its box comes into view or it is given the focus; until then it waits offstage, and from
// then on it stays shown while its box is visible.
#pragma once

#include "mirel/dom-core/domshared.h"
#include "mirel/rendering/renderreplaced.h"

#include <QObject>
#include <QPointer>

class MirelView;
class QWidget;

namespace mirel {

class RenderWidget : public QObject, public RenderReplaced, public DOM::DomShared {
    Q_OBJECT

public:
    // Both bases are pooled, and so is this.
    using RenderObject::operator new;
    using RenderObject::operator delete;
    enum class WidgetOwner { Renderer, Other };

    // The renderer holds a reference on itself until detach(). `view` may be null.
    explicit RenderWidget(MirelView* view, WidgetOwner owner = WidgetOwner::Renderer);
    ~RenderWidget() override;

    using RenderReplaced::parent;
    using RenderReplaced::setParent;

    const char* renderName() const override { return "RenderWidget"; }
    bool isWidget() const override { return true; }
    void setStyle(RenderStyle* style) override;
    void detach() override;

    int intrinsicWidth() const override;
    int intrinsicHeight() const override;
    void setPos(int x, int y) override;
    void printObject(QPainter*, int, int, int, int, int, int) override {} // The widget paints itself.

    MirelView* view() const;
    QWidget* widget() const { return m_widget; }
    // Takes over the widget and hides it until it is placed. The one before is deleted from the event loop.
    void setQWidget(QWidget* widget);

    // Moves the widget to the content box and shows it; hides it if the box is invisible or has no place. Returns
    // whether the widget is left waiting for its box to come into view.
    bool placeWidget();
    // Keeps the widget hidden until the box is next given a position.
    void forgetPlace() { m_hasPlace = false; }

    virtual void focus();
    virtual void blur();
    // Whether the keyboard is in the widget or in one of its children.
    bool hasKeyboard() const;

    // A huge box gets a widget that is only as large as the view, or a fixed limit if that is more.
    void fitWidgetToContentBox();
    void fitWidgetTo(QSize contentSize);

public slots:
    void slotWidgetDestructed();

protected:
    // Shows a form control's widget now, wherever its box is; if the box has no place yet, as soon as it gets one.
    void revealWidget();
    // Gives the view the focus if the widget has it. Hiding or disabling it would otherwise act like the Tab key.
    virtual void yieldFocus();

private:
    void withdrawWidget();
    void releaseWidget();

    QPointer<MirelView> m_view;
    QWidget* m_widget = nullptr;
    WidgetOwner m_widgetOwner;
    bool m_hasPlace = false;
    bool m_revealWhenPlaced = false;
};

} // namespace mirel
