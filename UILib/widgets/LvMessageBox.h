#pragma once

#include "DialogAnswerer.h"

#include <QMessageBox>

// The program's message box: a QMessageBox whose push buttons are all flat,
// so the application style sheet draws them. The whole program tells and
// asks through it, never through QMessageBox's own static functions.
//
// Callers that need named buttons build a box with no standard buttons, add
// their own with roles, set the default button, call exec and compare
// clickedButton() with their buttons. Main thread only.
class LvMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    // Answers a box in place of the user (see DialogAnswerer): called by
    // exec, it clicks one of the box's buttons or calls done(); exec then
    // returns the box's result.
    using Answerer = DialogAnswerer<LvMessageBox>::Answer;

    explicit LvMessageBox(QWidget* parent = nullptr);
    LvMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons = NoButton,
                 QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    // The four return the standard button that closed the box, Cancel when
    // the box went away while it was open (its parent was destroyed, say).
    static StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                      StandardButtons buttons = Ok, StandardButton defaultButton = NoButton);
    static StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                  StandardButtons buttons = Ok, StandardButton defaultButton = NoButton);
    static StandardButton critical(QWidget* parent, const QString& title, const QString& text,
                                   StandardButtons buttons = Ok, StandardButton defaultButton = NoButton);
    static StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                   StandardButtons buttons = StandardButtons(Yes | No),
                                   StandardButton defaultButton = Yes);

    // The common body of the four above: a modal box with the buttons in the
    // button box's platform order. The default is the named button when it
    // is among the buttons, none when it is not, and with NoButton the first
    // button whose role is AcceptRole. Cancel when the box has no button box.
    static StandardButton showMessageBox(QWidget* parent, Icon icon, const QString& title, const QString& text,
                                         StandardButtons buttons, StandardButton defaultButton);

    // Returns the previous answerer; an empty one lets the user answer.
    static Answerer setAnswerer(Answerer answerer) { return DialogAnswerer<LvMessageBox>::set(std::move(answerer)); }

public slots:
    // Flattens every push button inside the box (those added before this
    // call), then runs the dialog. -1 when the box was destroyed meanwhile.
    int exec() override;
};
