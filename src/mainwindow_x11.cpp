/*
 * Lays out the desktop window: its main menu, a toolbar of buttons, the location bar and the find
 * bar. instantiate() constructs the window and then calls init(), while initGUI() runs the
 * builders, whose order sets that of the bars from top to bottom. The builders read m_actions,
 * m_mainMenu and m_bookmarkMenu, so these must be set up before initGUI() runs. In return they set
 * m_locationCombo, m_findBar and m_findField.
 */
#include "src/mainwindow_x11.h"

#include "dropin/gui/vmessagebox.h"
#include "dropin/vlocale.h"
#include "src/bookmarks.h"
#include "src/forms.h"
#include "src/popupaction.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize smallIconSize(16, 16);
constexpr QSize menuIconSize(22, 22);
constexpr QSize buttonSize(34, 30);
constexpr int labelMargin = 6;

void addLabel(QToolBar* bar, const QString& text, QWidget* buddy)
{
    QLabel* label = Forms::makeLabel(text, buddy);
    label->setContentsMargins(labelMargin, 0, labelMargin, 0);
    bar->addWidget(label);
}

// A page can go to an address of megabytes, and sizing or painting its row in the list would lay all of it out. The
// row shows the beginning of the address, which is all that it has room for.
class AddressDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStyleOptionViewItem shown = shortened(option, index);
        return style(option)->sizeFromContents(QStyle::CT_ItemViewItem, &shown, {}, option.widget);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStyleOptionViewItem shown = shortened(option, index);
        style(option)->drawControl(QStyle::CE_ItemViewItem, &shown, painter, option.widget);
    }

private:
    QStyleOptionViewItem shortened(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem shown = option;
        // This takes the text from the model, so the cut must come after it or it would be
        // overwritten. Only the copy is cut: the model keeps the whole address.
        initStyleOption(&shown, index);
        shown.text = VMessageBox::shortened(shown.text);
        return shown;
    }

    static const QStyle* style(const QStyleOptionViewItem& option)
    {
        return option.widget ? option.widget->style() : QApplication::style();
    }
};

} // namespace

MainWindow* MainWindow::instantiate()
{
    MainWindow* window = new MainWindowX11;
    // Called on the finished object, so that virtual calls made from it reach the overrides of
    // this class, as they would not from the base constructor.
    window->init();
    return window;
}

void MainWindowX11::initGUI()
{
    fillMainMenu();
    createToolBar();
    addToolBarBreak();
    createLocationBar();
    addToolBarBreak();
    createFindBar();
    statusBar()->setSizeGripEnabled(false);
}

QToolBar* MainWindowX11::addBar(const QString& label, const char* name)
{
    QToolBar* bar = addToolBar(label);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setMovable(false);
    bar->setIconSize(smallIconSize);
    return bar;
}

void MainWindowX11::fillMainMenu()
{
    m_bookmarkMenu->setTitle(i18n("Bookmarks"));
    const Actions& a = m_actions;
    // Each inner list is a run of entries that belong together. Starting from an empty menu, the
    // five groups get four separators, with none at the top or the bottom.
    const QList<QAction*> groups[] = {
        { a.newView },
        { a.find },
        { a.preferences },
        { a.addBookmark, a.editBookmarks, m_bookmarkMenu->menuAction() },
        { a.closeView },
    };
    for (const QList<QAction*>& group : groups) {
        if (!m_mainMenu->isEmpty())
            m_mainMenu->addSeparator();
        m_mainMenu->addActions(group);
    }
}

void MainWindowX11::createToolBar()
{
    QToolBar* bar = addBar({}, "");
    const Actions& a = m_actions;
    a.menu->addTo(bar)->setIconSize(menuIconSize);
    bar->addActions({ a.back, a.forward, a.home, a.reload, a.stop, a.security });
    a.windowList->addTo(bar);
    // Has to follow the last addition, since it sizes only the buttons that the bar holds by now.
    for (QAction* action : bar->actions())
        bar->widgetForAction(action)->setFixedSize(buttonSize);
}

void MainWindowX11::createLocationBar()
{
    QToolBar* bar = addBar(i18n("Location:"), "locationbar");
    m_locationCombo = Forms::make<QComboBox>(bar, "locationcombo");
    // Must come first: a combo box has no line edit until it is editable, and becoming editable
    // gives it a default completer, which is taken away below.
    m_locationCombo->setEditable(true);
    m_locationCombo->setInsertPolicy(QComboBox::NoInsert);
    m_locationCombo->setCompleter(nullptr);
    // A form sent by GET makes a long address, which Return would load cut to what the field holds.
    m_locationCombo->lineEdit()->setMaxLength(maxLocationLength);
    // The combo box does not take ownership of a delegate set on it, so it is made the parent,
    // which deletes it.
    m_locationCombo->setItemDelegate(new AddressDelegate(m_locationCombo));
    // Its entries must not widen the window.
    m_locationCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_locationCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    addLabel(bar, bar->windowTitle(), m_locationCombo);
    bar->addWidget(m_locationCombo);
}

void MainWindowX11::createFindBar()
{
    m_findBar = addBar(u"searchbar"_s, "");
    m_findField = Forms::make<QLineEdit>(m_findBar, "search");
    // Copied once: a later change to the text of the action does not reach the field.
    m_findField->setPlaceholderText(m_actions.find->text());
    m_findBar->addWidget(m_findField);
    m_findBar->addAction(m_actions.closeFind);
}
