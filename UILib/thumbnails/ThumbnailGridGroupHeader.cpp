/*
 * Fills and draws the banner over one group of the grid. setContent compares role, grouping, value
 * and count with what the header holds and redoes as little as it can, from nothing at all to a
 * new presentation chosen by role. updateValue takes the same path with only the value changed,
 * and a left click ends in emitClickGesture. The constructor puts the stretch and the count label
 * into the row first, and makePresentation later inserts the presentation in front of them.
 */
#include "ThumbnailGridGroupHeader.h"

#include "ClickGesture.h"
#include "ClickableGraphicsWidget.h"
#include "StyleManager.h"
#include "ThumbnailHeaderColorPresentation.h"
#include "ThumbnailHeaderFlagPresentation.h"
#include "ThumbnailHeaderPathPresentation.h"
#include "ThumbnailHeaderRatingPresentation.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace {

constexpr int PathRole = 260;
constexpr int RatingRole = 278;
constexpr int ColorRole = 279;
constexpr int FlagRole = 280;

// The fallback serves both when there is no style manager and when the manager's colour is
// invalid.
QColor styleColor(const char* name, Qt::GlobalColor fallback)
{
    StyleManager* style = StyleManager::instance();
    const QColor colour = style ? style->color(QLatin1String(name)) : QColor();
    return colour.isValid() ? colour : QColor(fallback);
}

}  // namespace

ThumbnailGridGroupHeader::ThumbnailGridGroupHeader(QGraphicsItem* parent) : QGraphicsWidget(parent)
{
    auto* outer = new QGraphicsLinearLayout(Qt::Vertical);
    outer->setSpacing(0);
    outer->setContentsMargins(12, 10, 12, 0);
    m_row = new QGraphicsLinearLayout(Qt::Horizontal);
    m_row->setSpacing(0);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->addStretch(1);
    m_countLabel = new ClickableGraphicsWidget(this);
    m_countLabel->setFont(font());
    m_countLabel->setTextColor(styleColor("Text", Qt::white));
    m_countLabel->setClickable(false);
    m_row->addItem(m_countLabel);
    outer->addItem(m_row);
    setLayout(outer);
}

void ThumbnailGridGroupHeader::setContent(int role, int groupBy, const QVariant& value, int count)
{
    // An invalid value is never taken as unchanged, so it reaches the presentation on each call.
    const bool sameValue = m_value.isValid() && value == m_value;
    if (role == m_role && groupBy == m_groupBy && sameValue && count == m_count && m_presentation)
        return;
    // m_count starts at -1, so even a first count of 0 writes its label, "0 Images".
    if (count != m_count) {
        m_countLabel->setText(count == 1 ? tr("1 Image") : tr("%1 Images").arg(count), Qt::ElideNone);
        m_count = count;
    }
    if (role != m_role || groupBy != m_groupBy || !sameValue || !m_presentation) {
        if (!m_presentation || role != m_role || groupBy != m_groupBy) {
            if (m_presentation) {
                // removeItem hands the item back without deleting it, so the delete has to follow.
                m_row->removeItem(m_presentation);
                delete m_presentation;
                m_presentation = nullptr;
            }
            makePresentation(role, groupBy);
        }
        m_presentation->setValue(role, groupBy, value);
        m_value = value;
    }
    // Lays the row out at once instead of waiting for the layout event.
    layout()->activate();
}

void ThumbnailGridGroupHeader::updateValue(const QVariant& value)
{
    setContent(m_role, m_groupBy, value, m_count);
}

void ThumbnailGridGroupHeader::makePresentation(int role, int groupBy)
{
    switch (role) {
    case PathRole:
        m_presentation = new ThumbnailHeaderPathPresentation(this);
        break;
    case RatingRole:
        m_presentation = new ThumbnailHeaderRatingPresentation(this);
        break;
    case ColorRole:
        m_presentation = new ThumbnailHeaderColorPresentation(this);
        break;
    case FlagRole:
        m_presentation = new ThumbnailHeaderFlagPresentation(this);
        break;
    default:
        m_presentation = new ThumbnailHeaderPresentation(this);
        break;
    }
    m_presentation->createContents();
    m_row->insertItem(0, m_presentation);
    // With factors of 100 to 1 against the stretch, the presentation takes nearly all the spare
    // width.
    m_row->setStretchFactor(m_presentation, 100);
    m_row->setItemSpacing(0, 12);
    // Recorded along with the presentation they belong to: setContent reads them to decide whether
    // it can be kept.
    m_role = role;
    m_groupBy = groupBy;
}

void ThumbnailGridGroupHeader::setFixedSize(const QSizeF& size)
{
    if (qFuzzyCompare(size.width(), m_fixedSize.width()) && qFuzzyCompare(size.height(), m_fixedSize.height()))
        return;
    m_fixedSize = size;
    // An equal minimum and maximum keep the header's own layout from changing its size.
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
    layout()->activate();
}

QString ThumbnailGridGroupHeader::countText() const
{
    return m_countLabel->text();
}

void ThumbnailGridGroupHeader::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // Looked up on the first paint and then shared by all headers.
    static const QColor banner = styleColor("COLOR12", Qt::darkGray);
    painter->fillRect(boundingRect(), banner);
    QGraphicsWidget::paint(painter, option, widget);
}

void ThumbnailGridGroupHeader::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // An ignored press goes on to the items below; an accepted one makes the header the mouse
    // grabber, which brings it the release.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
}

void ThumbnailGridGroupHeader::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Letting go outside the banner cancels the click.
    if (event->button() != Qt::LeftButton || !sceneBoundingRect().contains(event->scenePos()))
        return;
    emitClickGesture(this, event->modifiers());
}
