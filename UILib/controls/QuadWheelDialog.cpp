/*
 * Wraps a content widget in a window of its own and sets an edit panel beside the QuadWheel found
 * inside it. Changes the wheel reports go through setValue to the fields, and typed values leave
 * as valueChangeRequested, so a typed number reaches the wheel only if the receiver puts it there.
 * The layout makes the dialog the content's parent, so an owner that wants to keep the content
 * calls takeContent before the dialog is destroyed.
 */
#include "QuadWheelDialog.h"

#include "NativeSettings.h"
#include "QuadValueFields.h"
#include "QuadWheel.h"

#include <QBoxLayout>
#include <QDoubleValidator>
#include <QSettings>
#include <QVBoxLayout>

QuadWheelDialog::QuadWheelDialog(int leftMargin, QWidget* content, QWidget* parent, double period)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint),
      content_(content)
{
    setProperty("QuadWheelDialog", true);
    wheel_ = content ? content->findChild<QuadWheel*>() : nullptr;
    setObjectName(QStringLiteral("QuadWheelDialog"));
    setMinimumSize(270, 570);
    setFocusPolicy(Qt::ClickFocus);
    validator_ = new QDoubleValidator(0, period, 2, this);
    validator_->setNotation(QDoubleValidator::StandardNotation);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(4);
    if (content)
        layout->addWidget(content);
    editPanel_ = new QWidget;
    auto* panelLayout = new QVBoxLayout(editPanel_);
    panelLayout->setContentsMargins(leftMargin, 0, 0, 0);
    panelLayout->setSpacing(4);
    // The getter reads the wheel at the moment of the call, and gives 0 when the content holds no
    // wheel or the wheel is gone.
    fields_ = new QuadValueFields(editPanel_, validator_, validator_,
                                  [this](QuadValues::Handle handle) { return wheel_ ? wheel_->value(handle) : 0.0; },
                                  false);
    panelLayout->addLayout(fields_->rangeRow(editPanel_));
    panelLayout->addLayout(fields_->featherRow(editPanel_));
    connect(fields_, &QuadValueFields::requested, this, [this](QuadValues::Handle handle, double value) {
        emit valueChangeRequested(handle, value, Qt::NoModifier);
    });
    // Inserting into the content's layout makes the content the panel's parent, which is why
    // takeContent has to remove it explicitly.
    if (auto* box = content ? qobject_cast<QBoxLayout*>(content->layout()) : nullptr)
        box->insertWidget(4, editPanel_);
    else
        layout->addWidget(editPanel_);
    // valueChanged reports only later changes, so the fields are filled once by hand.
    if (wheel_) {
        for (QuadValues::Handle handle :
             { QuadValues::LeftFeather, QuadValues::Left, QuadValues::Right, QuadValues::RightFeather })
            setValue(handle, wheel_->value(handle));
        connect(wheel_, &QuadWheel::valueChanged, this, &QuadWheelDialog::setValue);
    }
    QSettings settings;
    settings.beginGroup(objectName());
    // A first opening and a stored geometry that cannot be restored both end at the size hint.
    if (!settings.contains(QStringLiteral("geometry"))
        || !restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray()))
        resize(sizeHint());
}

QuadWheelDialog::~QuadWheelDialog()
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
}

void QuadWheelDialog::setValue(QuadValues::Handle handle, double value)
{
    if (fields_)
        fields_->show(handle, value);
}

QWidget* QuadWheelDialog::takeContent()
{
    // The wheel may still report changes until the dialog goes: the fields
    // are gone by then.
    if (wheel_)
        disconnect(wheel_, &QuadWheel::valueChanged, this, &QuadWheelDialog::setValue);
    fields_->detach();
    fields_ = nullptr;
    if (content_ && content_->layout())
        content_->layout()->removeWidget(editPanel_);
    // Deleted here because the content may be its parent and would otherwise carry it back to the
    // owner.
    delete editPanel_;
    editPanel_ = nullptr;
    QWidget* content = content_;
    wheel_ = nullptr;
    content_ = nullptr;
    // Without this the dialog would destroy the content along with its other children; from here
    // on the caller owns it.
    if (content)
        content->setParent(nullptr);
    return content;
}

void QuadWheelDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}
