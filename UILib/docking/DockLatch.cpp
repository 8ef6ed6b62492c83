/*
 * Builds the strip beside a side's dock and turns clicks and a resting pointer into signals for
 * the master. The latch button's toggles pass straight through. The corner buttons share one timer
 * and one pending corner: hovering arms them and leaving disarms them, while a timeout or a click
 * emits cornerTriggered and then holds the corner briefly, so that further moves over the button
 * don't arm it again at once. The object name, built from the master's identifier, is also the
 * settings group.
 */
#include "DockLatch.h"

#include "DockMaster.h"
#include "SharedSettings.h"

#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kHoverMs = 500;
constexpr int kRearmMs = 250;
const QString kCheckedKey = QStringLiteral("checked");

// The corner icon's images lose 4 px on either side.
QPixmap cropped(const QString& name)
{
    QPixmap pixmap(name);
    // A null pixmap, from an image that did not load, has nothing to crop. One 24 px wide comes
    // out 16 px wide.
    return pixmap.isNull() ? pixmap : pixmap.copy(pixmap.rect().adjusted(4, 0, -4, 0));
}

QIcon cornerIcon()
{
    QIcon icon;
    icon.addPixmap(cropped(QStringLiteral("res:manage_preset.png")), QIcon::Normal, QIcon::Off);
    icon.addPixmap(cropped(QStringLiteral("res:manage_preset_disabled.png")), QIcon::Disabled, QIcon::Off);
    icon.addPixmap(cropped(QStringLiteral("res:manage_preset_active.png")), QIcon::Active, QIcon::Off);
    return icon;
}

// The arrows point where the dock goes: out of the edge while unlatched,
// back while latched.
QIcon sideIcon(DockSide side)
{
    QString closed, open;
    switch (side) {
    case DockSide::DockTop: closed = QStringLiteral("D"); open = QStringLiteral("U"); break;
    case DockSide::DockRight: closed = QStringLiteral("L"); open = QStringLiteral("R"); break;
    case DockSide::DockBottom: closed = QStringLiteral("U"); open = QStringLiteral("D"); break;
    case DockSide::DockLeft: closed = QStringLiteral("R"); open = QStringLiteral("L"); break;
    }
    QIcon icon;
    const auto add = [&icon](const QString& arrow, QIcon::State state) {
        icon.addFile(QStringLiteral("res:%1-Arrow-Side-Passive.png").arg(arrow), QSize(), QIcon::Normal, state);
        icon.addFile(QStringLiteral("res:%1-Arrow-Side-Hover.png").arg(arrow), QSize(), QIcon::Active, state);
    };
    add(closed, QIcon::Off);
    add(open, QIcon::On);
    return icon;
}

QString masterIdentifier(QWidget* parent)
{
    auto* master = qobject_cast<DockMaster*>(parent);
    return master ? master->identifier() : QString();
}

} // namespace

DockLatch::DockLatch(DockSide side, QWidget* parent) : QWidget(parent), side_(side), hoverTimer_(new QTimer(this))
{
    hoverTimer_->setSingleShot(true);
    hoverTimer_->setInterval(kHoverMs);
    connect(hoverTimer_, &QTimer::timeout, this, &DockLatch::onHoverTimeout);
    setObjectName(QStringLiteral("DockLatch-%1%2").arg(masterIdentifier(parent), dockSideName(side)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const bool vertical = isVerticalSide(side);
    if (vertical) {
        topButton_ = makeCornerButton("topButton", side == DockSide::DockLeft ? DockTopLeft : DockTopRight);
        layout->addWidget(topButton_);
    }
    latchButton_ = new QToolButton(this);
    latchButton_->setObjectName(QStringLiteral("latchButton"));
    latchButton_->setCheckable(true);
    latchButton_->setProperty("DockLatch", true);
    latchButton_->setProperty("DockLatchSide", dockSideName(side));
    latchButton_->setIcon(sideIcon(side));
    latchButton_->setIconSize(QSize(11, 11));
    latchButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(latchButton_, &QToolButton::toggled, this, &DockLatch::toggled);
    layout->addWidget(latchButton_);
    if (vertical) {
        bottomButton_ = makeCornerButton("bottomButton", side == DockSide::DockLeft ? DockBottomLeft : DockBottomRight);
        layout->addWidget(bottomButton_);
        layout->addSpacing(16);
        // The indexes follow the order of insertion: top corner, latch, bottom corner. The fixed
        // spacing after them takes no stretch, so of a height of 516 the three get about 200, 100
        // and 200.
        layout->setStretch(0, 2);
        layout->setStretch(1, 1);
        layout->setStretch(2, 2);
    }
}

QToolButton* DockLatch::makeCornerButton(const char* name, DockCorner corner)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setProperty("DockLatch", true);
    // Read back in eventFilter and onTopBottomClick, which serve both corners and learn from it
    // which one was meant.
    button->setProperty("corner", int(corner));
    button->setIcon(cornerIcon());
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Has Qt send the hover events that eventFilter waits for.
    button->setAttribute(Qt::WA_Hover);
    connect(button, &QToolButton::clicked, this, &DockLatch::onTopBottomClick);
    button->installEventFilter(this);
    return button;
}

void DockLatch::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    latchButton_->setProperty("Active", active);
    // A style sheet does not look at a changed dynamic property by itself; unpolish and polish
    // make it match its rules again.
    style()->unpolish(this);
    style()->polish(this);
    latchButton_->style()->unpolish(latchButton_);
    latchButton_->style()->polish(latchButton_);
}

bool DockLatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == topButton_ || watched == bottomButton_) {
        if (event->type() == QEvent::HoverLeave) {
            hoverTimer_->stop();
            pendingCorner_ = DockNone;
        } else if (event->type() == QEvent::HoverMove && pendingCorner_ == DockNone) {
            // Read when a corner is about to be armed, so a change of the setting works at once.
            // Once armed, further moves skip this and do not restart the timer: the delay runs
            // from the first move.
            SharedSettings settings;
            settings.beginGroup(QLatin1String(SettingsKey::FilterDialog));
            if (settings.value(QLatin1String(SettingsKey::HoverCornersToNavigateEnabled), true).toBool()) {
                pendingCorner_ = DockCorner(watched->property("corner").toInt());
                hoverTimer_->start();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DockLatch::disarmLater()
{
    // With this as context the call is dropped if the latch is destroyed first. A corner armed at
    // 0 ms fires at 500 and can be armed again by a move from 750 on, unless leaving the button
    // clears it earlier.
    QTimer::singleShot(kRearmMs, this, [this] { pendingCorner_ = DockNone; });
}

void DockLatch::onHoverTimeout()
{
    if (pendingCorner_ == DockNone)
        return;
    emit cornerTriggered(pendingCorner_, true);
    disarmLater();
}

void DockLatch::onTopBottomClick()
{
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!button)
        return;
    // A click within the hover delay would otherwise be followed by a second trigger from the
    // timer.
    hoverTimer_->stop();
    pendingCorner_ = DockCorner(button->property("corner").toInt());
    emit cornerTriggered(pendingCorner_, false);
    disarmLater();
}

void DockLatch::saveState()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(kCheckedKey, latchButton_->isChecked());
}

void DockLatch::restoreState()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    // A new button is unchecked, so the default of true emits toggled, on which the master opens
    // the dock; an unchanged state emits nothing.
    latchButton_->setChecked(settings.value(kCheckedKey, true).toBool());
}
