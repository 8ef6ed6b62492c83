/*
 * Turns typing and arrow keys in four line edits into requests for new values, and writes values
 * back as text with two decimals. No numbers are kept here: current_ is asked whenever a value is
 * compared, restored or stepped from. Focus loss passes the event filter first, which replaces
 * unacceptable text, and then reaches onEditingFinished, which asks for a change if the text
 * differs from the current value. After detach() both handlers ignore the fields.
 */
#include "QuadValueFields.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <QVariant>

QuadValueFields::QuadValueFields(QWidget* parent, QValidator* rangeValidator, QValidator* featherValidator,
                                 CurrentValue current, bool keepTyped)
    : QObject(parent), current_(std::move(current)), keepTyped_(keepTyped)
{
    // A throwaway label measures the sample text, so the width follows the application font.
    const int fieldWidth = QLabel(QStringLiteral(" 999.99")).sizeHint().width() + 2;
    for (QuadValues::Handle handle :
         { QuadValues::LeftFeather, QuadValues::Left, QuadValues::Right, QuadValues::RightFeather }) {
        auto* field = new QLineEdit(parent);
        // Both handlers read the handle back from this property.
        field->setProperty("handle", int(handle));
        field->setMaximumWidth(fieldWidth);
        field->setFocusPolicy(Qt::StrongFocus);
        if (handle == QuadValues::Right || handle == QuadValues::RightFeather)
            field->setAlignment(Qt::AlignRight);
        const bool feather = handle == QuadValues::LeftFeather || handle == QuadValues::RightFeather;
        field->setValidator(feather ? featherValidator : rangeValidator);
        field->installEventFilter(this);
        connect(field, &QLineEdit::editingFinished, this, [this, field] { onEditingFinished(field); });
        fields_.insert(handle, field);
    }
}

QHBoxLayout* QuadValueFields::row(QWidget* parent, QuadValues::Handle left, const QString& title,
                                  QuadValues::Handle right) const
{
    auto* line = new QHBoxLayout;
    line->setContentsMargins(2, 0, 2, 0);
    line->setSpacing(4);
    line->addWidget(fields_.value(left));
    line->addStretch();
    line->addWidget(new QLabel(title, parent));
    line->addStretch();
    line->addWidget(fields_.value(right));
    return line;
}

QHBoxLayout* QuadValueFields::rangeRow(QWidget* parent) const
{
    return row(parent, QuadValues::Left, tr("Range"), QuadValues::Right);
}

QHBoxLayout* QuadValueFields::featherRow(QWidget* parent) const
{
    return row(parent, QuadValues::LeftFeather, tr("Feather"), QuadValues::RightFeather);
}

void QuadValueFields::show(QuadValues::Handle handle, double value)
{
    if (QLineEdit* field = fields_.value(handle))
        field->setText(locale_.toString(value, 'f', 2));
}

void QuadValueFields::detach()
{
    // The editingFinished connection stays, which is why onEditingFinished looks the field up
    // before acting.
    for (QLineEdit* field : fields_)
        field->removeEventFilter(this);
    fields_.clear();
}

QString QuadValueFields::currentText(QuadValues::Handle handle) const
{
    // Shown as it is read, so that what is shown is valid input.
    return locale_.toString(current_(handle), 'f', 2);
}

void QuadValueFields::onEditingFinished(QLineEdit* field)
{
    if (!fields_.values().contains(field))
        return;
    const auto handle = QuadValues::Handle(field->property("handle").toInt());
    const QString shown = currentText(handle);
    // Compared as text, so a value of 20.004 shown as 20.00 is not changed to 20 by merely leaving
    // the field.
    if (field->text() == shown)
        return;
    bool parsed = false;
    const double number = locale_.toDouble(field->text(), &parsed);
    // Restored before the request goes out; the other way round it would overwrite what the owner
    // shows in answer.
    if (!parsed || !keepTyped_)
        field->setText(shown);
    if (parsed)
        emit requested(handle, number);
}

bool QuadValueFields::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field || !fields_.values().contains(field))
        return QObject::eventFilter(watched, event);
    const auto handle = QuadValues::Handle(field->property("handle").toInt());
    if (event->type() == QEvent::FocusOut) {
        QString text = field->text();
        int position = field->cursorPosition();
        // An empty field or a half-typed number would otherwise stay, since QLineEdit reports
        // editingFinished only for acceptable text.
        if (!field->validator() || field->validator()->validate(text, position) != QValidator::Acceptable)
            field->setText(currentText(handle));
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        double step = 0;
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Down)
            step = -1;
        else if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Up)
            step = 1;
        if (step != 0) {
            if (key->modifiers() & Qt::ShiftModifier)
                step *= 10;
            else if (key->modifiers() & Qt::AltModifier)
                step /= 10;
            // Steps start from the current value, not the typed text: at 20, Shift with Up asks
            // for 30 and Alt with Left for 19.9. Shift wins if both are held, and limits are left
            // to the receiver.
            emit requested(handle, current_(handle) + step);
        }
    }
    // Key presses go on to the field, so Left and Right move its cursor as well.
    return QObject::eventFilter(watched, event);
}
