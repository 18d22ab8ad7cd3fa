// The line edit of form controls. It accepts completions but never offers them.
#pragma once

#include <QLineEdit>
#include <QStringList>

// Takes the place of a completion list without doing anything: items are discarded, and the box
// reports itself hidden with nothing selected. VLineEdit holds both objects as members, so the
// pointers it returns are never null and last as long as the edit.
class VCompletion {
public:
    void setItems(const QStringList&) {}
};

class VCompletionBox {
public:
    int currentItem() const { return -1; }
    bool isVisible() const { return false; }
};

class VLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit VLineEdit(QWidget* parent = nullptr, const char* name = nullptr)
        : QLineEdit(parent)
    {
        setObjectName(name);
    }

    void setContextMenuEnabled(bool) {}
    VCompletion* completionObject() { return &m_completion; }
    VCompletionBox* completionBox(bool /*create*/ = true) { return &m_completionBox; }

private:
    VCompletion m_completion;
    VCompletionBox m_completionBox;
};
