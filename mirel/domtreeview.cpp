#include "mirel/domtreeview.h"

#include "dropin/gui/vmessagebox.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/mirel_part.h"

using namespace Qt::StringLiterals;

DOMTreeView::DOMTreeView(QWidget* parent, MirelPart* part, const char* name)
    : QTreeWidget(parent)
    , m_part(part)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(objectName());
    setHeaderLabels({ u"Name"_s, u"Value"_s });
    connect(part, &MirelPart::nodeActivated, this, &DOMTreeView::showTree);
    connect(this, &QTreeWidget::itemClicked, this, &DOMTreeView::slotItemClicked);
}

// A node without a row is of another document, or was made after the rows.
void DOMTreeView::showTree(const DOM::Node& node)
{
    const DOM::Ref shown = node.handle();
    if (!m_rows.contains(shown))
        rebuild(shown ? shown->document() : nullptr);
    if (QTreeWidgetItem* row = m_rows.value(shown)) {
        setCurrentItem(row);
        scrollToItem(row);
    }
}

void DOMTreeView::rebuild(DOM::NodeImpl* root)
{
    clear();
    m_rows.clear();
    m_nodes.clear();
    // Qt lays a row's text out whole, line by line, each time it is painted: a text of megabytes held the list for
    // seconds at every scroll step.
    for (DOM::NodeImpl* node = root; node; node = node->traverseNextNode()) {
        auto* row = new QTreeWidgetItem(m_rows.value(node->parentNode(), invisibleRootItem()),
            { VMessageBox::shortened(node->nodeName().string()), VMessageBox::shortened(node->nodeValue().string()) });
        m_rows.insert(node, row);
        m_nodes.insert(row, DOM::Node(node));
    }
}

void DOMTreeView::slotItemClicked(QTreeWidgetItem* item)
{
    if (const DOM::Node node = m_nodes.value(item); m_part && !node.isNull())
        m_part->setActiveNode(node);
}
