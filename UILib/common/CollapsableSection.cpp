/*
 * Folds content by shrinking a placeholder in the layout while the content itself slides. A click
 * on the title sets the animation's direction; the animation writes collapseOffset, the number of
 * hidden pixels, which sets the height of spotter_. The resize that follows places holder_ against
 * spotter_ and masks the part above it. The title button's checked state is the one record of
 * whether the section is open.
 */
#include "CollapsableSection.h"

#include "LvPushButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QRegion>
#include <QVBoxLayout>
#include <QVariant>

CollapsableSection::CollapsableSection(QWidget* parent) : QFrame(parent)
{
    setProperty("CollapsableSection", true);
    auto* main = new QVBoxLayout(this);
    main->setSpacing(0);
    main->setContentsMargins(0, 0, 0, 0);
    nameButton_ = new LvPushButton(this);
    nameButton_->setCheckable(true);
    nameButton_->setFocusPolicy(Qt::NoFocus);
    nameButton_->setProperty("Section", true);
    nameButton_->setProperty("LeftExpander", true);
    // Connected to clicked, not toggled, so that setChecked in setWidget does not start the
    // animation.
    connect(nameButton_, &QPushButton::clicked, this, &CollapsableSection::onNameClicked);
    summaryLabel_ = new QLabel(this);
    // Lets a long summary be squeezed instead of forcing its full width on the section.
    summaryLabel_->setMinimumWidth(1);
    header_ = new QHBoxLayout;
    header_->setSpacing(8);
    header_->setContentsMargins(0, 0, 0, 0);
    header_->addWidget(nameButton_);
    header_->addStretch();
    header_->addWidget(summaryLabel_);
    main->addLayout(header_);
    spotter_ = new QWidget(this);
    spotter_->setProperty("CollapsableSectionSpotter", true);
    // Painted by the style sheet: its fill and its frame.
    spotter_->setAttribute(Qt::WA_StyledBackground);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->setContentsMargins(0, 0, 0, 0);
    // The indent reaches the content too, since holder_ takes its left edge and width from
    // spotter_.
    body->addSpacing(20);
    body->addWidget(spotter_);
    main->addLayout(body);
    // Not in a layout: it slides under the header as the section folds.
    holder_ = new QWidget(this);
    holder_->setProperty("CollapsableSectionHolder", true);
    holder_->setAttribute(Qt::WA_StyledBackground);
    holderLayout_ = new QVBoxLayout(holder_);
    holderLayout_->setSpacing(0);
    holderLayout_->setContentsMargins(12, 12, 12, 12);
    // The filter learns of content size changes from the layout requests sent to holder_.
    holder_->installEventFilter(this);
    animation_ = new QPropertyAnimation(this, "collapseOffset", this);
    animation_->setStartValue(0);
    animation_->setDuration(250);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
}

void CollapsableSection::setName(const QString& name)
{
    nameButton_->setText(name);
}

QString CollapsableSection::name() const
{
    return nameButton_->text();
}

void CollapsableSection::setSummary(const QString& summary)
{
    summaryLabel_->setText(summary);
}

QString CollapsableSection::summary() const
{
    return summaryLabel_->text();
}

bool CollapsableSection::isCollapsed() const
{
    return !nameButton_->isChecked();
}

int CollapsableSection::contentHeight() const
{
    // Includes the holder's margins, 12 above and 12 below the content.
    return holderLayout_->sizeHint().height();
}

void CollapsableSection::setWidget(QWidget* content, bool collapsed)
{
    content_ = content;
    // Set before anything else, because isCollapsed reads the button.
    nameButton_->setChecked(!collapsed);
    summaryLabel_->setVisible(collapsed);
    if (headerWidget_)
        headerWidget_->setVisible(!collapsed);
    holderLayout_->addWidget(content);
    const int height = contentHeight();
    spotter_->setFixedHeight(height);
    animation_->setEndValue(height);
    if (collapsed) {
        // Folded at once, without animation: the whole height is hidden and spotter_ gets height
        // 0.
        collapseOffset_ = height;
        spotter_->setFixedHeight(height - collapseOffset_);
        updateGeometry();
        emit collapseOffsetChanged(height);
        animation_->setDirection(QAbstractAnimation::Backward);
    }
}

void CollapsableSection::setHeaderWidget(QWidget* widget)
{
    // Only the first widget is taken; null or a second one is ignored.
    if (!widget || headerWidget_)
        return;
    headerWidget_ = widget;
    header_->addWidget(widget);
    if (isCollapsed())
        widget->hide();
}

void CollapsableSection::onNameClicked(bool checked)
{
    summaryLabel_->setVisible(!checked);
    if (headerWidget_)
        headerWidget_->setVisible(checked);
    // Forward runs from 0 to the content height and folds; Backward unfolds. A click during the
    // animation only turns it round, so it carries on from where it stands.
    animation_->setDirection(checked ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
    if (animation_->state() != QAbstractAnimation::Running)
        animation_->start();
}

void CollapsableSection::setCollapseOffset(int collapseOffset)
{
    collapseOffset_ = collapseOffset;
    // With 200 pixels of content, an offset of 150 leaves 50 visible. The clamp keeps an offset
    // larger than the content from giving a negative height.
    spotter_->setFixedHeight(qMax(0, contentHeight() - collapseOffset));
    updateGeometry();
    emit collapseOffsetChanged(collapseOffset);
}

bool CollapsableSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == holder_ && event->type() == QEvent::LayoutRequest) {
        // Content that grew or shrank moves the folded end of the animation; an open section also
        // takes the new height at once.
        animation_->setEndValue(contentHeight());
        if (!isCollapsed())
            spotter_->setFixedHeight(contentHeight());
    }
    return QFrame::eventFilter(watched, event);
}

void CollapsableSection::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const QRect spot = spotter_->geometry();
    const int height = contentHeight();
    const int hidden = height - spot.height();
    // The bottoms of holder_ and spotter_ coincide: with a height of 200 and 50 visible, the
    // holder starts 150 above the spot.
    holder_->setGeometry(spot.left(), spot.top() - hidden, spot.width(), height);
    if (hidden == 0) {
        holder_->raise();
        holder_->clearMask();
        holder_->show();
    } else if (spot.height() == 0) {
        holder_->hide();
    } else {
        // Masks off the rows above the spot, and lower() puts the holder beneath its siblings, so
        // it does not cover the header while sliding.
        holder_->setMask(QRegion(0, hidden, spot.width(), height - hidden));
        holder_->show();
        holder_->lower();
    }
}
