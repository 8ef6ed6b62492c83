/*
 * Lays out a dot and a name in a row and restyles both whenever setCurrentStep is called.
 */
#include "StepIndicator.h"

#include <QHBoxLayout>
#include <QLabel>

StepIndicator::StepIndicator(const QString& text, QWidget* parent) : QWidget(parent)
{
    dot_ = new QLabel(QStringLiteral("\u25CF"), this);
    label_ = new QLabel(text, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(dot_);
    layout->addWidget(label_, 1);
    // Gives the new labels their grey look at once, since they start unstyled.
    setCurrentStep(false);
}

QString StepIndicator::text() const
{
    return label_->text();
}

void StepIndicator::setCurrentStep(bool current)
{
    current_ = current;
    dot_->setStyleSheet(current ? QStringLiteral("color: #2d6cdf") : QStringLiteral("color: #a0a0a0"));
    QFont font = label_->font();
    font.setBold(current);
    label_->setFont(font);
    // The empty sheet lifts the grey, so the name returns to its inherited colour.
    label_->setStyleSheet(current ? QString() : QStringLiteral("color: #808080"));
}
