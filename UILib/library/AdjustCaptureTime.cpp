#include "AdjustCaptureTime.h"

#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "MediaItemsModel.h"
#include "NativeSettings.h"

#include <QComboBox>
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

QModelIndexList selectedIndexes(MediaItemsModel* model)
{
    QItemSelectionModel* selection = model ? model->selectionModel() : nullptr;
    return selection ? selection->selectedIndexes() : QModelIndexList();
}

QDateTime currentCaptureTime(MediaItemsModel* model)
{
    QItemSelectionModel* selection = model ? model->selectionModel() : nullptr;
    if (!selection)
        return QDateTime();
    return model->data(selection->currentIndex(), MediaItemsModel::CaptureTimeRole).toDateTime().toLocalTime();
}

QSpinBox* spinBox(QWidget* parent, const char* name, int maximum)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, maximum);
    return box;
}

} // namespace

AdjustCaptureTime::AdjustCaptureTime(const QDateTime& captureTime, MediaItemsModel* model, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , model_(model)
{
    setObjectName(QStringLiteral("AdjustCaptureTime"));
    setWindowTitle(tr("Adjust Capture Time"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    auto* fields = new QHBoxLayout;
    direction_ = new QComboBox(this);
    direction_->setObjectName(QStringLiteral("adjustDirectionPicklist"));
    direction_->addItem(tr("Adding"), 1);
    direction_->addItem(tr("Subtracting"), -1);
    days_ = spinBox(this, "daySpinBox", 99999);
    hours_ = spinBox(this, "hourSpinBox", 23);
    minutes_ = spinBox(this, "minuteSpinBox", 59);
    seconds_ = spinBox(this, "secondSpinBox", 59);
    fields->addWidget(direction_);
    fields->addSpacing(16);
    const QString units[] = { tr("Days"), tr("Hours"), tr("Minutes"), tr("Seconds") };
    QSpinBox* boxes[] = { days_, hours_, minutes_, seconds_ };
    for (int i = 0; i < 4; ++i) {
        if (i)
            fields->addSpacing(16);
        fields->addWidget(boxes[i]);
        fields->addWidget(new QLabel(units[i], this));
    }
    fields->addStretch();
    grid->addWidget(new QLabel(tr("Adjust By"), this), 0, 0);
    grid->addLayout(fields, 0, 1);
    const QString format = displayFormat(locale());
    capture_ = new QDateTimeEdit(captureTime, this);
    capture_->setObjectName(QStringLiteral("captureDateTimeEdit"));
    capture_->setReadOnly(true);
    capture_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    capture_->setFocusPolicy(Qt::NoFocus);
    capture_->setDisplayFormat(format);
    adjusted_ = new QDateTimeEdit(captureTime, this);
    adjusted_->setObjectName(QStringLiteral("adjustedDateTimeEdit"));
    adjusted_->setDisplayFormat(format);
    adjusted_->setToolTip(tr("Specify the desired time and the necessary adjustment will be calculated for you"));
    grid->addWidget(new QLabel(tr("Capture Time"), this), 1, 0);
    grid->addWidget(capture_, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(tr("Adjusted Time"), this), 2, 0);
    grid->addWidget(adjusted_, 2, 1, Qt::AlignLeft);
    layout->addLayout(grid);
    selectionInfo_ = new QWidget(this);
    selectionInfo_->setObjectName(QStringLiteral("selectionInfoHolder"));
    auto* info = new QHBoxLayout(selectionInfo_);
    info->setContentsMargins(0, 24, 0, 0);
    info->addWidget(new QLabel(tr("All selected images will be adjusted by the specified amount"), selectionInfo_));
    info->addStretch();
    count_ = new QLabel(selectionInfo_);
    count_->setObjectName(QStringLiteral("countLabel"));
    info->addWidget(count_);
    layout->addWidget(selectionInfo_);
    auto* buttons = new QHBoxLayout;
    auto* revert = new LvPushButton(tr("Revert to Original"), this);
    revert->setObjectName(QStringLiteral("revertButton"));
    revert->setFlat(true);
    revert->setToolTip(tr("Revert Capture Time of the selected images to their original values"));
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summaryLabel"));
    auto* cancel = new LvPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    cancel->setAutoDefault(false);
    auto* adjust = new LvPushButton(tr("Adjust"), this);
    adjust->setObjectName(QStringLiteral("adjustButton"));
    adjust->setFlat(true);
    adjust->setDefault(true);
    buttons->addWidget(revert);
    buttons->addStretch();
    buttons->addWidget(summary_);
    buttons->addWidget(cancel);
    buttons->addWidget(adjust);
    layout->addLayout(buttons);

    const int selected = selectedIndexes(model_).size();
    selectionInfo_->setVisible(selected != 1);
    count_->setText(tr("%1 Selected Images").arg(selected));
    updateSummaryLabel();
    hours_->setFocus();
    connect(direction_, QOverload<int>::of(&QComboBox::activated), this, &AdjustCaptureTime::syncFromFields);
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
        resize(650, 232);
}

AdjustCaptureTime::~AdjustCaptureTime()
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
}

QString AdjustCaptureTime::displayFormat(const QLocale& locale)
{
    QString format = locale.dateTimeFormat(QLocale::ShortFormat);
    format.replace(QStringLiteral(":mm "), QStringLiteral(":mm:ss "));
    if (format.contains(QStringLiteral("yy")) && !format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

qint64 AdjustCaptureTime::adjustmentSeconds() const
{
    return capture_->dateTime().secsTo(adjusted_->dateTime());
}

void AdjustCaptureTime::syncFromFields()
{
    if (syncing_)
        return;
    const qint64 offset =
        (((qint64(days_->value()) * 24 + hours_->value()) * 60 + minutes_->value()) * 60 + seconds_->value())
        * direction_->currentData().toInt();
    syncing_ = true;
    adjusted_->setDateTime(capture_->dateTime().addSecs(offset));
    syncing_ = false;
    updateSummaryLabel();
}

void AdjustCaptureTime::syncFromAdjustedTime()
{
    if (syncing_)
        return;
    const qint64 d = adjustmentSeconds();
    syncing_ = true;
    direction_->setCurrentIndex(direction_->findData(d < 0 ? -1 : 1));
    const qint64 s = d < 0 ? -d : d;
    days_->setValue(int(std::min<qint64>(s / kDay, days_->maximum())));
    hours_->setValue(int((s % kDay) / 3600));
    minutes_->setValue(int((s % 3600) / 60));
    seconds_->setValue(int(s % 60));
    syncing_ = false;
    updateSummaryLabel();
}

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

void AdjustCaptureTime::revertToOriginal()
{
    revertCaptureTime(model_, this);
    reject();
}

bool AdjustCaptureTime::canAdjust(MediaItemsModel* model)
{
    return currentCaptureTime(model).isValid() && !selectedIndexes(model).isEmpty();
}

bool AdjustCaptureTime::adjustCaptureTime(MediaItemsModel* model, QWidget* parent)
{
    if (!canAdjust(model))
        return false;
    AdjustCaptureTime dialog(currentCaptureTime(model), model, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.adjustmentSeconds() == 0)
        return false;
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
