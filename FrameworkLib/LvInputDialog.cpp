#include "LvInputDialog.h"

#include <QPointer>
#include <QPushButton>

namespace {

LvInputDialog::Answerer& currentAnswerer()
{
    static LvInputDialog::Answerer answerer;
    return answerer;
}

} // namespace

LvInputDialog::LvInputDialog(QWidget* parent, Qt::WindowFlags flags) : QInputDialog(parent, flags) {}

LvInputDialog::Answerer LvInputDialog::setAnswerer(Answerer answerer)
{
    Answerer previous = std::move(currentAnswerer());
    currentAnswerer() = std::move(answerer);
    return previous;
}

int LvInputDialog::exec()
{
    // QInputDialog builds its layout and buttons lazily (at the latest when
    // shown); asking for the size hint builds them now, so they are flat too.
    (void)sizeHint();
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setFlat(true);
    if (!currentAnswerer())
        return QDialog::exec();
    QPointer<LvInputDialog> self(this);
    setResult(0);
    currentAnswerer()(*this);
    return self ? result() : -1;
}
