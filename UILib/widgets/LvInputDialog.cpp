#include "LvInputDialog.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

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

QRect LvInputDialog::placedGeometry() const
{
    const QSize size = isVisible() ? frameGeometry().size() : sizeHint();
    if (m_anchored) {
        QRect placed(QPoint(m_anchor.x() - size.width() / 2, m_anchor.y() - size.height()), size);
        if (const QScreen* screen = QGuiApplication::screenAt(m_anchor)) {
            const QRect room = screen->availableGeometry();
            placed.moveLeft(qBound(room.left(), placed.left(), qMax(room.left(), room.right() + 1 - size.width())));
            placed.moveTop(qBound(room.top(), placed.top(), qMax(room.top(), room.bottom() + 1 - size.height())));
        }
        return placed;
    }
    if (QWidget* parent = parentWidget()) {
        const QRect over = parent->window()->frameGeometry();
        return QRect(over.center() - QPoint(size.width() / 2, size.height() / 2), size);
    }
    return QRect(pos(), size);
}

void LvInputDialog::showEvent(QShowEvent* event)
{
    QInputDialog::showEvent(event);
    // Without a frame the window manager places nothing and some never give
    // it the focus: it goes where it was placed, or over the middle of its
    // parent, and asks for the focus.
    if (m_anchored || parentWidget())
        move(placedGeometry().topLeft());
    raise();
    activateWindow();
}
