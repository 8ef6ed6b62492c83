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
