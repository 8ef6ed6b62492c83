#include "QuadRangeParameterControl.h"

#include "Analytics.h"
#include "QuadSlider.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QuadRangeParameterControl::QuadRangeParameterControl(const QString& panelName, const QString& name,
                                                     const QString& label, int labelWidth, bool labelOnRight,
                                                     double featherMinimum, double rangeMinimum, double rangeMaximum,
                                                     double featherMaximum)
    : panelName_(panelName), name_(name), label_(label),
      rules_(featherMinimum, rangeMinimum, rangeMaximum, featherMaximum)
{
    qRegisterMetaType<QuadValues>();
    const int fieldWidth = QLabel(QStringLiteral(" 999.99")).sizeHint().width() + 2;
    rangeValidator_ = new QDoubleValidator(rangeMinimum, rangeMaximum, 2, this);
    featherValidator_ = new QDoubleValidator(featherMinimum, featherMaximum, 2, this);
    for (QDoubleValidator* validator : { rangeValidator_, featherValidator_ }) {
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setLocale(locale_);
    }
    for (QuadValues::Handle handle :
         { QuadValues::LeftFeather, QuadValues::Left, QuadValues::Right, QuadValues::RightFeather }) {
        auto* field = new QLineEdit(this);
        field->setProperty("handle", int(handle));
        field->setMaximumWidth(fieldWidth);
        field->setFocusPolicy(Qt::StrongFocus);
        if (handle == QuadValues::Right || handle == QuadValues::RightFeather)
            field->setAlignment(Qt::AlignRight);
        const bool feather = handle == QuadValues::LeftFeather || handle == QuadValues::RightFeather;
        field->setValidator(feather ? featherValidator_ : rangeValidator_);
        field->installEventFilter(this);
        connect(field, &QLineEdit::editingFinished, this, &QuadRangeParameterControl::onEditingFinished);
        fields_.insert(handle, field);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* labelColumn = new QVBoxLayout;
    labelColumn->setContentsMargins(0, 0, 0, 0);
    labelColumn->setSpacing(4);
    auto* text = new QLabel(label, this);
    if (labelWidth > 0)
        text->setFixedWidth(labelWidth);
    labelColumn->addWidget(text);
    labelColumn->addStretch();
    auto* sliderColumn = new QVBoxLayout;
    sliderColumn->setContentsMargins(0, 0, 0, 0);
    sliderColumn->setSpacing(0);
    const auto fieldRow = [&](QuadValues::Handle left, const QString& title, QuadValues::Handle right) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(2, 0, 2, 0);
        row->setSpacing(4);
        row->addWidget(fields_.value(left));
        row->addStretch();
        row->addWidget(new QLabel(title, this));
        row->addStretch();
        row->addWidget(fields_.value(right));
        return row;
    };
    slider_ = new QuadSlider(this);
    slider_->setMinimum(featherMinimum);
    slider_->setMaximum(featherMaximum);
    sliderColumn->addLayout(fieldRow(QuadValues::Left, tr("Range"), QuadValues::Right));
    sliderColumn->addWidget(slider_);
    sliderColumn->addLayout(fieldRow(QuadValues::LeftFeather, tr("Feather"), QuadValues::RightFeather));
    slider_->setToolTip(tr("Move the top handles to specify a range of %1 values to include;\nmove the bottom "
                           "handles to create a gradual falloff for values at the edges;\ndrag anywhere on the "
                           "slider to move all values together")
                            .arg(label.toLower()));
    connect(slider_, &QuadSlider::valueChangeRequested, this, &QuadRangeParameterControl::onValueChangeRequested);
    connect(slider_, &QuadSlider::dragFinished, this, &QuadRangeParameterControl::onDragFinished);
    connect(slider_, &QuadSlider::doubleClicked, this, &QuadRangeParameterControl::onDoubleClicked);
    if (labelOnRight) {
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        text->setContentsMargins(6, 0, 0, 0);
        layout->addLayout(sliderColumn, 1);
        layout->addLayout(labelColumn);
    } else {
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        text->setContentsMargins(0, 0, 6, 0);
        layout->addLayout(labelColumn);
        layout->addLayout(sliderColumn, 1);
    }
}

