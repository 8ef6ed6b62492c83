/*
 * Keeps the tips' texts, whether each may be shown, and which notices are open, all by identifier.
 * Tips are registered first, then restoreSettings() fills show_ for the registered ones, and the
 * destructor writes show_ back. A tip registered after that has no entry in show_: it is shown,
 * but its setting can be neither changed nor saved until restoreSettings() runs again.
 */
#include "TipManager.h"

#include "Notification.h"
#include "NotificationManager.h"
#include "SharedSettings.h"
#include "Tip.h"

namespace {

// Saved choices are found under this group name and the tip identifiers; changing either loses
// them.
const char kGroup[] = "TipManager";
constexpr int kFadeMs = 2000;

} // namespace

TipManager::TipManager(NotificationManager* notifications)
    : QObject(notifications)
    , notifications_(notifications)
{
    setObjectName(QStringLiteral("TipManager"));
}

TipManager::~TipManager()
{
    SharedSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    for (auto it = show_.cbegin(); it != show_.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.endGroup();
}

void TipManager::registerTip(const QString& identifier, const QString& text)
{
    texts_.insert(identifier, text);
}

void TipManager::restoreSettings()
{
    SharedSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    // A tip without a saved value counts as wanted.
    for (auto it = texts_.cbegin(); it != texts_.cend(); ++it)
        show_.insert(it.key(), settings.value(it.key(), true).toBool());
    settings.endGroup();
}

bool TipManager::shouldShowTip(const QString& identifier) const
{
    return show_.value(identifier, true);
}

// The notice has no auto-close, so it stays until it is closed or hideTip() starts the fade. An
// unregistered identifier gives an empty text.
void TipManager::showTip(const QString& identifier)
{
    if (!shouldShowTip(identifier) || !notifications_)
        return;
    auto* notification = new Notification(notifications_->notificationParent());
    auto* tip = new Tip(notification);
    tip->setTip(identifier, texts_.value(identifier));
    connect(tip, &Tip::dontShowAgainChanged, this, &TipManager::onDontShowAgainChanged);
    connect(tip, &Tip::close, notification, &Notification::close);
    notification->setWidget(tip);
    connect(notification, &Notification::closed, this, &TipManager::onClosed);
    open_.insert(identifier, notification);
    notifications_->show(notification);
    // Notifications switched off: the manager dropped it unseen.
    if (!notifications_->shownNotifications().contains(notification))
        open_.remove(identifier);
}

// The tip fades out over kFadeMs instead of vanishing; with the cursor over it, the countdown
// waits until the cursor leaves.
void TipManager::hideTip(const QString& identifier)
{
    Notification* notification = open_.value(identifier);
    if (notification && !notification->autoClose())
        notification->setAutoClose(true, kFadeMs);
}

void TipManager::setShowTip(const QString& identifier, bool show)
{
    // Looks up without inserting, so unknown identifiers never reach the settings.
    auto it = show_.find(identifier);
    if (it != show_.end())
        *it = show;
}

void TipManager::setShowAllTips(bool show)
{
    for (auto it = texts_.cbegin(); it != texts_.cend(); ++it)
        setShowTip(it.key(), show);
}

// The box says "don't show", the map stores "show", hence the negation; unticking the box allows
// the tip again.
void TipManager::onDontShowAgainChanged(bool dontShowAgain)
{
    if (auto* tip = qobject_cast<Tip*>(sender()))
        setShowTip(tip->identifier(), !dontShowAgain);
}

void TipManager::onClosed()
{
    auto* notification = qobject_cast<Notification*>(sender());
    if (!notification)
        return;
    auto* tip = qobject_cast<Tip*>(notification->widget());
    // Only the entry of this notification goes: a newer tip of the same
    // identifier stays open.
    if (tip && open_.value(tip->identifier()) == notification)
        open_.remove(tip->identifier());
}
