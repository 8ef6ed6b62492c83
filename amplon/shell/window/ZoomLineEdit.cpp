#include "ZoomLineEdit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSet>

#include <cmath>

namespace amplon {

ZoomLineEdit::ZoomLineEdit(QWidget* parent) : QLineEdit(parent) {}

void ZoomLineEdit::textModified()
{
    if (text() == lastText)
        return;
    // The text as typed is the one handled; the rewritten one below is not,
    // so the view's answer (newZoomValue) is what settles it.
    lastText = text();
    QString typed = lastText;
    typed.replace(QLatin1Char('%'), QLatin1Char(' '));
    // Read in the C locale whatever the desktop's: only the full stop
    // separates decimals, and a comma makes the text no number.
    bool ok = false;
    double const number = typed.trimmed().toDouble(&ok);
    if (!ok)
    {
        emit NewZoomLevel(zoom);
        return;
    }
    double const e = number / 100.0;
    double const f = std::min(1.0, std::max(0.01, e));
    double const shown = std::fabs(f - e) > 0.01 ? 100.0 * f : 100.0 * e;
    setText(QString::number(shown, 'g', 15) + QLatin1Char('%'));
    emit NewZoomLevel(f);
}

void ZoomLineEdit::newZoomValue(double newZoom)
{
    bool const blocked = blockSignals(true);
    zoom = newZoom;
    double const percent = newZoom * 100.0;
    setText((newZoom < 1.0 ? QString::number(percent, 'f', 2) : QString::number(int(percent))) + QLatin1Char('%'));
    blockSignals(blocked);
    lastText = text();
}

void ZoomLineEdit::focusOutEvent(QFocusEvent* event)
{
    textModified();
    QLineEdit::focusOutEvent(event);
}

bool ZoomLineEdit::isWindowUndo(QKeyEvent const* event)
{
    return !event->isAutoRepeat() && (event->modifiers() & Qt::ControlModifier) &&
           (event->key() == Qt::Key_Z || event->key() == Qt::Key_Y);
}

bool ZoomLineEdit::event(QEvent* event)
{
    // Undo and redo are the window's: the field does not claim them, so the
    // window's shortcuts take them even while it has the focus.
    if (event->type() == QEvent::ShortcutOverride && isWindowUndo(static_cast<QKeyEvent*>(event)))
    {
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

void ZoomLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (isWindowUndo(event))
    {
        if (QWidget* window = parentWidget() ? parentWidget()->parentWidget() : nullptr)
            QCoreApplication::sendEvent(window, event);
        event->accept();
        return;
    }
    // Enter applies the typed zoom at once.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    {
        textModified();
        return;
    }
    // Keys that type text: digits, and of the rest only the editing keys and
    // the full stop. Keys without text (Home, End, the arrows) and the
    // desktop's standard editing shortcuts keep their usual meaning.
    // The low 16 bits of the key codes.
    static QSet<int> const accepted = [] {
        QSet<int> keys;
        for (int key : {Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Delete, Qt::Key_Down,
                        Qt::Key_Period, Qt::Key_Enter, Qt::Key_Return, Qt::Key_Escape})
            keys.insert(key & 0xffff);
        return keys;
    }();
    QString const typed = event->text();
    bool const editingShortcut = event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy) ||
                                 event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste);
    if (!typed.isEmpty() && !editingShortcut)
    {
        QChar const first = typed.at(0);
        bool const digit = (first >= QLatin1Char('0') && first <= QLatin1Char('9')) ||
                           (first.unicode() >= 128 && first.isNumber());
        if (!digit && !accepted.contains(event->key() & 0xffff))
            return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace amplon
