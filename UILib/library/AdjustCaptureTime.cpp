/*
 * Shifts the capture times of the selected images by one common offset, or puts their stored
 * original times back. The dialog shows the current image's time and lets the user give the offset
 * either as a direction with days, hours, minutes and seconds, or as the wanted time; each side
 * recalculates the other under a shared guard flag. The offset that counts is the difference
 * between the two date editors. Once the dialog is accepted, that difference is added to each
 * selected image's own time, and both adjusting and reverting hand their results to the model
 * through one writing step.
 */
#include "AdjustCaptureTime.h"

#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "MediaItemsModel.h"
#include "NativeSettings.h"
#include "PicklistWidget.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr qint64 kDay = 86400;

// A null model or a model without a selection model gives an empty list, so callers can loop over
// the result or test it without checking first.
QModelIndexList selectedIndexes(MediaItemsModel* model)
{
    QItemSelectionModel* selection = model ? model->selectionModel() : nullptr;
    return selection ? selection->selectedIndexes() : QModelIndexList();
}

// Gives the time of the current index, not of the whole selection, in local time. The result is an
// invalid QDateTime when there is no selection model, and this return comes before the model is
// dereferenced, so a null model is fine here.
QDateTime currentCaptureTime(MediaItemsModel* model)
{
    QItemSelectionModel* selection = model ? model->selectionModel() : nullptr;
    if (!selection)
        return QDateTime();
    return model->data(selection->currentIndex(), MediaItemsModel::CaptureTimeRole).toDateTime().toLocalTime();
}

QWidget* holderWidget(QWidget* parent, const char* name)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QHBoxLayout* plainRow(QWidget* row, int spacing)
{
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* made = new QLabel(text, parent);
    made->setObjectName(QLatin1String(name));
    return made;
}

// The range starts at 0 because the boxes hold only the size of the adjustment; its sign comes
// from the direction picklist.
QSpinBox* spinBox(QWidget* parent, const char* name, int maximum)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, maximum);
    return box;
}

} // namespace

