/*
 * Slides one side's content in and out of a window's edge and keeps its size. The animation drives
 * the extension property between 0 and the current dimension, and each step emits a signal on
 * which the master lays out the sides again. Grip drags are gathered behind a timer and, like the
 * extend button, ask the master for a new dimension; the master limits it to the room left and
 * calls back resizeDimension. State is stored under a group that depends on the content, so it
 * must be saved before the content is swapped.
 */
#include "Dock.h"

#include "DockMaster.h"
#include "DockResizer.h"
#include "SharedSettings.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QEvent>
#include <QIcon>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {
constexpr int kAnimationMs = 200;
const QString kDimensionKey = QStringLiteral("dimension");
const QString kOpenedKey = QStringLiteral("opened");
// Along the resizer's length; across, the resizer's thickness.
constexpr int kExtensionButtonLength = 24;

// The arrow pointing where a click moves the dock's inner edge: towards
// the centre to extend it, back to the window's edge once extended.
QString arrowPrefix(DockSide side, bool extended)
{
    switch (side) {
    case DockSide::DockTop:
        return extended ? QStringLiteral("U") : QStringLiteral("D");
    case DockSide::DockBottom:
        return extended ? QStringLiteral("D") : QStringLiteral("U");
    case DockSide::DockLeft:
        return extended ? QStringLiteral("L") : QStringLiteral("R");
    case DockSide::DockRight:
        return extended ? QStringLiteral("R") : QStringLiteral("L");
    }
    return QStringLiteral("U");
}
} // namespace

Dock::Dock(DockMaster* master, DockSide side)
    : QWidget(master), master_(master), side_(side),
      layout_(new QBoxLayout(isVerticalSide(side) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom)),
      resizer_(new DockResizer(side, this)), animation_(new QPropertyAnimation(this, "extension", this)),
      resizeTimer_(new QTimer(this))
{
    // With a zero interval the single shot fires on the next pass of the event loop, which folds a
    // burst of drag deltas into one resize.
    resizeTimer_->setSingleShot(true);
    resizeTimer_->setInterval(0);
    connect(resizeTimer_, &QTimer::timeout, this, &Dock::applyResizeDelta);
    setObjectName(QStringLiteral("Dock-%1%2").arg(master->identifier(), dockSideName(side)));
    if (isVerticalSide(side)) {
        resizer_->setCursor(Qt::SplitHCursor);
        resizer_->setFixedWidth(DockResizer::kThickness);
    } else {
        resizer_->setCursor(Qt::SplitVCursor);
        resizer_->setFixedHeight(DockResizer::kThickness);
    }
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(resizer_);
    setLayout(layout_);
    // A child of the grip but in no layout, so placeExtensionButton has to position it.
    extensionButton_ = new QToolButton(resizer_);
    extensionButton_->setObjectName(QStringLiteral("dockExtensionButton"));
    extensionButton_->setAutoRaise(true);
    extensionButton_->setCursor(Qt::ArrowCursor);
    extensionButton_->setFocusPolicy(Qt::NoFocus);
    if (isVerticalSide(side)) {
        extensionButton_->setFixedSize(DockResizer::kThickness, kExtensionButtonLength);
        extensionButton_->setIconSize(QSize(DockResizer::kThickness, 12));
    } else {
        extensionButton_->setFixedSize(kExtensionButtonLength, DockResizer::kThickness);
        extensionButton_->setIconSize(QSize(12, DockResizer::kThickness));
    }
    extensionButton_->hide();
    showExtensionArrow();
    connect(extensionButton_, &QToolButton::clicked, this, &Dock::toggleExtended);
    // Keeps the button centred: eventFilter places it again whenever the grip is resized.
    resizer_->installEventFilter(this);
    animation_->setStartValue(0);
    animation_->setEndValue(dimension());
    animation_->setDuration(kAnimationMs);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(resizer_, &DockResizer::beginResize, this, &Dock::beginResize);
    connect(resizer_, &DockResizer::deltaChanged, this, &Dock::deltaChanged);
    connect(resizer_, &DockResizer::endResize, this, &Dock::endResize);
}

