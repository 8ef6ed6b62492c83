#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace amplon {

// The shell's message boxes: modal, titled "Amplon", one OK button (or Yes
// and No for a question), but for the notice, which leaves the keyboard
// where it is. Tests and headless runs install a handler that answers in
// their place.
class ShellMessages
{
public:
    enum Kind
    {
        Warning,
        Critical,
        Question,
        // A question whose default is Yes: false only for No.
        Confirm,
        Information,
        // A batch's failures, one a line, in a dialog of their own.
        Report,
        // OK and Cancel, neither the default: true for OK.
        OkCancel,
        // OK, the default, and Cancel: true for OK.
        OkFirst,
        // Yes and No under the information sign, neither the default: true
        // for Yes.
        InformationYesNo,
        // A warning that does not interrupt: its box takes no keyboard
        // (typing goes on where it was) and is not waited for; told again
        // while it is open, the text is added to it.
        Notice,
    };
    // Answers true for OK or Yes.
    using Handler = std::function<bool(Kind kind, QString const& text)>;

    static bool warning(QWidget* parent, QString const& text) { return show(Warning, parent, text); }
    static bool critical(QWidget* parent, QString const& text) { return show(Critical, parent, text); }
    static bool question(QWidget* parent, QString const& text) { return show(Question, parent, text); }
    static bool confirm(QWidget* parent, QString const& text) { return show(Confirm, parent, text); }
    static bool information(QWidget* parent, QString const& text) { return show(Information, parent, text); }
    static bool report(QWidget* parent, QString const& text) { return show(Report, parent, text); }
    static void notice(QWidget* parent, QString const& text) { show(Notice, parent, text); }
    // Any of them under a title of its own instead of the product's name.
    static bool titled(Kind kind, QWidget* parent, QString const& title, QString const& text)
    {
        return show(kind, parent, text, title);
    }
    // A message shown in a box also goes to the log; one given to a handler
    // is the handler's to tell. A null handler restores the boxes.
    static void setHandler(Handler handler);
    static bool hasHandler();

private:
    static bool show(Kind kind, QWidget* parent, QString const& text, QString const& ownTitle = QString());
};

} // namespace amplon
