#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPoint;
class QProgressBar;
class QStyleOptionViewItem;
class VolumeInfo;

// One storage-volume row of the folder panel: the volume's name and a narrow
// disk-usage bar, or the collections header. The folder item delegate keeps
// one instance, fills it for each row and renders it into a pixmap. The row
// states are bool properties of the holder ("Enabled", "Selected", "Hover")
// that the style sheet draws.
class VolumeInfoWidget : public QWidget
{
    Q_OBJECT

public:
    // Decimal multiples chosen by a volume's total size.
    struct SizeUnit {
        QString name;
        double divisor;
    };

    explicit VolumeInfoWidget(QWidget* parent = nullptr);
    ~VolumeInfoWidget() override;

    void setVolume(const VolumeInfo* volume, const QStyleOptionViewItem& option);
    void setHeader(const QString& text, const QStyleOptionViewItem& option);
    static void showVolumeToolTip(const VolumeInfo* volume, const QPoint& globalPosition);

    static SizeUnit unitFor(qint64 totalBytes);
    // The total size in its unit with one decimal ("2.0 TB").
    static QString sizeText(qint64 totalBytes);
    // The used share in whole percent, 0 for a volume that reports no size.
    static int usedPercent(qint64 totalBytes, qint64 availableBytes);
    static QString volumeToolTip(const VolumeInfo* volume);

private:
    void buildForm();
    void applyState(const QStyleOptionViewItem& option);

    QWidget* holder_ = nullptr;
    QLabel* volumeLabel_ = nullptr;
    QProgressBar* diskUsage_ = nullptr;
    QLabel* collectionLabel_ = nullptr;
};
