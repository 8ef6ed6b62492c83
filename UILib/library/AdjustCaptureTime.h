#pragma once

#include <QDateTime>
#include <QDialog>
#include <QModelIndexList>
#include <QVariant>

class MediaItemsModel;
class PicklistWidget;
class QDateTimeEdit;
class QLabel;
class QSpinBox;
class QWidget;

// Shifts the capture time of the selected images by one offset: typed as
// days, hours, minutes and seconds to add or subtract, or worked out from
// the time the current image should have. Images without a valid capture
// time are left as they are; a write the catalog refuses is reported.
class AdjustCaptureTime : public QDialog
{
    Q_OBJECT

public:
    AdjustCaptureTime(const QDateTime& captureTime, MediaItemsModel* model, QWidget* parent = nullptr);
    ~AdjustCaptureTime() override;

    // Seconds from the capture time to the adjusted time.
    qint64 adjustmentSeconds() const;
    QString summaryText() const;

    // The short date-time format of the locale, with seconds and a four
    // digit year.
    static QString displayFormat(const QLocale& locale);
    // The dialog over the current image's time; nothing without a valid one.
    // True when capture times were changed.
    static bool adjustCaptureTime(MediaItemsModel* model, QWidget* parent);
    // The selected images' original capture times back; images without one
    // keep theirs. True when times were changed.
    static bool revertCaptureTime(MediaItemsModel* model, QWidget* parent);
    // Whether the command has something to work from.
    static bool canAdjust(MediaItemsModel* model);

private:
    // Writes the times; a refused write is told with title and refusal.
    static bool writeCaptureTimes(MediaItemsModel* model, const QModelIndexList& indexes,
                                  const QList<QVariant>& values, QWidget* parent, const QString& title,
                                  const QString& refusal);

private slots:
    void syncFromFields();
    void syncFromAdjustedTime();
    void updateSummaryLabel();
    void revertToOriginal();

private:
    MediaItemsModel* model_;
    PicklistWidget* direction_;
    QSpinBox* days_;
    QSpinBox* hours_;
    QSpinBox* minutes_;
    QSpinBox* seconds_;
    QDateTimeEdit* capture_;
    QDateTimeEdit* adjusted_;
    QLabel* summary_;
    QWidget* selectionInfo_;
    QLabel* count_;
    bool syncing_ = false;
};