void QuadRangeParameterControl::setValues(const QuadValues& values)
{
    for (QuadValues::Handle handle :
         { QuadValues::LeftFeather, QuadValues::Left, QuadValues::Right, QuadValues::RightFeather }) {
        fields_.value(handle)->setText(QString::number(values[handle], 'f', 2));
        slider_->setValue(handle, values[handle]);
    }
}

void QuadRangeParameterControl::recordChange(QuadValues::Handle handle, const QString& change, bool tracked)
{
    QString what = label_;
    if (handle != QuadValues::NoHandle)
        what += QLatin1Char(' ')
            + (handle == QuadValues::LeftFeather || handle == QuadValues::RightFeather ? tr("Feather") : tr("Range"));
    emit AddUndoStep(QVariant(QStringLiteral("%1;;%2").arg(what, change)));
    if (tracked)
        if (Analytics* analytics = Analytics::instance())
            analytics->trackEvent(panelName_, QStringLiteral("%1 %2").arg(name_, change));
}

void QuadRangeParameterControl::onValueChangeRequested(QuadValues::Handle handle, double value,
                                                       Qt::KeyboardModifiers modifiers, bool addUndoStep)
{
    const QuadValues next
        = rules_.requestChange(slider_->quadValues(), handle, value, modifiers & Qt::ShiftModifier);
    emit updateValues(next);
    if (addUndoStep)
        recordChange(handle, tr("Changed"), true);
}

void QuadRangeParameterControl::onDragFinished(QuadValues::Handle handle)
{
    emit updateValues(QuadRangeRules::joinCrossedFeathers(slider_->quadValues()));
    recordChange(handle, tr("Changed"), true);
}

void QuadRangeParameterControl::onDoubleClicked(QuadValues::Handle)
{
    emit updateValues(rules_.defaults());
    recordChange(QuadValues::NoHandle, tr("Reset"), false);
}

void QuadRangeParameterControl::applyRange(double leftFeather, double left, double right, double rightFeather)
{
    emit updateValues({ leftFeather, left, right, rightFeather });
    recordChange(QuadValues::NoHandle, tr("Changed"), true);
}

void QuadRangeParameterControl::invertRange()
{
    emit updateValues(rules_.inverted(slider_->quadValues()));
    recordChange(QuadValues::NoHandle, tr("Inverted"), true);
}

QString QuadRangeParameterControl::currentText(QuadValues::Handle handle) const
{
    return QString::number(slider_->value(handle), 'f', 2);
}

void QuadRangeParameterControl::onEditingFinished()
{
    auto* field = qobject_cast<QLineEdit*>(sender());
    if (!field || !fields_.values().contains(field))
        return;
    const auto handle = QuadValues::Handle(field->property("handle").toInt());
    if (field->text() == currentText(handle))
        return;
    bool parsed = false;
    const double number = locale_.toDouble(field->text(), &parsed);
    if (parsed)
        onValueChangeRequested(handle, number, Qt::NoModifier, true);
    else
        field->setText(currentText(handle));
}

bool QuadRangeParameterControl::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field || !fields_.values().contains(field))
        return ParameterControl::eventFilter(watched, event);
    const auto handle = QuadValues::Handle(field->property("handle").toInt());
    if (event->type() == QEvent::FocusOut) {
        QString text = field->text();
        int position = 0;
        if (field->validator()->validate(text, position) != QValidator::Acceptable)
            field->setText(currentText(handle));
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        double step = 0;
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            step = -1;
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            step = 1;
            break;
        default:
            break;
        }
        if (step != 0) {
            if (key->modifiers() & Qt::ShiftModifier)
                step *= 10;
            else if (key->modifiers() & Qt::AltModifier)
                step /= 10;
            onValueChangeRequested(handle, slider_->value(handle) + step, Qt::NoModifier, true);
        }
    }
    return ParameterControl::eventFilter(watched, event);
}
