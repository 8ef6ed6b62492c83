/*
 * Turns typed percentages into zoom factors and shows factors set from outside. Enter and loss of
 * focus both lead to textModified, which emits NewZoomLevel; newZoomValue goes the other way and
 * emits nothing. Both record the shown text in lastText, so only text that differs from it is
 * parsed.
 */
#include "ZoomLineEdit.h"

#include <QKeyEvent>

#include <cmath>

namespace amplon {

ZoomLineEdit::ZoomLineEdit(QWidget* parent) : QLineEdit(parent) {}

void ZoomLineEdit::textModified()
{
    if (text() == lastText)
        return;
    lastText = text();
    QString typed = lastText;
    typed.replace(QLatin1Char('%'), QLatin1Char(' '));
    // Digits are read and shown in the C locale whatever the desktop's;
    // a comma typed under a comma locale is its decimal point.
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    double const number = typed.trimmed().toDouble(&ok);
    if (!ok)
    {
        // Unreadable text, an emptied field included, announces the zoom last given to
        // newZoomValue; typing never changes that member.
        emit NewZoomLevel(zoom);
        return;
    }
    double const e = number / 100.0;
    double const f = std::min(1.0, std::max(0.01, e));
    // Typing 250 gives e = 2.5 and f = 1.0, so the field is rewritten to 100%.
    double const shown = std::fabs(f - e) > 0.01 ? 100.0 * f : 100.0 * e;
    setText(QString::number(shown, 'g', 15) + QLatin1Char('%'));
    // setText may have reformatted the text; without this, leaving the field after Enter could
    // emit a second time.
    lastText = text();
    emit NewZoomLevel(f);
}

void ZoomLineEdit::newZoomValue(double newZoom)
{
    bool const blocked = blockSignals(true);
    zoom = newZoom;
    double const percent = newZoom * 100.0;
    // 0.333 shows as 33.30%, 1.0 as 100%.
    setText((newZoom < 1.0 ? QString::number(percent, 'f', 2) : QString::number(int(percent))) + QLatin1Char('%'));
    blockSignals(blocked);
    lastText = text();
}

void ZoomLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    textModified();
}

void ZoomLineEdit::keyPressEvent(QKeyEvent* event)
{
    // Digits and the keys that edit them; everything else is not text here.
    static int const editing[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left,   Qt::Key_Right,
                                  Qt::Key_Home,      Qt::Key_End,    Qt::Key_Period, Qt::Key_Comma,
                                  Qt::Key_Percent,   Qt::Key_Space,  Qt::Key_Minus,  Qt::Key_Tab};
    int const key = event->key();
    bool allowed = (key >= Qt::Key_0 && key <= Qt::Key_9) || event->matches(QKeySequence::SelectAll) ||
                   event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste) ||
                   event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo);
    for (int k : editing)
        allowed = allowed || key == k;
    // Enter is not handed on to QLineEdit, so returnPressed is not emitted.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
    {
        textModified();
        return;
    }
    if (allowed)
        QLineEdit::keyPressEvent(event);
    else
        event->ignore();
}

} // namespace amplon