AdjustCaptureTime::AdjustCaptureTime(const QDateTime& captureTime, MediaItemsModel* model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , model_(model)
{
    // The object name is also the settings group used for the geometry at the end of the
    // constructor and in the destructor, so it has to be set before either runs.
    setObjectName(QStringLiteral("AdjustCaptureTime"));
    setWindowTitle(tr("Adjust Capture Time"));
    resize(650, 232);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    QWidget* holder = holderWidget(this, "holder");
    holder->setProperty("AdjustCaptureTime", true);
    verticalLayout->addWidget(holder);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setSpacing(8);

    QWidget* adjustHolder = holderWidget(holder, "adjustHolder");
    adjustHolder->setProperty("PanelContents", true);
    auto* adjustLayout = new QVBoxLayout(adjustHolder);
    adjustLayout->setSpacing(0);
    QWidget* fieldsRow = holderWidget(adjustHolder, "widget");
    auto* fieldsRowLayout = plainRow(fieldsRow, 0);
    QWidget* adjustFields = holderWidget(fieldsRow, "adjustFields");
    auto* grid = new QGridLayout(adjustFields);
    grid->setSpacing(8);
    grid->setContentsMargins(0, 0, 0, 0);
    fieldsRowLayout->addWidget(adjustFields);
    fieldsRowLayout->addStretch();
    adjustLayout->addWidget(fieldsRow);

    grid->addWidget(label(adjustFields, "label_3", tr("Adjust By")), 0, 0);
    QWidget* adjustments = holderWidget(adjustFields, "adjustmentsHolder");
    auto* fields = plainRow(adjustments, 4);
    direction_ = new PicklistWidget(adjustments);
    direction_->setObjectName(QStringLiteral("adjustDirectionPicklist"));
    direction_->setFlat(true);
    direction_->setAutoDefault(false);
    // The item data is the factor the offset is multiplied by, and it is also the key by which the
    // entry is found again when the adjusted time is edited. Keep the values at 1 and -1.
    direction_->addItem(tr("Adding"), 1);
    direction_->addItem(tr("Subtracting"), -1);
    // Hours, minutes and seconds stop just below the next larger unit, so every offset splits into
    // the boxes in one way, and whole days take up whatever is left.
    days_ = spinBox(adjustments, "daySpinBox", 99999);
    hours_ = spinBox(adjustments, "hourSpinBox", 23);
    minutes_ = spinBox(adjustments, "minuteSpinBox", 59);
    seconds_ = spinBox(adjustments, "secondSpinBox", 59);
    fields->addWidget(direction_);
    const char* unitNames[] = {"label_5", "label_6", "label_7", "label"};
    const QString units[] = {tr("Days"), tr("Hours"), tr("Minutes"), tr("Seconds")};
    // The same order as the unit labels above; the array is used again below to connect the boxes.
    QSpinBox* boxes[] = {days_, hours_, minutes_, seconds_};
    for (int i = 0; i < 4; ++i) {
        fields->addSpacing(16);
        fields->addWidget(boxes[i]);
        fields->addWidget(label(adjustments, unitNames[i], units[i]));
    }
    grid->addWidget(adjustments, 0, 1);

    const QString format = displayFormat(locale());
    grid->addWidget(label(adjustFields, "label_2", tr("Capture Time")), 1, 0);
    QWidget* captureRow = holderWidget(adjustFields, "widget_2");
    auto* captureLayout = plainRow(captureRow, 0);
    // The fixed starting point of every calculation: it can't be edited or focused, and no code
    // changes it after this.
    capture_ = new QDateTimeEdit(captureTime, captureRow);
    capture_->setObjectName(QStringLiteral("captureDateTimeEdit"));
    capture_->setReadOnly(true);
    capture_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    capture_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    capture_->setFocusPolicy(Qt::NoFocus);
    capture_->setDisplayFormat(format);
    captureLayout->addWidget(capture_);
    captureLayout->addStretch();
    grid->addWidget(captureRow, 1, 1);
    grid->addWidget(label(adjustFields, "label_4", tr("Adjusted Time")), 2, 0);
    QWidget* adjustedRow = holderWidget(adjustFields, "widget_3");
    auto* adjustedLayout = plainRow(adjustedRow, 0);
    // Starts equal to the capture time, so the offset is 0 until the user changes something, and
    // accepting an untouched dialog writes nothing.
    adjusted_ = new QDateTimeEdit(captureTime, adjustedRow);
    adjusted_->setObjectName(QStringLiteral("adjustedDateTimeEdit"));
    adjusted_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    adjusted_->setDisplayFormat(format);
    adjusted_->setToolTip(tr("Specify the desired time and the necessary adjustment will be calculated for you"));
    adjustedLayout->addWidget(adjusted_);
    adjustedLayout->addStretch();
    grid->addWidget(adjustedRow, 2, 1);
    adjustLayout->addStretch();

    selectionInfo_ = holderWidget(adjustHolder, "selectionInfoHolder");
    auto* info = plainRow(selectionInfo_, 0);
    info->setContentsMargins(0, 40, 0, 0);
    QLabel* infoLabel =
        label(selectionInfo_, "selectionInfoLabel", tr("All selected images will be adjusted by the specified amount"));
    infoLabel->setProperty("Information", true);
    info->addWidget(infoLabel);
    info->addStretch();
    count_ = label(selectionInfo_, "countLabel", QString());
    info->addWidget(count_);
    adjustLayout->addWidget(selectionInfo_);
    holderLayout->addWidget(adjustHolder);

    QWidget* buttonHolder = holderWidget(holder, "buttonHolder");
    auto* buttons = plainRow(buttonHolder, 8);
    buttons->setObjectName(QStringLiteral("horizontalLayout_12"));
    auto* revert = new LvPushButton(tr("Revert to Original"), buttonHolder);
    revert->setObjectName(QStringLiteral("revertButton"));
    revert->setFlat(true);
    revert->setAutoDefault(false);
    revert->setToolTip(tr("Revert Capture Time of the selected images to their original values"));
    summary_ = label(buttonHolder, "summaryLabel", QString());
    auto* cancel = new LvPushButton(tr("Cancel"), buttonHolder);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    cancel->setAutoDefault(false);
    auto* adjust = new LvPushButton(tr("Adjust"), buttonHolder);
    adjust->setObjectName(QStringLiteral("adjustButton"));
    adjust->setFlat(true);
    adjust->setDefault(true);
    buttons->addWidget(revert);
    buttons->addStretch();
    buttons->addWidget(summary_);
    buttons->addWidget(cancel);
    buttons->addWidget(adjust);
    holderLayout->addWidget(buttonHolder);

    const int selected = selectedIndexes(model_).size();
    // The note that all images are adjusted is hidden only when exactly one image is selected.
    selectionInfo_->setVisible(selected != 1);
    count_->setText(tr("%1 Selected Images").arg(selected));
    // No signal is connected yet, so the label has to be filled by hand; it starts as "+ 0 D
    // 0:00:00".
    updateSummaryLabel();
    hours_->setFocus();
    connect(direction_, &PicklistWidget::currentIndexEdited, this, &AdjustCaptureTime::syncFromFields);
    for (QSpinBox* box : boxes)
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &AdjustCaptureTime::syncFromFields);
    connect(adjusted_, &QDateTimeEdit::dateTimeChanged, this, &AdjustCaptureTime::syncFromAdjustedTime);
    connect(revert, &QPushButton::clicked, this, &AdjustCaptureTime::revertToOriginal);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(adjust, &QPushButton::clicked, this, &QDialog::accept);
    QSettings settings;
    settings.beginGroup(objectName());
    if (settings.contains(QStringLiteral("geometry")))
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    else
        resize(sizeHint());
}

