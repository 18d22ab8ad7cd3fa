// A real part and view showing a test's page.
#pragma once

#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_view.h"
#include "tests/support/environment.h"

#include <QImage>
#include <QPointer>

#include <string>

namespace Test {

// The viewport is 800 x 600 whether or not it has scroll bars, every glyph is a block of 10 x 10 pixels, and scripts
// are off. Message boxes are not shown: make a VMessageBox::Responder where they are expected.
class Page {
public:
    Page();
    explicit Page(const QString& html);
    ~Page();
    Q_DISABLE_COPY_MOVE(Page)

    // These return when the page has completed or failed, and is laid out. The text's URL is "index.html" in the
    // test's home unless one is given.
    void load(const QString& html, const QString& url = {});
    void loadXml(const QString& xml, const QString& url = {});
    void open(const QString& url);
    void waitUntilSettled();

    MirelPart* part() const { return m_part; }
    MirelView* view() const { return m_part->view(); }
    DOM::DocumentImpl* document() const { return m_part->xmlDocImpl(); }
    DOM::ElementImpl* element(const char* id) const;

    // The border box of an element's renderer, in contents coordinates.
    QRect box(const char* id) const;
    // Every renderer on a line of its own, indented by its depth: its class, what it is (anonymous, inline, holding
    // lines, floating, positioned, holding widgets) and its box, laid out first. Two documents that show alike give the
    // same text.
    std::string renderTree() const;
    // The viewport's picture, and the colour of one of its pixels as "#rrggbb".
    QImage picture() const;
    QString pixel(int x, int y) const;

    // Real mouse events, at a point of the viewport.
    void click(const QPoint& point, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    void moveMouse(const QPoint& point);

private:
    QPointer<MirelPart> m_part;
    bool m_settled = true;
};

} // namespace Test
