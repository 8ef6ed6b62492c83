/*
 * Shows one file as a cell with a check box, a name and a thumbnail, and sends clicks on the parts
 * to the frame's own click members. The setters store state and refresh only what depends on it:
 * cell size, mark and picture go through compose, which rebuilds the thumbnail, while current and
 * selected only repaint the background and the name. compose starts from the stored source picture
 * each time, so repeated resizing or marking never adds up losses.
 */
#include "FileControlFrame.h"

#include "FileControlMaster.h"
#include "StyleManager.h"

#include <QFileInfo>
#include <QGraphicsLinearLayout>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {

QColor styleColour(const char* name)
{
    return StyleManager::instance()->color(QString::fromLatin1(name));
}

// Read once: painting never looks a name up.
const QColor& backgroundColour(bool current, bool selected)
{
    static const QColor currentColour = styleColour("BackgroundSelectedCurrent");
    static const QColor selectedColour = styleColour("BackgroundSelected");
    static const QColor unselectedColour = styleColour("BackgroundUnselected");
    // Current wins over selected when a cell is both.
    return current ? currentColour : selected ? selectedColour : unselectedColour;
}

const QColor& nameColour(bool current)
{
    static const QColor currentColour = styleColour("ActionOnReverse");
    static const QColor textColour = styleColour("Text");
    return current ? currentColour : textColour;
}

// Halves go up, also below zero: 50.5 gives 51 and -2.5 gives -2.
int roundHalfUp(qreal value)
{
    return int(std::floor(value + 0.5));
}

} // namespace

FileControlFrame::FileControlFrame(FileControlMaster* master, QGraphicsItem* parent)
    : ClickableGraphicsWidget(parent)
    , master_(master)
    , checkBox_(new ClickableGraphicsWidget(this))
    , nameLabel_(new ClickableGraphicsWidget(this))
    , thumbnailWidget_(new ClickableGraphicsWidget(this))
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setSpacing(0);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* row = new QGraphicsLinearLayout(Qt::Horizontal);
    row->setSpacing(4);
    row->setContentsMargins(0, 0, 4, 0);

    checkBox_->setPixmap(master_->uncheckedPixmap());
    // A pixmap's width is in device pixels, the layout's in logical ones: 40 pixels at ratio 2
    // need a box of 20.
    const qreal boxWidth = master_->uncheckedPixmap().width() / master_->uncheckedPixmap().devicePixelRatio();
    checkBox_->setMinimumSize(boxWidth, 20);
    checkBox_->setMaximumSize(boxWidth, 20);
    nameLabel_->setFont(font());
    nameLabel_->setTextColor(nameColour(false));
    nameLabel_->setMinimumHeight(20);
    nameLabel_->setMaximumHeight(20);
    nameLabel_->setFileNameElision(true);
    row->addItem(checkBox_);
    row->addItem(nameLabel_);
    row->setStretchFactor(nameLabel_, 100);
    layout->addItem(row);
    layout->addItem(thumbnailWidget_);
    layout->setAlignment(thumbnailWidget_, Qt::AlignCenter);
    setLayout(layout);

    // The name and the box take plain clicks as the mark; with modifiers
    // every part selects like the picture.
    connect(checkBox_, &ClickableGraphicsWidget::clicked, this, &FileControlFrame::checkboxClicked);
    connect(nameLabel_, &ClickableGraphicsWidget::clicked, this, &FileControlFrame::checkboxClicked);
    // The cast to the base class gives the braced list a single element type; with a plain this
    // the loop would not compile.
    for (ClickableGraphicsWidget* part : {checkBox_, nameLabel_, thumbnailWidget_,
                                          static_cast<ClickableGraphicsWidget*>(this)}) {
        connect(part, &ClickableGraphicsWidget::toggleClicked, this, &FileControlFrame::pixmapToggleClicked);
        connect(part, &ClickableGraphicsWidget::extendClicked, this, &FileControlFrame::pixmapExtendClicked);
    }
    for (ClickableGraphicsWidget* part : {thumbnailWidget_, static_cast<ClickableGraphicsWidget*>(this)}) {
        // The frame's own clicked signal is left out here and connected once after the loop; a
        // second connection would report each click twice.
        if (part != this)
            connect(part, &ClickableGraphicsWidget::clicked, this, &FileControlFrame::pixmapClicked);
        connect(part, &ClickableGraphicsWidget::activated, this, &FileControlFrame::pixmapActivated);
    }
    connect(this, &ClickableGraphicsWidget::clicked, this, &FileControlFrame::pixmapClicked);
    // Gives the cell a valid size from the start. No picture is set yet, so compose leaves the
    // thumbnail empty.
    setCellSize(QSizeF(50, 50));
}

FileControlFrame::~FileControlFrame() = default;

void FileControlFrame::setCellSize(const QSizeF& size)
{
    if (size == fixedSize_)
        return;
    // Stored before compose, which works out the picture's area from it.
    fixedSize_ = size;
    compose();
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
    if (layout())
        layout()->activate();
}