// Runs however the dialog was closed, so the geometry is saved after Cancel as well.
AdjustCaptureTime::~AdjustCaptureTime()
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
}

// Builds on the locale's short format and adds seconds and a four-digit year where the patterns
// match: "M/d/yy h:mm AP" becomes "M/d/yyyy h:mm:ss AP".
QString AdjustCaptureTime::displayFormat(const QLocale& locale)
{
    QString format = locale.dateTimeFormat(QLocale::ShortFormat);
    format.replace(QStringLiteral(":mm "), QStringLiteral(":mm:ss "));
    // A format that already has "yyyy" also contains "yy" twice, and replacing those would leave
    // eight letters.
    if (format.contains(QStringLiteral("yy")) && !format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

// Positive when the adjusted time is later than the capture time. It reads the two editors, not
// the boxes, so it holds whichever side the user edited last.
qint64 AdjustCaptureTime::adjustmentSeconds() const
{
    return capture_->dateTime().secsTo(adjusted_->dateTime());
}

// Turns the boxes and the direction into a new adjusted time. Subtracting 1 day, 2 hours and 30
// minutes gives ((1 * 24 + 2) * 60 + 30) * 60 = 95400, times -1, so the adjusted time is 95400
// seconds before the capture time.
void AdjustCaptureTime::syncFromFields()
{
    if (syncing_)
        return;
    // The days are widened to 64 bits before multiplying, because 99999 days is more than eight
    // billion seconds and would overflow an int.
    const qint64 offset =
        (((qint64(days_->value()) * 24 + hours_->value()) * 60 + minutes_->value()) * 60 + seconds_->value())
        * direction_->currentData().toInt();
    // Setting the adjusted time emits dateTimeChanged; the flag keeps that from writing back into
    // the boxes.
    syncing_ = true;
    adjusted_->setDateTime(capture_->dateTime().addSecs(offset));
    syncing_ = false;
    updateSummaryLabel();
}

// The reverse of syncFromFields: splits the difference between the editors into direction and
// boxes. A difference of -90061 seconds selects Subtracting and gives 1 day, 1 hour, 1 minute and
// 1 second.
void AdjustCaptureTime::syncFromAdjustedTime()
{
    if (syncing_)
        return;
    const qint64 d = adjustmentSeconds();
    // Each setValue below can emit valueChanged while the other boxes still hold old numbers.
    // Without the flag, syncFromFields would compute from that mixture and overwrite the time the
    // user just entered.
    syncing_ = true;
    direction_->setCurrentIndex(direction_->findData(d < 0 ? -1 : 1));
    // The split works on the absolute value, since the remainder of a negative number is negative
    // in C++ and the boxes start at 0.
    const qint64 s = d < 0 ? -d : d;
    days_->setValue(int(std::min<qint64>(s / kDay, days_->maximum())));
    hours_->setValue(int((s % kDay) / 3600));
    minutes_->setValue(int((s % 3600) / 60));
    seconds_->setValue(int(s % 60));
    syncing_ = false;
    updateSummaryLabel();
}

// Minutes and seconds are padded to two digits, hours are not: subtracting 1 day, 2 hours, 5
// minutes and 9 seconds reads "- 1 D 2:05:09".
QString AdjustCaptureTime::summaryText() const
{
    const QString sign = direction_->currentData().toInt() < 0 ? QStringLiteral("-") : QStringLiteral("+");
    return QStringLiteral("%1 %2 D %3:%4:%5")
        .arg(sign)
        .arg(days_->value())
        .arg(hours_->value())
        .arg(minutes_->value(), 2, 10, QLatin1Char('0'))
        .arg(seconds_->value(), 2, 10, QLatin1Char('0'));
}

void AdjustCaptureTime::updateSummaryLabel()
{
    summary_->setText(summaryText());
}

// Closes the dialog as rejected after reverting, so adjustCaptureTime returns without adding an
// offset on top of the restored times.
void AdjustCaptureTime::revertToOriginal()
{
    revertCaptureTime(model_, this);
    reject();
}

// The current image must have a valid time, because the dialog measures the offset from it, and at
// least one image must be selected to receive the change.
bool AdjustCaptureTime::canAdjust(MediaItemsModel* model)
{
    return currentCaptureTime(model).isValid() && !selectedIndexes(model).isEmpty();
}

// Returns true only if the model took the new times; cancelling, a zero offset and a refused write
// all return false.
bool AdjustCaptureTime::adjustCaptureTime(MediaItemsModel* model, QWidget* parent)
{
    if (!canAdjust(model))
        return false;
    AdjustCaptureTime dialog(currentCaptureTime(model), model, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.adjustmentSeconds() == 0)
        return false;
    // The offset is relative, so the images keep their distances from each other. If the current
    // image goes from 10:00 to 12:30, the offset is 9000 seconds, and another one at 18:00 moves
    // to 20:30.
    const qint64 offset = dialog.adjustmentSeconds();
    QModelIndexList indexes;
    QList<QVariant> values;
    for (const QModelIndex& index : selectedIndexes(model)) {
        const QDateTime time = model->data(index, MediaItemsModel::CaptureTimeRole).toDateTime();
        // An image without a capture time has nothing to move.
        if (!time.isValid())
            continue;
        indexes << index;
        values << time.toLocalTime().addSecs(offset);
    }
    return writeCaptureTimes(model, indexes, values, parent, tr("Capture Time Not Adjusted"),
                             tr("The capture time of the selected images could not be changed."));
}

// Entry i of the values belongs to entry i of the indexes, so callers append to both lists
// together. Empty lists return false without a message; a refusal by the model shows the caller's
// title and text as a warning.
bool AdjustCaptureTime::writeCaptureTimes(MediaItemsModel* model, const QModelIndexList& indexes,
                                          const QList<QVariant>& values, QWidget* parent, const QString& title,
                                          const QString& refusal)
{
    if (indexes.isEmpty())
        return false;
    if (!model->setItemsProperty(indexes, values, MediaItemsModel::CaptureTimeRole)) {
        LvMessageBox::warning(parent, title, refusal);
        return false;
    }
    return true;
}

// Works on the whole selection and uses each image's own stored time, so no offset is involved.
// The confirmation appears only after a successful write; if no selected image has a stored time,
// nothing is written and no message is shown.
bool AdjustCaptureTime::revertCaptureTime(MediaItemsModel* model, QWidget* parent)
{
    QModelIndexList indexes;
    QList<QVariant> values;
    for (const QModelIndex& index : selectedIndexes(model)) {
        const QDateTime original = model->data(index, MediaItemsModel::StoredCaptureTimeRole).toDateTime();
        // Without an original time the image keeps the one it has.
        if (!original.isValid())
            continue;
        indexes << index;
        values << original;
    }
    if (!writeCaptureTimes(model, indexes, values, parent, tr("Capture Time Not Reverted"),
                           tr("The capture time of the selected images could not be reverted.")))
        return false;
    LvMessageBox::information(parent, tr("Capture Time Reverted"),
                              tr("Capture Time has been reverted to the original value for the selected images"));
    return true;
}
