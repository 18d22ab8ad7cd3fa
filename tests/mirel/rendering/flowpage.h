// Pages for tests of layout: no margins unless the test gives some, and their lines as text.
#pragma once

#include "mirel/rendering/rendertext.h"
#include "tests/mirel/rendering/rendertree.h"
#include "tests/support/page.h"

#include <QStringList>

#include <string>

namespace Test {

class FlowPage : public Page {
public:
    void show(const QString& body)
    {
        load(QStringLiteral("<html><head><style>body, p, pre { margin: 0 }"
                            "ol, ul { margin-top: 0; margin-bottom: 0; padding-left: 100px }"
                            ".l { float: left } .r { float: right }</style></head><body>")
            + body);
    }

    mirel::RenderObject* renderer(const char* id) const
    {
        document()->updateLayout();
        return element(id)->renderer();
    }

    mirel::RenderText* text(const char* id) const { return static_cast<mirel::RenderText*>(renderer(id)->lastChild()); }

    // Every piece of text as "x,y:characters", with "<" for the colon if it is reversed, and "|" between them.
    std::string pieces() const
    {
        document()->updateLayout();
        QStringList result;
        for (const mirel::RenderObject* object = document()->renderer(); object; object = object->traverseNext()) {
            if (!object->isText())
                continue;
            const auto* text = static_cast<const mirel::RenderText*>(object);
            QPoint origin;
            text->parent()->absolutePosition(origin.rx(), origin.ry());
            for (const mirel::TextSlave& slave : text->slaves()) {
                result += QString::asprintf(
                              "%d,%d%c", origin.x() + slave.x, origin.y() + slave.y, slave.reversed ? '<' : ':')
                    + text->text().sliced(slave.from, slave.length).toString();
            }
        }
        return result.join(u'|').toStdString();
    }
};

} // namespace Test
