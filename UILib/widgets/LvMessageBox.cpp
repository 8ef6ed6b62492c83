/*
 * Runs message boxes with flat buttons and turns the outcome into a standard button. The four
 * static functions differ only in the icon they hand to showMessageBox, which builds a box, adds
 * the buttons, picks the default and calls exec. There the buttons are flattened and either the
 * installed answerer or Qt's event loop closes the box. Boxes that callers build themselves pass
 * through the same exec.
 */
#include "LvMessageBox.h"

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>

LvMessageBox::LvMessageBox(QWidget* parent) : QMessageBox(parent) {}

LvMessageBox::LvMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                           QWidget* parent, Qt::WindowFlags flags)
    : QMessageBox(icon, title, text, buttons, parent, flags)
{
}

int LvMessageBox::exec()
{
    // Done at run time and not in the constructors, because buttons may be added up to this call,
    // and those made by QMessageBox are ordinary push buttons.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setFlat(true);
    if (!DialogAnswerer<LvMessageBox>::isSet())
        return QDialog::exec();
    return DialogAnswerer<LvMessageBox>::answer(*this);
}

QMessageBox::StandardButton LvMessageBox::information(QWidget* parent, const QString& title, const QString& text,
                                                      StandardButtons buttons, StandardButton defaultButton)
{
    return showMessageBox(parent, Information, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton LvMessageBox::warning(QWidget* parent, const QString& title, const QString& text,
                                                  StandardButtons buttons, StandardButton defaultButton)
{
    return showMessageBox(parent, Warning, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton LvMessageBox::critical(QWidget* parent, const QString& title, const QString& text,
                                                   StandardButtons buttons, StandardButton defaultButton)
{
    return showMessageBox(parent, Critical, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton LvMessageBox::question(QWidget* parent, const QString& title, const QString& text,
                                                   StandardButtons buttons, StandardButton defaultButton)
{
    return showMessageBox(parent, Question, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton LvMessageBox::showMessageBox(QWidget* parent, Icon icon, const QString& title,
                                                         const QString& text, StandardButtons buttons,
                                                         StandardButton defaultButton)
{
    // On the heap: a parent destroyed while the box runs takes the box with
    // it, and the guard then reads the answer as Cancel.
    QPointer<LvMessageBox> box =
        new LvMessageBox(icon, title, text, NoButton, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // QMessageBox keeps its buttons in an internal QDialogButtonBox; it is needed below to ask for
    // each button's role.
    auto* buttonBox = box->findChild<QDialogButtonBox*>();
    if (!buttonBox) {
        delete box;
        return Cancel;
    }
    // Standard buttons are single bits, so doubling visits each from Ok (0x400) to RestoreDefaults
    // (0x08000000). The order decides which accept button is met first, not where buttons appear.
    for (uint flag = Ok; flag <= RestoreDefaults; flag <<= 1) {
        if (!(buttons & flag))
            continue;
        QPushButton* button = box->addButton(StandardButton(flag));
        // Once a default is set, later buttons are only added.
        if (box->defaultButton())
            continue;
        if (defaultButton != NoButton) {
            // With NoButton, Save | Cancel makes Save the default, as its role is AcceptRole. Yes
            // | No gets none here, since Yes has YesRole.
            if (flag == uint(defaultButton))
                box->setDefaultButton(button);
        } else if (buttonBox->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            box->setDefaultButton(button);
        }
    }
    const int result = box->exec();
    // An answerer that destroyed the box yields -1; the guard also covers a box destroyed during
    // the event loop, whose result is not -1.
    if (result == -1 || !box)
        return Cancel;
    // Read before the delete, since the clicked button belongs to the box.
    const StandardButton answer = box->standardButton(box->clickedButton());
    delete box;
    return answer;
}
