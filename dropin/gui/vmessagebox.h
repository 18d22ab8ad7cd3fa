// The program's one way to ask a yes/no question or for a line of text, or to say something, in a modal box.
// A box runs an event loop of its own: whatever called it may have been destroyed when it returns.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

class VMessageBox {
public:
    // Continue is answered with Yes. Cancelling, closing or destroying a box, and its OK button, give No.
    enum ButtonCode { Ok = 1, Yes = 3, No = 4 };

    struct Box {
        QWidget* parent = nullptr;
        QString text;
        QString caption;
        QString yesLabel; // An empty label keeps the standard one.
        QString noLabel;
        bool okOnly = false;
        // Whoever asks for rich text escapes what it inserts, and shortens it when it may be long.
        Qt::TextFormat format = Qt::PlainText;
        QString* input = nullptr; // The text of an input field, if the box has one. Yes accepts it.
        // With a widget here the box holds back the input of that widget alone, and the rest of the program stays
        // usable: the user can still close the window behind it.
        QWidget* modalTo = nullptr;
        QObject* closesWith = nullptr; // The box closes, giving No, when this object is destroyed.
    };

    // While one of these lives, every box is handed to its function in place of being shown. That lets tests
    // and tools without a user read each box and answer it. They nest.
    class Responder {
    public:
        explicit Responder(std::function<ButtonCode(const Box&)> answer);
        ~Responder();
        Q_DISABLE_COPY_MOVE(Responder)

    private:
        friend class VMessageBox;

        std::function<ButtonCode(const Box&)> m_answer;
        Responder* m_outer;
    };

    // A plain text longer than this shows its beginning: Qt lays a box's text out whole, and again for every width
    // that it tries, so that a text of megabytes would hold the program for seconds.
    static constexpr qsizetype maxTextLength = 10000;
    static QString shortened(const QString& text); // Marked as cut, and never within a surrogate pair.
    // A line edit lays its whole text out each time it paints, and the cursor's blinking paints it again: the field of
    // a box shows the beginning of a longer text offered to it, and gives the whole of it back unless the user edits
    // it.
    static constexpr qsizetype maxFieldLength = 32767;

    static ButtonCode show(const Box& box);
    // A Responder answers, or the program's event loop has ended and boxes go at once: no user waits for the boxes.
    static bool isAnsweredByProgram();

    static ButtonCode questionYesNo(QWidget* parent, const QString& text, const QString& caption = {},
        const QString& yesLabel = {}, const QString& noLabel = {}, bool okOnly = false);
    static ButtonCode warningYesNo(QWidget* parent, const QString& text, const QString& caption = {},
        const QString& yesLabel = {}, const QString& noLabel = {});
    static ButtonCode warningContinueCancel(QWidget* parent, const QString& text, const QString& caption = {},
        const QString& continueLabel = {}, const QString& cancelLabel = {});
    static ButtonCode information(QWidget* parent, const QString& text, const QString& caption = {});
    static ButtonCode sorry(QWidget* parent, const QString& text, const QString& caption = {});
    static ButtonCode error(QWidget* parent, const QString& text, const QString& caption = {});
    // Empty when the user cancels.
    static std::optional<QString> getText(
        QWidget* parent, const QString& text, const QString& caption, const QString& initialInput = {});
};
