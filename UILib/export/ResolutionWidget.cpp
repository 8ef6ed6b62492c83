/*
 * Edits a resolution number and its unit and converts the number when the unit changes. shownUnit_
 * remembers the unit the number in the box is counted in, so it must change together with the
 * text. setSettings fills both quietly, while edits by the user end in dataChanged once the box
 * holds a usable number.
 */
#include "ResolutionWidget.h"

#include "RoundingIntValidator.h"

#include "ImageSaveOptions.h"
#include "PicklistWidget.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <climits>
#include <cmath>

ResolutionWidget::ResolutionWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ResolutionWidget"));
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(tr("Resolution"), this);
    label_->setObjectName(QStringLiteral("resolutionLabel"));
    lineEdit_ = new QLineEdit(this);
    lineEdit_->setObjectName(QStringLiteral("resolutionLineEdit"));
    lineEdit_->setFixedWidth(50);
    lineEdit_->setToolTip(tr("Image resolution in pixels per inch or per centimeter"));
    // A decimal typed ("72,5") is rounded, not read without its comma.
    validator_ = new RoundingIntValidator(1, INT_MAX, this);
    lineEdit_->setValidator(validator_);
    unitPicklist_ = new PicklistWidget(this);
    unitPicklist_->setObjectName(QStringLiteral("resolutionUnitPicklist"));
    unitPicklist_->setProperty("autoDefault", false);
    unitPicklist_->setProperty("flat", true);
    unitPicklist_->addItem(tr("pixels per inch"), 0);
    unitPicklist_->addItem(tr("pixels per centimeter"), 1);
    unitPicklist_->setCurrentIndex(0);
    layout->addWidget(label_);
    layout->addWidget(lineEdit_);
    layout->addWidget(unitPicklist_);
    layout->addStretch(1);
    // textEdited reports only typing and not setText, so neither setSettings nor the conversion
    // below announces a change through it.
    connect(lineEdit_, &QLineEdit::textEdited, this, &ResolutionWidget::onResolutionChanged);
    connect(unitPicklist_, &PicklistWidget::currentIndexEdited, this, &ResolutionWidget::onResolutionUnitChanged);
}

int ResolutionWidget::resolution() const
{
    return RoundingIntValidator::wholeNumber(lineEdit_->text());
}

int ResolutionWidget::resolutionUnit() const
{
    return unitPicklist_->currentData().toInt();
}

void ResolutionWidget::setSettings(const ImageSaveOptions& options)
{
    const int index = unitPicklist_->findData(options.resolutionUnit);
    if (index >= 0)
        unitPicklist_->setCurrentIndex(index);
    // Taken from the picklist and not from the record: if the record's unit is not in the list,
    // the old row stays and shownUnit_ still matches what is shown.
    shownUnit_ = resolutionUnit();
    lineEdit_->setText(QString::number(options.resolution));
}

void ResolutionWidget::onResolutionChanged(const QString& resolutionString)
{
    // An empty box or a 0 reads as less than 1 and is not announced, so a host does not take over
    // a half-typed number.
    if (RoundingIntValidator::wholeNumber(resolutionString) >= 1)
        emit dataChanged();
}

void ResolutionWidget::onResolutionUnitChanged()
{
    const int unit = resolutionUnit();
    // Picking the unit already shown changes nothing: converting again
    // would count the number in the wrong unit (300 ppi would become 762).
    if (unit == shownUnit_)
        return;
    shownUnit_ = unit;
    const double n = resolution();
    // 300 pixels per inch become 300 / 2.54 = 118.11, rounded to 118 per centimetre; back again,
    // 118 * 2.54 = 299.72 gives 300.
    const double x = unit == 1 ? n / 2.54 : n * 2.54;
    // Never 0: a 0 resolution would reach the written file and every
    // size computed from it.
    const int converted = int(std::min(std::floor(x + 0.5), double(INT_MAX)));
    // 1 pixel per inch would round to 0 per centimetre and becomes 1; so does an empty box.
    lineEdit_->setText(QString::number(std::max(1, converted)));
    emit dataChanged();
}
