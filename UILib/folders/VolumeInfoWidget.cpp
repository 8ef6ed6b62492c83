/*
 * Builds the row's widgets in code and refills them for each volume or header. Since one instance
 * serves many rows, setVolume() and setHeader() each set or hide what the other may have left
 * showing, then call applyState() to restyle the holder and adjustSize() to fit the new content.
 * Sizes in the bar and the tool tip go through unitFor(), so both choose units alike.
 */
#include "VolumeInfoWidget.h"

#include "StyleManager.h"
#include "VolumeInfo.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPixmap>
#include <QProgressBar>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

const int kHolderHeight = 36;

QString amount(double bytes, double divisor, int decimals)
{
    return QString::number(bytes / divisor, 'f', decimals);
}

} // namespace

VolumeInfoWidget::VolumeInfoWidget(QWidget* parent)
    : QWidget(parent)
{
    StyleManager::initResources();
    buildForm();
}

VolumeInfoWidget::~VolumeInfoWidget() = default;

void VolumeInfoWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("VolumeInfoWidget"));
    resize(200, 100);

    auto* horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(4, 0, 4, 0);

    holder_ = new QWidget(this);
    holder_->setObjectName(QStringLiteral("holder"));
    holder_->setMinimumSize(0, kHolderHeight);
    holder_->setMaximumSize(QWIDGETSIZE_MAX, kHolderHeight);
    // A dynamic property that a style sheet can select on, like the row states set in
    // applyState().
    holder_->setProperty("VolumeInfoWidget", true);
    // Lets the style sheet paint the holder's background and border.
    holder_->setAttribute(Qt::WA_StyledBackground, true);

    auto* verticalLayout = new QVBoxLayout(holder_);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    // This stretch and its twin below the row keep the content vertically centred in the fixed
    // height.
    verticalLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* horizontalHolder = new QWidget(holder_);
    horizontalHolder->setObjectName(QStringLiteral("horizontalHolder"));
    auto* rowLayout = new QHBoxLayout(horizontalHolder);
    rowLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    rowLayout->setSpacing(0);
    rowLayout->setContentsMargins(5, 0, 5, 0);

    volumeLabel_ = new QLabel(horizontalHolder);
    volumeLabel_->setObjectName(QStringLiteral("volumeLabel"));
    volumeLabel_->setMinimumSize(10, 0);
    rowLayout->addWidget(volumeLabel_);
    // Takes up the spare width, so the name stays left and the bar or icon sits at the right edge.
    rowLayout->addItem(new QSpacerItem(8, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* spacer = new QWidget(horizontalHolder);
    spacer->setObjectName(QStringLiteral("spacer"));
    spacer->setFixedWidth(4);
    rowLayout->addWidget(spacer);

    diskUsage_ = new QProgressBar(horizontalHolder);
    diskUsage_->setObjectName(QStringLiteral("diskUsage"));
    diskUsage_->setFixedWidth(75);
    // Only a starting value: setVolume() overwrites it on both of its paths, and setHeader() hides
    // the bar.
    diskUsage_->setValue(24);
    rowLayout->addWidget(diskUsage_);

    collectionLabel_ = new QLabel(horizontalHolder);
    collectionLabel_->setObjectName(QStringLiteral("collectionLabel"));
    collectionLabel_->setFixedSize(20, 20);
    collectionLabel_->setPixmap(QPixmap(QStringLiteral(":/res/collection.png")));
    collectionLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    rowLayout->addWidget(collectionLabel_);

    verticalLayout->addWidget(horizontalHolder);
    verticalLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addWidget(holder_);

    collectionLabel_->hide();
    QMetaObject::connectSlotsByName(this);
}

VolumeInfoWidget::SizeUnit VolumeInfoWidget::unitFor(qint64 totalBytes)
{
    // Tested from the largest unit down, so the first match wins. Bytes are tested before the
    // fall-through, which leaves KB for 1000 to 999999; zero and negative sizes come out as B.
    if (totalBytes >= 1000000000000LL)
        return {QStringLiteral("TB"), 1e12};
    if (totalBytes >= 1000000000LL)
        return {QStringLiteral("GB"), 1e9};
    if (totalBytes >= 1000000LL)
        return {QStringLiteral("MB"), 1e6};
    if (totalBytes < 1000)
        return {QStringLiteral("B"), 1.0};
    return {QStringLiteral("KB"), 1e3};
}

QString VolumeInfoWidget::sizeText(qint64 totalBytes)
{
    // The unit is chosen before rounding, so 999999999 bytes read "1000.0 MB", not "1.0 GB".
    const SizeUnit unit = unitFor(totalBytes);
    return QStringLiteral("%1 %2").arg(amount(double(totalBytes), unit.divisor, 1), unit.name);
}

int VolumeInfoWidget::usedPercent(qint64 totalBytes, qint64 availableBytes)
{
    if (totalBytes <= 0)
        return 0;
    // The fraction is cut off, not rounded: 99.9 gives 99. With 2 TB in total and 500 GB available
    // the result is 75. The bounds catch an available figure that is negative or larger than the
    // total.
    const double percent = double(totalBytes - availableBytes) * 100.0 / double(totalBytes);
    return qBound(0, int(percent), 100);
}

void VolumeInfoWidget::setVolume(const VolumeInfo* volume, const QStyleOptionViewItem& option)
{
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    setEnabled(enabled);
    // A null volume is allowed: it leaves the name empty and takes the branch that hides the bar.
    volumeLabel_->setText(volume ? QDir::toNativeSeparators(volume->name()) : QString());
    diskUsage_->setVisible(enabled);

    if (enabled && volume && volume->hasStorage()) {
        const QStorageInfo storage = volume->storageInfo();
        const qint64 total = storage.bytesTotal();
        diskUsage_->setValue(usedPercent(total, storage.bytesAvailable()));
        // The bar's text is the volume's capacity, while its fill is the used share: 2 TB with 500
        // GB available shows "2.0 TB" on a bar filled to 75.
        diskUsage_->setFormat(sizeText(total));
        diskUsage_->setTextVisible(true);
        diskUsage_->show();
    } else {
        // Clears the figures of the row drawn before, so they cannot show up under this one.
        diskUsage_->setValue(0);
        diskUsage_->setFormat(QString());
        diskUsage_->hide();
    }
    collectionLabel_->hide();
    applyState(option);
    // Comes last because the new text and the widgets shown or hidden change the size the layout
    // asks for.
    adjustSize();
}

void VolumeInfoWidget::setHeader(const QString& text, const QStyleOptionViewItem& option)
{
    setEnabled(option.state.testFlag(QStyle::State_Enabled));
    volumeLabel_->setText(text);
    diskUsage_->hide();
    collectionLabel_->show();
    applyState(option);
    adjustSize();
}

void VolumeInfoWidget::applyState(const QStyleOptionViewItem& option)
{
    // All three states are written on each call, so none carries over from the previous row.
    holder_->setProperty("Enabled", option.state.testFlag(QStyle::State_Enabled));
    holder_->setProperty("Selected", option.state.testFlag(QStyle::State_Selected));
    holder_->setProperty("Hover", option.state.testFlag(QStyle::State_MouseOver));
    // Qt does not reapply style sheet rules when a dynamic property changes; unpolishing and
    // polishing the holder makes it match the property selectors again.
    style()->unpolish(holder_);
    style()->polish(holder_);
}

QString VolumeInfoWidget::volumeToolTip(const VolumeInfo* volume)
{
    if (!volume)
        return QString();
    QStringList paths;
    for (const QString& path : volume->paths())
        paths << QDir::toNativeSeparators(path);
    QString text = paths.join(QStringLiteral("; "));

    // Without mounted storage the tip lists just the paths.
    if (volume->isMounted() && volume->hasStorage()) {
        const QStorageInfo storage = volume->storageInfo();
        const qint64 total = storage.bytesTotal();
        const qint64 available = storage.bytesAvailable();
        // One unit, taken from the total, serves all three amounts so they can be compared: 2 TB
        // with 500 GB available reads 1.50, 0.50 and 2.00 TB.
        const SizeUnit unit = unitFor(total);
        text += tr("\nUsed: %1 %2\nFree: %3 %4\nTotal: %5 %6")
                    .arg(amount(double(total - available), unit.divisor, 2), unit.name,
                         amount(double(available), unit.divisor, 2), unit.name,
                         amount(double(total), unit.divisor, 2), unit.name);
    }
    return text;
}

void VolumeInfoWidget::showVolumeToolTip(const VolumeInfo* volume, const QPoint& globalPosition)
{
    // Qt hides the tool tip when given an empty text, which is what a null volume produces.
    QToolTip::showText(globalPosition, volumeToolTip(volume));
}
