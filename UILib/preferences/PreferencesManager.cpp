/*
 * Keeps a factory per page name and, on showPreferences(), sorts them, builds a dialog from them,
 * runs it modally and deletes it. The name of the last page shown outlives the dialog, in
 * previousPane_ and in the shared settings, and picks the page of the next opening when the caller
 * names none.
 */
#include "PreferencesManager.h"

#include "Analytics.h"
#include "Preferences.h"
#include "PreferencesPane.h"
#include "PreferencesPaneFactory.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"

#include <algorithm>
#include <vector>

namespace {

const QString kPreviousPaneKey = QStringLiteral("PreferencesManager/previousPane");

} // namespace

PreferencesManager::PreferencesManager(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("PreferencesManager"));
    previousPane_ = SharedSettings().value(kPreviousPaneKey).toString();
}

PreferencesManager::~PreferencesManager()
{
    // Deleting the factories here also takes them off this object's child list, so QObject's
    // destructor does not delete them again.
    qDeleteAll(factories_);
}

Preferences* PreferencesManager::dialog() const
{
    return dialog_.data();
}

void PreferencesManager::registerPane(const QString& name, const QString& label, int order,
                                      std::function<PreferencesPane*()> creator)
{
    // take() yields null for a new name, and deleting null does nothing.
    delete factories_.take(name);
    factories_.insert(name, new PreferencesPaneFactory(name, label, order, std::move(creator), this));
}

void PreferencesManager::showPreferences(const QString& name)
{
    // exec() below keeps processing events, so a second request can arrive while the dialog is
    // open; it is ignored.
    if (dialog_)
        return;
    auto* dialog = new Preferences(parentWidget_, windowFlags_);
    dialog_ = dialog;
    std::vector<PreferencesPaneFactory*> ordered(factories_.cbegin(), factories_.cend());
    // Stable, so that the order never depends on the hash.
    std::stable_sort(ordered.begin(), ordered.end(), [](PreferencesPaneFactory* a, PreferencesPaneFactory* b) {
        // Lower order first, then the name: "b" at 10, "c" at 20 and "A" at 10 come out as A, b,
        // c.
        if (a->order() != b->order())
            return a->order() < b->order();
        return a->name().compare(b->name(), Qt::CaseInsensitive) < 0;
    });
    for (PreferencesPaneFactory* factory : ordered) {
        PreferencesPane* pane = factory->create();
        if (!pane)
            continue;
        dialog->addPane(factory->name(), factory->title(), pane);
        connect(pane, &PreferencesPane::accept, dialog, &QDialog::accept);
    }
    if (!name.isEmpty())
        dialog->setCurrentPane(name);
    else if (!previousPane_.isEmpty() && dialog->hasPane(previousPane_))
        dialog->setCurrentPane(previousPane_);
    // Must follow the choice of the first page, or that switch could itself be refused by a page
    // nobody has seen.
    dialog->enableValidation();
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEvent(QStringLiteral("Preferences"), QStringLiteral("Opened"));
    emit aboutToShow(dialog);
    dialog->exec();

    previousPane_ = dialog->currentPane();
    SharedSettings().setValue(kPreviousPaneKey, previousPane_);
    // Key edits are kept now, not only when the window closes: a crash later
    // in the run must not lose them.
    ShortcutManager::save();
    // The answer is taken before the dialog goes, but the signal waits until it is deleted, so
    // receivers find dialog() null.
    const bool restart = restartQuery_ && restartQuery_();
    delete dialog;
    if (restart)
        emit restartRequested();
}
