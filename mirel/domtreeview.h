// A debugging window that lists the nodes of a part's document. It follows the node that the part activates, and a
// click on a row activates that row's node.
#pragma once

#include "mirel/dom-api/node.h"

#include <QHash>
#include <QPointer>
#include <QTreeWidget>

class MirelPart;

class DOMTreeView : public QTreeWidget {
    Q_OBJECT

public:
    DOMTreeView(QWidget* parent, MirelPart* part, const char* name = nullptr);

public slots:
    // Shows the node's document with the node selected. A null node empties the list.
    void showTree(const DOM::Node& node);
    void slotItemClicked(QTreeWidgetItem* item);

signals:
    void sigNodeClicked(const DOM::Node& node);

private:
    void rebuild(DOM::NodeImpl* root);

    QPointer<MirelPart> m_part;
    QHash<const DOM::NodeImpl*, QTreeWidgetItem*> m_rows;
    QHash<const QTreeWidgetItem*, DOM::Node> m_nodes;
};
