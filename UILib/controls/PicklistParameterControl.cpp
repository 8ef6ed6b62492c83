/*
 * Ties a picklist menu to one parameter key. Opening the menu begins a preview, hovering emits
 * ValueChanged, and closing ends the preview. A pick is compared with value_, which changes only
 * in SetValueWithKey and not by the pick itself, so the control counts a choice as current once
 * the value has been pushed in.
 */
#include "PicklistParameterControl.h"

#include "EditWindowServices.h"
#include "LogToConsole.h"
#include "ParameterRegistry.h"
#include "PicklistWidget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>

PicklistParameterControl::PicklistParameterControl(int key, const QString& label, const QString& toolTip,
                                                   EditWindowServices* window, QWidget* parent)
    : ParameterControl(parent), key_(key), window_(window), picklist_(new PicklistWidget(this)),
      label_(new QLabel(label, this))
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(label_, 0);
    layout->addWidget(picklist_, 1);
    layout->addStretch();
    picklist_->setFlexibleWidth(true);
    setLayout(layout);
    label_->setToolTip(toolTip);
    picklist_->setToolTip(toolTip);
    connect(picklist_, &PicklistWidget::aboutToShow, this, &PicklistParameterControl::onAboutToShow);
    connect(picklist_, &PicklistWidget::aboutToHide, this, &PicklistParameterControl::onAboutToHide);
    connect(picklist_, &PicklistWidget::currentIndexChanged, this, &PicklistParameterControl::onCurrentIndexChanged);
    connect(picklist_, &PicklistWidget::indexHovered, this, &PicklistParameterControl::onIndexHovered);
}

void PicklistParameterControl::setLabelColumn(int width)
{
    label_->setFixedWidth(width);
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The margin lies inside the fixed width: a column of 100 leaves the text at most 94.
    label_->setContentsMargins(0, 0, 6, 0);
    if (auto* row = qobject_cast<QHBoxLayout*>(layout()))
        row->setSpacing(4);
}

EditWindowServices* PicklistParameterControl::window() const
{
    // Looked up on each call and not at construction, so a control built before a window is
    // installed finds it later.
    return window_ ? window_ : EditWindowServices::installed();
}

QAction* PicklistParameterControl::addItem(const QVariant& value, const QString& text)
{
    return picklist_->addItem(text, value);
}

QVariant PicklistParameterControl::currentData() const
{
    return picklist_->currentData();
}

void PicklistParameterControl::setDescriptiveUndo(bool descriptive)
{
    descriptiveUndo_ = descriptive;
}

void PicklistParameterControl::onAboutToShow()
{
    menuOpen_ = true;
    if (EditWindowServices* services = window()) {
        services->beginParameterPreview();
        previewing_ = true;
    } else {
        LogToConsole(QStringLiteral("PicklistParameterControl: no editing window; the choices are not previewed"));
    }
}

void PicklistParameterControl::onAboutToHide()
{
    // The window that began the preview ends it, even if another one was
    // installed meanwhile.
    if (previewing_) {
        // Cleared first, so a hover arriving while the preview ends emits nothing more.
        previewing_ = false;
        if (EditWindowServices* services = window())
            services->endParameterPreview();
    }
    // Still true during endParameterPreview, so values pushed from inside that call are ignored
    // and value_ stays as it was before the menu opened.
    menuOpen_ = false;
}

void PicklistParameterControl::onIndexHovered(int hoverIndex)
{
    // Without a preview nothing would restore the image when the menu closes, so hovering stays
    // silent.
    if (previewing_)
        emit ValueChanged(key_, picklist_->itemData(hoverIndex));
}

void PicklistParameterControl::onCurrentIndexChanged(int currentIndex)
{
    // The first item added becomes current by itself; before any value was pushed, such a change
    // must not pass for the user's.
    if (!hasValue_)
        return;
    const QVariant data = picklist_->itemData(currentIndex);
    // Picking the value already set leaves neither a change nor an undo step.
    if (data == value_)
        return;
    emit ValueChanged(key_, data);
    if (descriptiveUndo_) {
        const QString name = ParameterRegistry::instance().parameterName(key_);
        emit AddUndoStep(QVariant(QStringList{name, QString(), picklist_->itemText(currentIndex)}.join(';')));
    } else {
        emit AddUndoStep(QVariant(key_));
    }
}

void PicklistParameterControl::SetValueWithKey(int key, QVariant value)
{
    if (key != key_ || menuOpen_ || (hasValue_ && value == value_))
        return;
    // Stored before the picklist moves, so that onCurrentIndexChanged, if the move triggers it,
    // finds equal data and does not report the push as a pick.
    value_ = value;
    hasValue_ = true;
    const int index = picklist_->findData(value);
    // An unmatched value stays in value_ all the same, so pushing it again returns at the top.
    if (index < 0) {
        // No choice holds the value: an empty caption, not the previous
        // choice, which the image no longer has.
        picklist_->clearCurrent();
        return;
    }
    picklist_->setCurrentIndex(index);
    // With this as its context, the call is dropped if the control is destroyed first. The index
    // is captured by value, so two quick pushes report one index each.
    QTimer::singleShot(0, this, [this, index] { emit picklistIndexChanged(index); });
}