Dock::~Dock()
{
    if (content_) {
        layout_->removeWidget(content_);
        content_->hide();
    }
}

void Dock::setWidget(QWidget* widget)
{
    if (content_) {
        layout_->removeWidget(content_);
        content_->hide();
    }
    content_ = widget;
    if (!widget)
        return;
    // The resizer always faces the window's centre.
    if (side_ == DockSide::DockRight || side_ == DockSide::DockBottom)
        layout_->addWidget(widget);
    else
        layout_->insertWidget(0, widget);
    if (!widget->isVisibleTo(this))
        widget->show();
}

int Dock::dimension() const
{
    return isVerticalSide(side_) ? width() : height();
}

int Dock::minimumDimension() const
{
    // Taken from the layout, so the grip counts while shown: beside a left or right grip, content
    // with a minimum of 200 needs 200 plus the grip's thickness, and 200 alone once the grip is
    // hidden.
    const QSize minimum = layout_->minimumSize();
    return isVerticalSide(side_) ? minimum.width() : minimum.height();
}

int Dock::maximumDimension() const
{
    const QSize maximum = layout_->maximumSize();
    return isVerticalSide(side_) ? maximum.width() : maximum.height();
}

void Dock::resizeDimension(int dimension)
{
    if (isVerticalSide(side_))
        resize(dimension, height());
    else
        resize(width(), dimension);
}

void Dock::setExtension(int extension)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
    extension_ = std::clamp(extension, 0, std::max(0, dimension()));
    emit extensionChanged(extension_);
}

void Dock::animateOpen()
{
    if (opened_)
        return;
    // Flips before the animation has run, so isOpen tells where the dock is heading, not where it
    // is.
    opened_ = true;
    // A running animation only turns round: a dock closing at 80 of 300 opens again from 80. A
    // stopped one starts from the end that its direction calls for, here 0.
    animation_->setDirection(QAbstractAnimation::Forward);
    if (animation_->state() != QAbstractAnimation::Running)
        animation_->start();
}

void Dock::animateClose()
{
    if (!opened_)
        return;
    opened_ = false;
    animation_->setDirection(QAbstractAnimation::Backward);
    if (animation_->state() != QAbstractAnimation::Running)
        animation_->start();
}

void Dock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The end value must follow the size, or an opening dock would stop short of its new
    // dimension.
    animation_->setEndValue(dimension());
}

bool Dock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == resizer_ && event->type() == QEvent::Resize)
        placeExtensionButton();
    return QWidget::eventFilter(watched, event);
}

void Dock::placeExtensionButton()
{
    const QRect grip = resizer_->rect();
    QRect place(QPoint(0, 0), extensionButton_->size());
    place.moveCenter(grip.center());
    extensionButton_->setGeometry(place);
}

void Dock::showExtensionArrow()
{
    const QString prefix = QStringLiteral(":/res/%1-Arrow-Side-").arg(arrowPrefix(side_, isExtended()));
    QIcon icon;
    icon.addFile(prefix + QStringLiteral("Passive.png"), QSize(), QIcon::Normal);
    icon.addFile(prefix + QStringLiteral("Hover.png"), QSize(), QIcon::Active);
    extensionButton_->setIcon(icon);
    extensionButton_->setToolTip(isExtended() ? tr("Back to the former size") : tr("Extend to the whole window"));
}

void Dock::setExtensionAvailable(bool available)
{
    // A dock that loses its button keeps no extended size either.
    if (!available && isExtended())
        toggleExtended();
    extensionButton_->setVisible(available);
    placeExtensionButton();
}

bool Dock::isExtensionAvailable() const
{
    return extensionButton_->isVisibleTo(resizer_);
}

// dimensionBeforeExtending_ is both the size to go back to and the flag: -1 means not extended.
void Dock::toggleExtended()
{
    if (isExtended()) {
        const int former = dimensionBeforeExtending_;
        dimensionBeforeExtending_ = -1;
        master_->setDockDimension(side_, former);
    } else {
        // Taken before the resize overwrites it. The dock counts as extended even if the room
        // allows no change of size.
        dimensionBeforeExtending_ = dimension();
        master_->setDockDimension(side_, std::min(maximumDimension(), master_->availableDockDimension(side_)));
    }
    showExtensionArrow();
    saveState();
}

