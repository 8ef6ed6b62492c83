/*
 * Keeps one seed that a button draws at random or a text field takes from typing. Both ways store
 * it, then emit ValueChanged and AddUndoStep in that order. Typed text counts only once the field
 * loses focus, which the event filter notices. SetValueWithKey brings values in from outside and
 * emits nothing, so pushing a change back starts no loop.
 */
#include "RandomSeedControl.h"

#include "EditWindowServices.h"
#include "LogToConsole.h"
#include "LvPushButton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>

RandomSeedControl::RandomSeedControl(int key, QWidget* parent)
    : ParameterControl(parent), key_(key), button_(new LvPushButton(tr("Random Seed"), this)),
      field_(new QLineEdit(this))
{
    random_.Seed();
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
    setToolTip(tr("Controls the random aspect of the filter"));
    button_->setObjectName(QStringLiteral("randomSeedButton"));
    connect(button_, &QPushButton::clicked, this, [this] { OnButtonPressed(); });

    field_->setObjectName(QStringLiteral("seedField"));
    field_->setValidator(new QIntValidator(1, 9999, field_));
    field_->setMaxLength(4);
    field_->setFixedWidth(field_->fontMetrics().size(Qt::TextSingleLine, QStringLiteral("999900")).width());
    field_->setAlignment(Qt::AlignRight);
    field_->setContentsMargins(0, 3, 0, 0);
    // QLineEdit does not emit editingFinished for text its validator does not accept, such as an
    // empty field; the focus event arrives regardless.
    field_->installEventFilter(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 0, 0);
    layout->addWidget(button_, 0, Qt::AlignCenter);
    layout->addWidget(field_);
    layout->addStretch();
    setStyleSheet(QStringLiteral("QLineEdit:!focus:!hover { border: none ; background-color: transparent; }"));
}

void RandomSeedControl::OnButtonPressed()
{
    OnButtonPressed(1);
}

void RandomSeedControl::OnButtonPressed(int value)
{
    seed_ = value != 0 ? random_.NextInt(minimum_, maximum_) : 0;
    field_->setText(QString::number(seed_));
    emit ValueChanged(key_, QVariant(seed_));
    emit AddUndoStep(QVariant(key_));
}

bool RandomSeedControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && event->type() == QEvent::FocusOut)
        OnValueChanged();
    // The event is passed on, so the field still handles its own loss of focus.
    return ParameterControl::eventFilter(watched, event);
}

void RandomSeedControl::OnValueChanged()
{
    bool parsed = false;
    int typed = field_->text().toInt(&parsed, 10);
    if (!parsed)
        typed = 0;
    // Zero skips the range check: an emptied field fails to parse and counts as seed 0. Other
    // values out of range put the last seed back.
    if (typed != 0 && (typed < minimum_ || typed > maximum_)) {
        field_->setText(QString::number(seed_));
        return;
    }
    if (EditWindowServices* window = EditWindowServices::installed()) {
        // Compared with the window's current parameter rather than seed_, so leaving the field
        // unedited adds no undo step.
        if (window->currentParameters().value(key_).toInt() == typed)
            return;
    } else {
        LogToConsole(QStringLiteral("RandomSeedControl: no editing window to compare the seed with; taken as changed"));
    }
    seed_ = typed;
    emit ValueChanged(key_, QVariant(typed));
    emit AddUndoStep(QVariant(key_));
}

void RandomSeedControl::SetValueWithKey(int key, QVariant value)
{
    if (key != key_)
        return;
    seed_ = value.toInt();
    field_->setText(QString::number(seed_));
}
