#include "BrowseCategoryControlFrame.h"

#include "BrowseControlMaster.h"
#include "ClickableGraphicsWidget.h"
#include "PathGraphicsWidget.h"
#include "StyleManager.h"

#include <QFontInfo>
#include <QGraphicsLinearLayout>
#include <QGraphicsSceneContextMenuEvent>
#include <QPainter>

BrowseCategoryControlFrame::BrowseCategoryControlFrame(BrowseControlMaster* master, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , master_(master)
    , pathLabel_(new PathGraphicsWidget(this))
    , disclosureButton_(new ClickableGraphicsWidget(this))
{
    // The font's size may be in points: its pixel size is what is shown.
    QFont larger = font();
    larger.setPixelSize(QFontInfo(font()).pixelSize() + 4);
    pathLabel_->setFont(larger);
    // The style's text colour as it stands when the header is made.
    pathLabel_->setColor(StyleManager::colorOr(QStringLiteral("Text"), QColor(QLatin1String("#d8d8d8"))));
    if (master)
        pathLabel_->setPixmap(master->rightArrowPixmap());

    auto* outer = new QGraphicsLinearLayout(Qt::Vertical);
    outer->setSpacing(0);
    outer->setContentsMargins(4, 4, 4, 4);
    setLayout(outer);

    auto* row = new QGraphicsLinearLayout(Qt::Horizontal);
    row->setSpacing(4);
    row->setContentsMargins(0, 0, 4, 0);
    row->insertItem(-1, pathLabel_);
    row->setStretchFactor(pathLabel_, 100);

    auto* buttonColumn = new QGraphicsLinearLayout(Qt::Vertical);
    buttonColumn->setSpacing(0);
    buttonColumn->setContentsMargins(0, 5, 0, 5);
    disclosureButton_->setMinimumSize(12, 20);
    disclosureButton_->setMaximumSize(12, 20);
    buttonColumn->insertItem(-1, disclosureButton_);
    disclosureButton_->setPixmap(disclosurePixmap());
    // Only a plain click opens or closes: Ctrl-, Shift- and double clicks
    // on the button mean nothing here.
    connect(disclosureButton_, &ClickableGraphicsWidget::clicked, this, &BrowseCategoryControlFrame::revealedClicked);

    row->addItem(buttonColumn);
    outer->addItem(row);
    outer->addStretch(1);

    setFrameSize(QSizeF(100, 30));
}

void BrowseCategoryControlFrame::setFrameSize(const QSizeF& size)
{
    if (size == frameSize_)
        return;
    frameSize_ = size;
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
    layout()->activate();
}

void BrowseCategoryControlFrame::setText(const QString& text)
{
    pathLabel_->setPath(text);
}

QString BrowseCategoryControlFrame::text() const
{
    return pathLabel_->path();
}

void BrowseCategoryControlFrame::setRevealed(bool revealed)
{
    if (revealed == revealed_)
        return;
    revealed_ = revealed;
    disclosureButton_->setPixmap(disclosurePixmap());
}

QPixmap BrowseCategoryControlFrame::disclosurePixmap() const
{
    if (!master_)
        return QPixmap();
    return revealed_ ? master_->downArrowPixmap() : master_->leftArrowPixmap();
}

QRectF BrowseCategoryControlFrame::disclosureRect() const
{
    return disclosureButton_->geometry();
}

void BrowseCategoryControlFrame::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    static const QColor ground = StyleManager::colorOr(QStringLiteral("COLOR12"), QColor(QLatin1String("#464646")));
    painter->fillRect(rect(), ground);
    // The path and the arrow are the children's to draw.
    QGraphicsWidget::paint(painter, option, widget);
}

void BrowseCategoryControlFrame::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // Left accepted: the scene's own menu does not open behind the header's.
    event->accept();
    emit contextMenuRequested(index_, event);
}
