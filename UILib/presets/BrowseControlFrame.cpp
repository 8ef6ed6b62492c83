#include "BrowseControlFrame.h"

#include "EditableGraphicsTextItem.h"
#include "StyleManager.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QPainter>
#include <QTextDocument>

namespace {

const QSize kMinimumPixmapSize(5, 5);

enum class Colour { Text, CurrentText, Ground, CurrentGround };

QColor textColour()
{
    return StyleManager::colorOr(QStringLiteral("Text"), QColor(QLatin1String("#d8d8d8")));
}

// Looked up once: the grid repaints cells far more often than styles change.
const QColor& colour(Colour which)
{
    static const QColor colours[] = {textColour(), StyleManager::colorOr(QStringLiteral("ActionOnReverse"), QColor(QLatin1String("#555555"))),
                                     StyleManager::colorOr(QStringLiteral("BackgroundUnselected"), QColor(QLatin1String("#1d1d1d"))),
                                     StyleManager::colorOr(QStringLiteral("BackgroundSelectedCurrent"), QColor(QLatin1String("#d8d8d8")))};
    return colours[int(which)];
}

} // namespace

BrowseControlFrame::BrowseControlFrame(BrowseControlMaster* master, QGraphicsItem* parent)
    : ClickableGraphicsWidget(parent)
    , master_(master)
    , nameLabel_(new ClickableGraphicsWidget(this))
    , thumbnail_(new ClickableGraphicsWidget(this))
{
    nameLabel_->setFont(font());
    // The style's text colour as it stands now, until the cell is made
    // current or not.
    nameLabel_->setTextColor(textColour());
    // The name starts at the row's left edge, centred in the row's height,
    // and elides at the row's width.
    EditableGraphicsTextItem* name = nameLabel_->textItem();
    name->document()->setDocumentMargin(0);
    name->setTransform(QTransform::fromTranslate(0, (20 - QFontMetricsF(font()).height()) / 2));

    auto* outer = new QGraphicsLinearLayout(Qt::Vertical);
    outer->setSpacing(0);
    outer->setContentsMargins(4, 4, 4, 4);
    setLayout(outer);

    auto* labelRow = new QGraphicsLinearLayout(Qt::Horizontal);
    labelRow->setSpacing(4);
    labelRow->setContentsMargins(0, 0, 4, 0);
    nameLabel_->setMinimumHeight(20);
    nameLabel_->setMaximumHeight(20);
    labelRow->insertItem(-1, nameLabel_);
    labelRow->setStretchFactor(nameLabel_, 100);
    relayClicks(nameLabel_);

    outer->addItem(labelRow);
    // The thumbnail fills the rest of the cell whatever its pixmap, so that
    // a click there is the thumbnail's even before a render arrives.
    thumbnail_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addItem(thumbnail_);
    relayClicks(thumbnail_);
    // The margins around the children are the cell's own to click.
    relayClicks(this);

    setFrameSize(QSizeF(50, 50));
}

void BrowseControlFrame::relayClicks(ClickableGraphicsWidget* source)
{
    connect(source, &ClickableGraphicsWidget::clicked, this, &BrowseControlFrame::pixmapClicked);
    connect(source, &ClickableGraphicsWidget::toggleClicked, this, &BrowseControlFrame::pixmapToggleClicked);
    connect(source, &ClickableGraphicsWidget::extendClicked, this, &BrowseControlFrame::pixmapExtendClicked);
    connect(source, &ClickableGraphicsWidget::activated, this, &BrowseControlFrame::pixmapActivated);
}

void BrowseControlFrame::setFrameSize(const QSizeF& size)
{
    if (size == frameSize_)
        return;
    frameSize_ = size;
    fitThumbnail();
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
    layout()->activate();
    centreThumbnail();
}

void BrowseControlFrame::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setToolTip(text);
    nameLabel_->setText(text, Qt::ElideRight);
}

void BrowseControlFrame::setPixmap(const QPixmap& pixmap, const QSize& renderedSize)
{
    pixmap_ = pixmap;
    renderedSize_ = renderedSize;
    fitThumbnail();
}

QSize BrowseControlFrame::pixmapSize() const
{
    // The margins, the name's row and a one-pixel border around the picture.
    const int width = qRound(frameSize_.width()) - 10;
    const int height = qRound(frameSize_.height()) - 30;
    return width < kMinimumPixmapSize.width() || height < kMinimumPixmapSize.height() ? kMinimumPixmapSize
                                                                                      : QSize(width, height);
}

void BrowseControlFrame::setCurrent(bool current)
{
    if (current == current_)
        return;
    current_ = current;
    nameLabel_->setTextColor(colour(current ? Colour::CurrentText : Colour::Text));
    update();
}

void BrowseControlFrame::fitThumbnail()
{
    fitted_ = QPixmap();
    const QSize area = pixmapSize();
    if (pixmap_.isNull() || area == kMinimumPixmapSize) {
        thumbnail_->setPixmap(fitted_);
        return;
    }
    const qreal ratio = pixmap_.devicePixelRatio();
    const QSize target(qRound(area.width() * ratio), qRound(area.height() * ratio));
    const bool rendered = renderedSize_.width() >= 1 && renderedSize_.height() >= 1;
    QPixmap picture = pixmap_;
    if (!rendered) {
        if (pixmap_.width() > target.width() || pixmap_.height() > target.height())
            picture = pixmap_.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else if (renderedSize_ != area) {
        // A render for an older cell size stands in until the new one comes.
        picture = pixmap_.scaled(target, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    picture.setDevicePixelRatio(1);
    QPixmap canvas(target + QSize(2, 2));
    canvas.fill(Qt::transparent);
    const int x = (canvas.width() - 1) / 2 - (picture.width() - 1) / 2;
    const int y = (canvas.height() - 1) / 2 - (picture.height() - 1) / 2;
    QPainter painter(&canvas);
    if (rendered)
        painter.fillRect(QRect(x - 1, y - 1, picture.width() + 2, picture.height() + 2), colour(Colour::CurrentGround));
    painter.drawPixmap(x, y, picture);
    painter.end();
    canvas.setDevicePixelRatio(ratio);
    fitted_ = canvas;
    thumbnail_->setPixmap(fitted_);
    centreThumbnail();
}

void BrowseControlFrame::centreThumbnail()
{
    // The canvas is the area rounded to whole pixels: centred, it sits as
    // evenly in a cell of fractional size.
    const QSizeF canvas = QSizeF(fitted_.size()) / fitted_.devicePixelRatio();
    // The thumbnail's share of the cell: all but the margins and name row.
    const QSizeF area = frameSize_ - QSizeF(8, 28);
    thumbnail_->pixmapItem()->setPos((area.width() - canvas.width()) / 2, (area.height() - canvas.height()) / 2);
}

void BrowseControlFrame::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->fillRect(rect(), current_ ? colour(Colour::CurrentGround) : colour(Colour::Ground));
    // The name and the thumbnail are the children's to draw.
    QGraphicsWidget::paint(painter, option, widget);
}

void BrowseControlFrame::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // Left accepted: the scene's own menu does not open behind the cell's.
    event->accept();
    emit contextMenuRequested(index_, event);
}
