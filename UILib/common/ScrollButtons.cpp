/*
 * Builds a pair of arrow buttons and ties them to a scroll area's horizontal bar. After attach,
 * resize events of the watched widget and of the area's content decide whether the pair is shown,
 * and the bar's range and value signals decide which arrow is enabled. Clicks go to the bar as
 * single steps, whose value changes then update the arrows again.
 */
#include "ScrollButtons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// The side, "L" or "R", picks the picture files. QIcon chooses among them by mode, so disabling or
// hovering a button changes its picture without further code.
QToolButton* arrowButton(QWidget* parent, const QString& side, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/%1-Arrow-Side-Passive.png").arg(side), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/res/%1-Arrow-Side-Disabled.png").arg(side), QSize(), QIcon::Disabled, QIcon::Off);
    icon.addFile(QStringLiteral(":/res/%1-Arrow-Side-Hover.png").arg(side), QSize(), QIcon::Active, QIcon::Off);
    button->setIcon(icon);
    button->setIconSize(QSize(11, 11));
    // Holding an arrow down keeps emitting clicked, so the strip goes on scrolling.
    button->setAutoRepeat(true);
    return button;
}

} // namespace

ScrollButtons::ScrollButtons(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ScrollButtons"));
    resize(73, 26);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("ScrollButtons", true);
    auto* row = new QHBoxLayout(holder);
    row->setObjectName(QStringLiteral("horizontalLayout_3"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    left_ = arrowButton(holder, QStringLiteral("L"), QStringLiteral("leftScrollButton"));
    right_ = arrowButton(holder, QStringLiteral("R"), QStringLiteral("rightScrollButton"));
    row->addWidget(left_);
    row->addWidget(right_);
    layout->addWidget(holder);
}

// Call it once, after the area has its content widget: a widget set later gets no event filter,
// and a second call would connect the arrows again, making one click step twice.
void ScrollButtons::attach(QWidget* watched, QScrollArea* area)
{
    watched_ = watched;
    area_ = area;
    updateVisibility();
    if (watched_)
        watched_->installEventFilter(this);
    if (area_ && area_->widget())
        area_->widget()->installEventFilter(this);
    connect(left_, &QToolButton::clicked, this, &ScrollButtons::stepLeft);
    connect(right_, &QToolButton::clicked, this, &ScrollButtons::stepRight);
    if (area_) {
        connect(area_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &ScrollButtons::updateEnabled);
        connect(area_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ScrollButtons::updateEnabled);
    }
}

// Without a watched widget, an area or a content layout there is nothing to measure, and the
// visibility stays as it was.
void ScrollButtons::updateVisibility()
{
    if (!watched_ || !area_ || !area_->widget() || !area_->widget()->layout())
        return;
    // The layout's minimum is the width the content needs, whatever width it has now. With 260
    // needed, the arrows show at 200 and hide at 260.
    setVisible(watched_->width() < area_->widget()->layout()->minimumSize().width());
}

void ScrollButtons::updateEnabled()
{
    if (!area_)
        return;
    const QScrollBar* bar = area_->horizontalScrollBar();
    left_->setEnabled(bar->value() != bar->minimum());
    right_->setEnabled(bar->value() != bar->maximum());
}

void ScrollButtons::stepLeft()
{
    // The bar applies its own single step and stops at its minimum.
    if (area_)
        area_->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
}

void ScrollButtons::stepRight()
{
    if (area_)
        area_->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

bool ScrollButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        updateVisibility();
    // The event is only observed; the base result lets it go on to its widget.
    return QWidget::eventFilter(watched, event);
}