// The 10 matches the side margins (4 + 4) plus the 2 pixels compose adds around the picture; the
// 30 adds the name row's 20 to the same sum. A cell of 200 x 180 leaves 190 x 150. If either side
// falls below the minimum, the whole minimum size is returned, which compose takes as no room for
// a picture.
QSize FileControlFrame::thumbnailSize() const
{
    const int width = roundHalfUp(fixedSize_.width()) - 10;
    const int height = roundHalfUp(fixedSize_.height()) - 30;
    if (width < minimumThumbnailSize_.width() || height < minimumThumbnailSize_.height())
        return minimumThumbnailSize_;
    return QSize(width, height);
}

void FileControlFrame::setPath(const QString& path)
{
    if (path == filePath_)
        return;
    filePath_ = path;
    nameLabel_->setText(QFileInfo(path).fileName(), Qt::ElideLeft);
}

void FileControlFrame::setChecked(bool checked)
{
    if (checked == checked_)
        return;
    checked_ = checked;
    checkBox_->setPixmap(checked_ ? master_->checkedPixmap() : master_->uncheckedPixmap());
    // The mark changes the frame colour and the dimming, both drawn into the thumbnail itself, so
    // a repaint alone would not show it.
    compose();
}

// renderedSize is compared with thumbnailSize(), so it is in logical units. A size with a zero or
// negative side marks a picture that was not rendered for a cell: it gets no frame and is never
// enlarged.
void FileControlFrame::setPixmap(const QPixmap& pixmap, const QSize& renderedSize)
{
    sourcePixmap_ = pixmap;
    renderedSize_ = renderedSize;
    compose();
}

void FileControlFrame::setCurrent(bool current)
{
    if (current == current_)
        return;
    current_ = current;
    nameLabel_->setTextColor(nameColour(current_));
    // The background is filled in paint, so the thumbnail need not be rebuilt.
    update();
}

void FileControlFrame::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

// Works in device pixels throughout and restores the ratio at the end. An area of 190 x 150 at
// ratio 2 gives a target of 380 x 300 and a canvas of 382 x 302.
void FileControlFrame::compose()
{
    const QSize area = thumbnailSize();
    if (sourcePixmap_.isNull() || area == minimumThumbnailSize_) {
        thumbnailWidget_->setPixmap(QPixmap());
        return;
    }
    QPixmap image = sourcePixmap_;
    const qreal ratio = image.devicePixelRatio();
    const QSize target(qRound(area.width() * ratio), qRound(area.height() * ratio));
    // A render of another size is scaled up or down to fit; any other picture is only ever scaled
    // down, so a small one keeps its size and sits in the middle.
    const bool rendered = renderedSize_.width() > 0 && renderedSize_.height() > 0;
    if (rendered && renderedSize_ != area) {
        // A stand-in until the render for this size arrives.
        image = image.scaled(target, Qt::KeepAspectRatio, Qt::FastTransformation);
    } else if (!rendered && (image.width() > target.width() || image.height() > target.height())) {
        image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // One spare pixel on each side leaves room for the frame around a picture that fills the
    // target.
    QPixmap canvas(target + QSize(2, 2));
    canvas.fill(Qt::transparent);
    const QRect bounds = canvas.rect();
    // Centres the picture: on a canvas 382 wide, a picture of 380 starts at 381 / 2 - 379 / 2 =
    // 190 - 189 = 1.
    const int left = (bounds.left() + bounds.right()) / 2 - (image.width() - 1) / 2;
    const int top = (bounds.top() + bounds.bottom()) / 2 - (image.height() - 1) / 2;
    const QRect imageRect(left, top, image.width(), image.height());
    {
        // The block ends the painter before the canvas is changed and handed on; a pixmap must not
        // be altered while it is being painted on.
        QPainter painter(&canvas);
        // Filled one pixel larger than the picture, which is then drawn on top, so a thin rim
        // remains as the frame.
        if (rendered)
            painter.fillRect(imageRect.adjusted(-1, -1, 1, 1),
                             styleColour(checked_ ? "BackgroundSelectedCurrent" : "COLOR1"));
        // image is a copy, so sourcePixmap_ keeps its own ratio for the next call.
        image.setDevicePixelRatio(1.0);
        painter.drawPixmap(imageRect, image);
        // Unmarked files are dimmed by 40 percent black: a white of 255 becomes 153.
        if (!checked_) {
            painter.setOpacity(0.4);
            painter.fillRect(imageRect, Qt::black);
        }
    }
    // Makes the canvas count in logical units again: 382 pixels at ratio 2 take up 191.
    canvas.setDevicePixelRatio(ratio);
    thumbnailWidget_->setPixmap(canvas);
}

void FileControlFrame::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->fillRect(boundingRect(), backgroundColour(current_, selected_));
}