bool Dock::isResizable() const
{
    return resizer_->isVisibleTo(this);
}

void Dock::setResizable(bool resizable)
{
    resizer_->setVisible(resizable);
    // Hiding or showing the grip changes the minimum, so the layout is brought up to date before
    // the minimum is read.
    layout_->activate();
    if (!resizable)
        master_->setDockDimension(side_, minimumDimension());
    else if (dimension() < minimumDimension())
        master_->setDockDimension(side_, minimumDimension());
}

void Dock::beginResize()
{
    // DockMaster::handleHover ignores the pointer while this is set, since a drag may leave the
    // dock's area.
    resizing_ = true;
    resizeStartDimension_ = dimension();
}

void Dock::deltaChanged(int delta)
{
    // The delta counts from the start of the drag, so the latest one replaces those before it. A
    // running timer is left alone: restarting it would put off the resize as long as deltas keep
    // coming.
    resizeDelta_ = delta;
    if (!resizeTimer_->isActive())
        resizeTimer_->start();
}

void Dock::applyResizeDelta()
{
    if (resizeStartDimension_ < 0)
        return;
    // A positive delta enlarges top and left docks and shrinks the other two: from 300, a delta of
    // -40 makes a right dock 340 wide and a left one 260.
    const bool grows = side_ == DockSide::DockTop || side_ == DockSide::DockLeft;
    int wanted = resizeStartDimension_ + (grows ? resizeDelta_ : -resizeDelta_);
    // The maximum wins when the two cross.
    wanted = std::min(std::max(wanted, minimumDimension()), maximumDimension());
    if (wanted != dimension())
        master_->setDockDimension(side_, wanted);
}

void Dock::endResize()
{
    // The last delta may still be waiting for the timer; it is applied now, while the start
    // dimension is still known.
    if (resizeTimer_->isActive()) {
        resizeTimer_->stop();
        applyResizeDelta();
    }
    resizing_ = false;
    resizeStartDimension_ = -1;
    // A size dragged by hand is the one to keep.
    if (isExtended()) {
        dimensionBeforeExtending_ = -1;
        showExtensionArrow();
    }
    saveState();
}

QString Dock::settingsGroup() const
{
    // For content named "filters" the group ends in "-filters", so differently named contents keep
    // their own sizes; unnamed content uses the bare object name.
    QString group = objectName();
    if (content_ && !content_->objectName().isEmpty())
        group += QLatin1Char('-') + content_->objectName();
    return group;
}

void Dock::saveState()
{
    SharedSettings settings;
    settings.beginGroup(settingsGroup());
    settings.setValue(kDimensionKey, dimension());
    // A side that is not latched is open only while the pointer holds it
    // out: it is kept closed, as the user left it.
    settings.setValue(kOpenedKey, opened_ && (!master_ || master_->isLatched(side_)));
}

void Dock::restoreState()
{
    SharedSettings settings;
    settings.beginGroup(settingsGroup());
    // The minimum and maximum must count the content just put in.
    layout_->activate();
    const int minimum = minimumDimension();
    const int maximum = maximumDimension();
    bool parsed = false;
    int stored = settings.value(kDimensionKey, minimum).toInt(&parsed);
    // A dimension that is no number counts as missing.
    if (!parsed)
        stored = minimum;
    // With limits of 150 and 600, a stored 900 becomes 600.
    resizeDimension(std::min(std::max(stored, minimum), maximum));
    const QVariant opened = settings.value(kOpenedKey, opened_);
    opened_ = opened.canConvert<bool>() ? opened.toBool() : opened_;
    // Set directly, without animation or signal, so the caller has to lay out the sides
    // afterwards, as DockMaster::setDockWidget does.
    extension_ = opened_ ? dimension() : 0;
}
