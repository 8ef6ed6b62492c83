#pragma once

#include <QInputDialog>

#include <functional>

// The program's input dialog: a QInputDialog whose push buttons are all
// flat. Callers pass the flags Qt::Window | Qt::FramelessWindowHint, set the
// label and the first value with QInputDialog's setters, and read the value
// when exec returns Accepted. Main thread only.
class LvInputDialog : public QInputDialog
{
    Q_OBJECT

public:
    // Answers a dialog in place of the user, as LvMessageBox::Answerer does:
    // it sets a value and calls accept() or reject(); exec then returns the
    // dialog's result. Tests set one; the program never does.
    using Answerer = std::function<void(LvInputDialog& dialog)>;

    explicit LvInputDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Returns the previous answerer; an empty one lets the user answer.
    static Answerer setAnswerer(Answerer answerer);

public slots:
    // Flattens every push button inside the dialog, then runs it. -1 when
    // the dialog was destroyed meanwhile.
    int exec() override;
};
