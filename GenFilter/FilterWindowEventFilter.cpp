// The window filters every event of the application: touches on native
// windows, arrow keys that step through the images (one step per 150 ms
// while a key is held), Tab for the docks' latches, the wheel over buttons,
// a close of the application and tooltips while they are off. Every rule
// tests the event type first: the common path allocates nothing.
#include "FilterWindow.h"

#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "SliderEditBox.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

bool isTextInput(const QWidget* focus)
{
    return focus
        && (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus)
            || qobject_cast<const QAbstractSpinBox*>(focus) || qobject_cast<const SliderEditBox*>(focus));
}

bool focusItemTakesText(const QWidget* focus)
{
    const auto* view = qobject_cast<const QGraphicsView*>(focus);
    if (!view || !view->scene())
        return false;
    QGraphicsItem* item = view->scene()->focusItem();
    return item && (item->type() == QGraphicsTextItem::Type || item->isWidget());
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

bool FilterWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return watched->isWindowType();
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
    case QEvent::TabletMove:
        event->ignore();
        return false;
    case QEvent::KeyPress:
        return filterKeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* focus = QApplication::focusWidget();
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // A text field keeps Alt keys for its characters.
        if (modifiers == Qt::AltModifier && (isTextInput(focus) || focusItemTakesText(focus)))
            key->accept();
        return false;
    }
    case QEvent::Wheel:
        if (qobject_cast<QComboBox*>(watched) || qobject_cast<QCheckBox*>(watched)
            || qobject_cast<QToolButton*>(watched) || qobject_cast<QPushButton*>(watched)) {
            // The enclosing area scrolls; the control keeps its value.
            event->ignore();
            return true;
        }
        return false;
    case QEvent::Close:
        if (watched == qApp) {
            event->ignore();
            QTimer::singleShot(0, this, &FilterWindow::OnCancel);
            return true;
        }
        return false;
    case QEvent::ToolTip:
        return !m_tooltipsEnabled;
    default:
        return false;
    }
}

bool FilterWindow::filterKeyPress(QKeyEvent* key)
{
    QWidget* focus = QApplication::focusWidget();
    const bool textFocus = isTextInput(focus) || focusItemTakesText(focus) || qobject_cast<QMenu*>(focus);
    const bool dialogUp = QApplication::activeModalWidget() || QApplication::activePopupWidget();
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (!textFocus && !dialogUp && modifiers == Qt::NoModifier) {
        if (key->isAutoRepeat() && m_keyThrottle->isActive())
            return true;
        m_keyThrottle->start();
        if (isArrow(key->key()) && QApplication::activeWindow() == this) {
            const bool forward = key->key() == Qt::Key_Right || key->key() == Qt::Key_Down;
            stepCurrent(key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ? Qt::Horizontal : Qt::Vertical,
                        forward);
            return true;
        }
    }
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (modifiers & ~Qt::ShiftModifier) == 0
        && !dialogUp && !qobject_cast<SliderEditBox*>(focus) && !qobject_cast<QAbstractSpinBox*>(focus)
        && !qobject_cast<QMenu*>(focus)) {
        emit toggleLatches();
        return true;
    }
    return false;
}

void FilterWindow::stepCurrent(Qt::Orientation, bool forward)
{
    // The grid's rows come with the library; until then both directions
    // step through the flat list of items.
    if (!m_model || !m_model->selectionModel())
        return;
    QItemSelectionModel* selection = m_model->selectionModel();
    const int count = m_model->mediaItemCount();
    if (count == 0)
        return;
    const QModelIndex current = selection->currentIndex();
    int position = current.isValid() ? m_model->positionOf(current) : (forward ? -1 : count);
    position = qBound(0, position + (forward ? 1 : -1), count - 1);
    const QModelIndex next = m_model->indexForFlatRow(position);
    if (next.isValid() && next != current)
        selection->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
}
