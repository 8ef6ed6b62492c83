/*
 * Runs a modal text prompt placed at the pointer and hands back what was typed, without trimming
 * or judging it.
 */
#include "KeywordNameDialog.h"

#include "LvInputDialog.h"
#include "WindowUtils.h"

#include <QCursor>
#include <QLineEdit>

QString KeywordNameDialog::ask(QWidget* parent, const QString& label, const QString& text)
{
    LvInputDialog dialog(parent, Qt::Window | Qt::FramelessWindowHint);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    // Preset text starts selected, so typing replaces it.
    if (auto* line = dialog.findChild<QLineEdit*>())
        line->selectAll();
    const QSize size = dialog.sizeHint();
    const QPoint pointer = QCursor::pos();
    // A 200 by 80 box with the pointer at (500, 400) starts at (400, 320).
    dialog.setGeometry(constrainToAvailableGeometry(
        QRect(QPoint(pointer.x() - size.width() / 2, pointer.y() - size.height()), size), parent));
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}
