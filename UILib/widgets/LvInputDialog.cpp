#include "LvInputDialog.h"

#include <QPushButton>

LvInputDialog::LvInputDialog(QWidget* parent, Qt::WindowFlags flags) : QInputDialog(parent, flags) {}

int LvInputDialog::exec()
{
    // QInputDialog builds its layout and buttons lazily (at the latest when
    // shown); asking for the size hint builds them now, so they are flat too.
    (void)sizeHint();
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setFlat(true);
    if (!DialogAnswerer<LvInputDialog>::isSet())
        return QDialog::exec();
    return DialogAnswerer<LvInputDialog>::answer(*this);
}

void LvInputDialog::showEvent(QShowEvent* event)
{
    QInputDialog::showEvent(event);
    // Without a frame the window manager places nothing and some never give
    // it the focus: it goes over the middle of its parent and asks for it.
    if (QWidget* parent = parentWidget()) {
        const QRect over = parent->window()->frameGeometry();
        move(over.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    raise();
    activateWindow();
}
