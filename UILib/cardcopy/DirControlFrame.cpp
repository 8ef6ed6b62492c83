/*
 * Lays out one header row of check box, path, file count and arrow, and shows the state it is
 * given. Clicks on the box or path leave as checkboxClicked, clicks on the count or arrow as
 * revealedClicked. A click changes nothing here by itself: the look follows only when the owner
 * calls setChecked or setRevealed.
 */
#include "DirControlFrame.h"

#include "ClickableGraphicsWidget.h"
#include "FileControlMaster.h"
#include "PathGraphicsWidget.h"
#include "StyleManager.h"

#include <QGraphicsLinearLayout>
#include <QPainter>

namespace {

// Wraps an item in a layout of its own, so that it gets top and bottom margins which the row
// cannot give to a single item.
QGraphicsLinearLayout* boxAround(QGraphicsLayoutItem* item, qreal top, qreal bottom)
{
    auto* box = new QGraphicsLinearLayout(Qt::Vertical);
    box->setSpacing(0);
    box->setContentsMargins(0, top, 0, bottom);
    box->addItem(item);
    return box;
}

} // namespace

DirControlFrame::DirControlFrame(FileControlMaster* master, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , master_(master)
    , checkBox_(new ClickableGraphicsWidget(this))
    , pathWidget_(new PathGraphicsWidget(this))
    , countLabel_(new ClickableGraphicsWidget(this))
    , revealToggle_(new ClickableGraphicsWidget(this))
{
    const QColor text = StyleManager::instance()->color(QStringLiteral("Text"));
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setSpacing(0);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* row = new QGraphicsLinearLayout(Qt::Horizontal);
    row->setSpacing(4);
    row->setContentsMargins(0, 0, 4, 0);

    // The pictures set here must match the initial checked_ = false and, below, revealed_ = true,
    // because the setters return early when the state is unchanged.
    checkBox_->setPixmap(master_->uncheckedPixmap());
    // Its own room in the row: the path starts after it.
    checkBox_->setMinimumSize(20, 20);
    checkBox_->setMaximumSize(20, 20);
    // pixelSize() is -1 for a font set in points; adding 4 to that would ask for 3 pixels, so such
    // a font grows by 3 points instead.
    QFont pathFont = font();
    if (pathFont.pixelSize() > 0)
        pathFont.setPixelSize(pathFont.pixelSize() + 4);
    else
        pathFont.setPointSizeF(pathFont.pointSizeF() + 3);
    pathWidget_->setFont(pathFont);
    pathWidget_->setColor(text);
    pathWidget_->setPixmap(master_->rightArrowPixmap());
    // A long path is cut at the header's own edge, never drawn over the check box.
    pathWidget_->setFlag(QGraphicsItem::ItemClipsToShape);
    countLabel_->setFont(font());
    countLabel_->setTextColor(text);
    revealToggle_->setPixmap(master_->downArrowPixmap());
    revealToggle_->setMinimumSize(12, 20);
    revealToggle_->setMaximumSize(12, 20);

    row->addItem(boxAround(checkBox_, 5, 5));
    row->addItem(pathWidget_);
    // The path takes the spare width, which pushes the count and the arrow to the right edge.
    row->setStretchFactor(pathWidget_, 100);
    row->addItem(boxAround(countLabel_, 5, 0));
    row->addItem(boxAround(revealToggle_, 5, 5));
    layout->addItem(row);
    // Spare height collects below the row, keeping it at the top of a taller cell.
    layout->addStretch(1);
    setLayout(layout);
    setFileCount(0);

    connect(checkBox_, &ClickableGraphicsWidget::clicked, this, &DirControlFrame::checkboxClicked);
    connect(pathWidget_, &PathGraphicsWidget::clicked, this, &DirControlFrame::checkboxClicked);
    connect(countLabel_, &ClickableGraphicsWidget::clicked, this, &DirControlFrame::revealedClicked);
    connect(revealToggle_, &ClickableGraphicsWidget::clicked, this, &DirControlFrame::revealedClicked);
    // Must follow setLayout, since setCellSize activates the layout without a null check.
    // fixedSize_ starts at -1 by -1, so this first call is not taken for a repeat.
    setCellSize(QSizeF(100, 30));
}

DirControlFrame::~DirControlFrame() = default;

// Equal minimum and maximum pin the size, so a parent layout cannot stretch the header. Activating
// the layout places the parts at once instead of at the next event.
void DirControlFrame::setCellSize(const QSizeF& size)
{
    if (size == fixedSize_)
        return;
    fixedSize_ = size;
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
    layout()->activate();
}

void DirControlFrame::setPath(const QString& path)
{
    pathWidget_->setPath(path);
}

QString DirControlFrame::path() const
{
    return pathWidget_->path();
}

void DirControlFrame::setFileCount(int count)
{
    // 0 gives "0 files", 1 gives "1 file". The count is never shortened with dots; the path gives
    // way instead.
    countLabel_->setText(count == 1 ? tr("1 file") : tr("%1 files").arg(count), Qt::ElideNone);
}

QString DirControlFrame::fileCountText() const
{
    return countLabel_->text();
}

void DirControlFrame::setChecked(bool checked)
{
    if (checked == checked_)
        return;
    checked_ = checked;
    checkBox_->setPixmap(checked_ ? master_->checkedPixmap() : master_->uncheckedPixmap());
}

// Down arrow for an open folder, left arrow for a folded one.
void DirControlFrame::setRevealed(bool revealed)
{
    if (revealed == revealed_)
        return;
    revealed_ = revealed;
    revealToggle_->setPixmap(revealed_ ? master_->downArrowPixmap() : master_->leftArrowPixmap());
}

void DirControlFrame::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Looked up at the first paint and then shared by all headers.
    static const QColor ground = StyleManager::instance()->color(QStringLiteral("COLOR12"));
    painter->fillRect(boundingRect(), ground);
}
