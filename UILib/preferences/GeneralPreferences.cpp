/*
 * Builds a page of options that showEvent loads from the settings and hideEvent writes back. Most
 * check boxes come from one table, boxes_, which ties each widget to its key, default and change
 * callback; loading, saving and the reset to defaults all walk that table. The pins policy and the
 * history limit are not saved here but passed on as soon as the user edits them. The user folder
 * is also applied at once, by applyUserFolderChange, which may copy the old content on a worker
 * thread and stores the new location last. What the surrounding program offers comes in through
 * launch_, whose optional callbacks are tested before use.
 */
#include "GeneralPreferences.h"

#include "AppEnvironment.h"
#include "PlatformHelpers.h"

#include "ClickableWidget.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "NativeSettings.h"
#include "PreferencesPaneLayout.h"
#include "PicklistWidget.h"
#include "ProductFolders.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "UserFolderCopy.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>

#include <atomic>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>
#include <QVariant>
#include <QVBoxLayout>

namespace {

const QString kGroup = QStringLiteral("FilterDialog");
const QString kGrainGroup = QStringLiteral("Lumivane");
const QString kRotatePins = QStringLiteral("rotateShowPinsPolicy");

// Written when it differs from what is stored (read with the same default).
bool writeIfChanged(ChangeOnlySettings& settings, const QString& key, bool value, bool defaultValue)
{
    // The default must be the one used for loading. A key that was never stored counts as holding
    // it, so an untouched box writes nothing and reports no change.
    if (settings.value(key, defaultValue).toBool() == value)
        return false;
    settings.setValue(key, value);
    return true;
}

} // namespace

// Makes the widgets and connections but, apart from the pins policy, loads no values; showEvent
// does that. Rows appear on the page in the order in which they are added here.
GeneralPreferences::GeneralPreferences(const Launch& launch, QWidget* parent) : PreferencesPane(parent), launch_(launch)
{
    setObjectName(QStringLiteral("GeneralPreferences"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);

    layout->addWidget(PreferencesPaneLayout::sectionLabel(tr("User Folder"), this));
    QHBoxLayout* location = PreferencesPaneLayout::row(layout, 6);
    location->addWidget(new QLabel(tr("Location"), this));
    userFolderEdit_ = new QLineEdit(this);
    userFolderEdit_->setObjectName(QStringLiteral("userFolderEdit"));
    userFolderEdit_->setReadOnly(true);
    location->addWidget(userFolderEdit_, 10);
    QHBoxLayout* folderButtons = PreferencesPaneLayout::row(layout, 6);
    folderButtons->addStretch(1);
    // QT_TR_NOOP only marks the texts for the translation tools; tr translates them in the loop
    // below.
    const struct
    {
        const char* name;
        const char* text;
        const char* tip;
        void (GeneralPreferences::*slot)();
    } buttons[] = {
        {"learnMoreButton", QT_TR_NOOP("Learn More"),
         QT_TR_NOOP("Learn more about syncing your user content across multiple computers"), &GeneralPreferences::OnLearnMore},
        {"defaultButton", QT_TR_NOOP("Default"), QT_TR_NOOP("Use the local user folder to store user content"),
         &GeneralPreferences::OnResetUserFolder},
        {"changeButton", QT_TR_NOOP("Change..."),
         QT_TR_NOOP("Change the user folder to a shared location to sync user content across multiple computers"),
         &GeneralPreferences::OnChangeUserFolder},
    };
    for (const auto& b : buttons) {
        auto* button = new LvPushButton(tr(b.text), this);
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(tr(b.tip));
        // An auto-default button in a dialog can be pressed by Return, so that is turned off.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.slot);
        folderButtons->addWidget(button);
    }
    layout->addSpacing(16);

    layout->addWidget(PreferencesPaneLayout::sectionLabel(tr("Miscellaneous"), this));
    QHBoxLayout* language = PreferencesPaneLayout::row(layout, 4);
    language->addWidget(new QLabel(tr("Language"), this));
    languagePicklist_ = new PicklistWidget(this);
    languagePicklist_->setObjectName(QStringLiteral("languagePicklist"));
    languagePicklist_->setToolTip(
        tr("Select the default language according to your system locale, or select a specific translation"));
    languagePicklist_->addItem(tr("Default"), QString());
    languagePicklist_->addItem(QStringLiteral("English"), QStringLiteral("en_US"));
    // Each name is written in its own language, so users find theirs whatever the current one is.
    // Some locales give it in lower case, hence the capital: "français" becomes "Français". The
    // test for an empty name protects the access to its first character.
    for (const char* code : {"de_DE", "fr_FR", "ja_JP"}) {
        QString name = QLocale(QLatin1String(code)).nativeLanguageName();
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        languagePicklist_->addItem(name, QLatin1String(code));
    }
    language->addWidget(languagePicklist_);
    language->addStretch(1);
    // This only tells the user about the restart; the choice itself is stored in hideEvent.
    connect(languagePicklist_, &PicklistWidget::currentIndexEdited, this, &GeneralPreferences::onRestartRequired);

    outputOnNewLayer_ = addBox(layout, QStringLiteral("outputOnNewLayerCheckBox"), tr("Output in New Layer"),
                               tr("Render the effect in a new layer when using Vudivoder"));
    // Disabled and not hidden when unavailable. onFactoryDefaults leaves a disabled box alone as
    // well.
    outputOnNewLayer_->setEnabled(launch_.outputOnNewLayerAvailable);
    autoApplyPrevious_ = addBox(layout, QStringLiteral("autoApplyPrevious"), tr("Automatically apply previous settings"),
                                tr("When using Vudivoder, automatically apply the settings used previously"));
    autoApplyPrevious_->setEnabled(launch_.launchMode == 3);

    // Without a named parent application the picklist is not made, which is why later uses test
    // launchModePicklist_ first.
    if (!launch_.parentApplicationName.isEmpty()) {
        QHBoxLayout* mode = PreferencesPaneLayout::row(layout, 4);
        mode->addWidget(new QLabel(tr("Start in"), this));
        launchModePicklist_ = new PicklistWidget(this);
        launchModePicklist_->setObjectName(QStringLiteral("launchModePicklist"));
        launchModePicklist_->setToolTip(
            tr("In External Editor mode, Lumivane will return the edited image to the host program. In Standalone "
               "mode, Lumivane will manage images independently."));
        // The data says whether the item means standalone, and hideEvent reads it. showEvent and
        // onFactoryDefaults rely on the order instead: 0 is the external editor, 1 is standalone.
        // Keep both in step when items change.
        launchModePicklist_->addItem(tr("External Editor"), false);
        launchModePicklist_->addItem(tr("Standalone"), true);
        mode->addWidget(launchModePicklist_);
        auto* from = new QLabel(tr("mode when launching from %1").arg(launch_.parentApplicationName), this);
        // The name comes from the launch data; as plain text, markup characters in it are shown
        // literally.
        from->setTextFormat(Qt::PlainText);
        mode->addWidget(from);
        mode->addStretch(1);
    }

    // Kept out of boxes_, so neither the common save loop nor the reset touches it.
    analytics_ = addBox(layout, QStringLiteral("appAnalyticsEnabledCheckBox"),
                        tr("Participate in the Product Improvement Program"),
                        tr("Send anonymous usage statistics to help us improve this product"));
    // clicked and not toggled, so that loading the value in showEvent does not announce a restart.
    connect(analytics_, &QCheckBox::clicked, this, &GeneralPreferences::onRestartRequired);
    // Adds a check box to the table. With inverted set, the box shows the opposite of the stored
    // value, so a default of false gives a box that is checked by default; boxDefault keeps that
    // visible state for the reset. An empty callback means the value is saved without telling
    // anyone.
    const auto add = [&](const char* name, const QString& text, const QString& tip, const QString& key,
                         bool defaultValue, bool inverted, std::function<void(bool)> changed) {
        QCheckBox* box = addBox(layout, QLatin1String(name), text, tip);
        boxes_.push_back({box, key, defaultValue, inverted, inverted ? !defaultValue : defaultValue, std::move(changed)});
    };
    add("tooltipsEnabledCheckBox", tr("Show hover help"), tr("Display help when the mouse hovers over a control"),
        QStringLiteral("TooltipsEnabled"), true, false, [this](bool) { emit showToolTipsChanged(); });
    add("wholePreviewHoverEnabledCheckBox", tr("Show setting on preview"),
        tr("Display setting on main preview when mouse cursor is hovering over setting"),
        QStringLiteral("hoverWholePreviewEnabled"), true, false, [this](bool) { emit hoverPreviewChanged(); });
    add("hoverSliderToAdjustEnabled", tr("Hover sliders to adjust with scroll wheel"),
        tr("Momentarily hover over a slider to adjust it with the scroll wheel"),
        QLatin1String(SettingsKey::HoverSliderToAdjustEnabled), SettingsKey::HoverSliderToAdjustDefault, false,
        [this](bool on) { emit hoverSliderToAdjustChanged(on); });
    add("scrollToZoomEnabled", tr("Scroll wheel zooms"), tr("Use the scroll wheel to zoom in and out of an image"),
        QStringLiteral("scrollToZoom"), true, false, [this](bool on) { emit scrollToZoomChanged(on); });
    add("hoverCornersToNavigateEnabled", tr("Hover corners to navigate panels"),
        tr("Momentarily hover over corners to bring up panel and workspace navigation"),
        QStringLiteral("hoverCornersToNavigateEnabled"), true, false,
        [this](bool on) { emit hoverCornersToNavigateChanged(on); });
    add("scrollForBrushSizingEnabledCheckBox", tr("Scroll wheel adjusts brush size"),
        tr("When brushing, the scroll wheel adjusts the size of the brush"),
        QStringLiteral("scrollForBrushSizingEnabled"), true, false,
        [this](bool on) { emit scrollForBrushSizingChanged(on); });
    add("grainDisabledCheckBox", tr("Disable Grain"), tr("Turn on or off grain emulation"),
        kGrainGroup + QStringLiteral("/Disable Grain"), false, false, [this](bool) { emit disableGrainChanged(); });
    // It has no callback, so hideEvent writes it each time, changed or not.
    add("cancelWarningEnabledCheckBox", tr("Warn if exiting with unsaved changes"),
        tr("This option prevents you from losing your unsaved changes if you accidentally close the program"),
        QStringLiteral("UsnavedWarningEnabled"), true, false, {});
    add("quickSidecarFlushEnabledCheckBox", tr("Optimize for sharing adjustments"),
        tr("Write adjustment parameters to disk immediately so other users will see them quickly"),
        QStringLiteral("ForceQuickSidecarFlush"), false, false, [this](bool) { emit sidecarFlushChanged(); });
    // The text speaks of launching while the key disables it, so the two are inverted: a stored
    // false shows a checked box.
    add("ingestDisabledCheckBox", tr("When a camera card is inserted, launch Copy Photos From Card dialog"), QString(),
        QStringLiteral("DisableIngest"), false, true, {});
    add("stripVirtualCopiesEnabledCheckbox", tr("Strip virtual copies on copy"),
        tr("Remove virtual copies from the new image when copying or duplicating an image file"),
        QStringLiteral("StripVirtualCopiesEnabled"), false, false, [this](bool) { emit stripVirtualCopiesChanged(); });

    QHBoxLayout* history = PreferencesPaneLayout::row(layout, 4);
    history->addWidget(new QLabel(tr("History:"), this));
    history->addWidget(new QLabel(tr("remember"), this));
    maxLinesPicklist_ = new PicklistWidget(this);
    maxLinesPicklist_->setObjectName(QStringLiteral("maxLinesPicklist"));
    // The rest of the code tests for index 1, "limited to", and not for the item data, so the
    // order of these two items matters.
    maxLinesPicklist_->addItem(tr("unlimited"), true);
    maxLinesPicklist_->addItem(tr("limited to"), false);
    maxLinesSpinBox_ = new QSpinBox(this);
    maxLinesSpinBox_->setObjectName(QStringLiteral("maxLinesSpinBox"));
    // The same upper limit as the clamp in showEvent. The 100 below is what the user is first
    // offered when no limit is stored.
    maxLinesSpinBox_->setRange(1, 1000);
    maxLinesSpinBox_->setValue(100);
    maxLinesSpinBox_->hide();
    history->addWidget(maxLinesPicklist_);
    history->addWidget(maxLinesSpinBox_);
    history->addWidget(new QLabel(tr("steps"), this));
    history->addStretch(1);
    // showEvent blocks this signal while loading and sets the visibility itself.
    connect(maxLinesPicklist_, &PicklistWidget::currentIndexChanged, this,
            [this](int index) { maxLinesSpinBox_->setVisible(index == 1); });
    connect(maxLinesPicklist_, &PicklistWidget::currentIndexEdited, this, &GeneralPreferences::emitHistory);
    // Reported once the entry is finished, not for each digit typed.
    connect(maxLinesSpinBox_, &QSpinBox::editingFinished, this, &GeneralPreferences::emitHistory);
    buildPinsRow(layout);
    buildNetworkStorageRow(layout);

    pluginEditDelayHolder_ = new QWidget(this);
    auto* delay = new QHBoxLayout(pluginEditDelayHolder_);
    delay->setSpacing(4);
    delay->setContentsMargins(20, 0, 0, 0);
    delay->addWidget(new QLabel(tr("Plugin Edit Delay:"), pluginEditDelayHolder_));
    pluginEditDelaySecs_ = new QSpinBox(pluginEditDelayHolder_);
    pluginEditDelaySecs_->setObjectName(QStringLiteral("pluginEditDelaySecs"));
    // Whole seconds here, milliseconds in the settings.
    pluginEditDelaySecs_->setRange(0, 60);
    delay->addWidget(pluginEditDelaySecs_);
    delay->addWidget(new QLabel(tr("seconds"), pluginEditDelayHolder_));
    delay->addStretch(1);
    layout->addWidget(pluginEditDelayHolder_);
    // Opened from the network-storage row.
    pluginEditDelayHolder_->hide();

    QHBoxLayout* reset = PreferencesPaneLayout::row(layout, 0);
    reset->setContentsMargins(0, 12, 0, 0);
    auto* defaults = new LvPushButton(tr("Reset to Defaults"), this);
    defaults->setObjectName(QStringLiteral("factoryDefaultsButton"));
    defaults->setAutoDefault(false);
    connect(defaults, &QPushButton::clicked, this, &GeneralPreferences::onFactoryDefaults);
    reset->addWidget(defaults);
    reset->addStretch(1);
    layout->addSpacing(26);

    // Presets of an earlier version, brought in again on request.
    layout->addWidget(PreferencesPaneLayout::sectionLabel(tr("Import"), this));
    QHBoxLayout* importRow = PreferencesPaneLayout::row(layout, 6);
    auto* importButton = new LvPushButton(tr("Import"), this);
    importButton->setObjectName(QStringLiteral("importButton"));
    importButton->setToolTip(tr("Import user presets from the previous version"));
    importButton->setAutoDefault(false);
    connect(importButton, &QPushButton::clicked, this, &GeneralPreferences::doUpdate);
    importRow->addWidget(importButton);
    auto* importStatus = new QLabel(this);
    importStatus->setObjectName(QStringLiteral("importStatusLabel"));
    importStatus->setText(tr("Import user presets from the previous version"));
    importRow->addWidget(importStatus, 1);
    layout->addStretch(1);
}

// Unlike the options in boxes_, this one is read and written directly through the two functions in
// launch_; hideEvent saves nothing for it.
void GeneralPreferences::buildPinsRow(QVBoxLayout* layout)
{
    pinsHolder_ = new QWidget(this);
    auto* pins = new QHBoxLayout(pinsHolder_);
    pins->setSpacing(4);
    pins->setContentsMargins(0, 0, 0, 0);
    pins->addWidget(new QLabel(tr("Show Brush Pins:"), pinsHolder_));
    showPinsPolicyPicklist_ = new PicklistWidget(pinsHolder_);
    showPinsPolicyPicklist_->setObjectName(QStringLiteral("showPinsPolicyPicklist"));
    showPinsPolicyPicklist_->addItem(tr("Auto"), 0);
    showPinsPolicyPicklist_->addItem(tr("Always"), 1);
    showPinsPolicyPicklist_->addItem(tr("Active"), 2);
    showPinsPolicyPicklist_->addItem(tr("Never"), 3);
    pins->addWidget(showPinsPolicyPicklist_);
    pins->addStretch(1);
    layout->addWidget(pinsHolder_);
    // The brush keeps the policy; without a brush there is nothing to set.
    if (!launch_.pinsPolicy || !launch_.setPinsPolicy) {
        pinsHolder_->hide();
        return;
    }
    // Shown before the connection is made, so the current value is not sent back as an edit.
    showShowPinsPolicy(launch_.pinsPolicy());
    connect(showPinsPolicyPicklist_, &PicklistWidget::currentIndexEdited, this, [this] {
        launch_.setPinsPolicy(showPinsPolicyPicklist_->currentData().toInt());
    });
    updatePinsToolTip();
    // The shortcut can be reassigned while the page exists, so the tip is rebuilt whenever the
    // action changes. Without a manager or without this command there is no action to follow, and
    // the tip names no key.
    ShortcutManager* shortcuts = ShortcutManager::instance();
    if (shortcuts && shortcuts->identifiers().contains(kRotatePins))
        connect(shortcuts->actionForIdentifier(kRotatePins), &QAction::changed, this,
                &GeneralPreferences::updatePinsToolTip);
}

// Builds the tip anew on each call, so an earlier key cannot linger in it. With P assigned it ends
// in " (P)"; with no key nothing is appended.
void GeneralPreferences::updatePinsToolTip()
{
    QString tip = tr("Specify when to show brush pins");
    ShortcutManager* shortcuts = ShortcutManager::instance();
    if (shortcuts && shortcuts->identifiers().contains(kRotatePins)) {
        const QKeySequence key = shortcuts->actionForIdentifier(kRotatePins)->shortcut();
        if (!key.isEmpty())
            tip += QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText));
    }
    showPinsPolicyPicklist_->setToolTip(tip);
}

// Finds the item by its data and not by position. A policy that has no item leaves the selection
// as it was.
void GeneralPreferences::showShowPinsPolicy(int policy)
{
    const int index = showPinsPolicyPicklist_->findData(policy);
    if (index >= 0)
        showPinsPolicyPicklist_->setCurrentIndex(index);
}

void GeneralPreferences::buildNetworkStorageRow(QVBoxLayout* layout)
{
    auto* row = new ClickableWidget(this);
    row->setObjectName(QStringLiteral("networkStorageRow"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setSpacing(0);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    revealButton_ = new QToolButton(row);
    revealButton_->setObjectName(QStringLiteral("revealButton"));
    revealButton_->setFixedSize(22, 22);
    revealButton_->setCheckable(true);
    revealButton_->setAutoRaise(true);
    revealButton_->setIconSize(QSize(18, 18));
    QIcon arrow;
    // The Off images belong to the closed row and the On images to the open one; Active is the
    // look under the mouse.
    arrow.addFile(QStringLiteral("res:R-Arrow-Side-Passive.png"), QSize(), QIcon::Normal, QIcon::Off);
    arrow.addFile(QStringLiteral("res:D-Arrow-Side-Passive.png"), QSize(), QIcon::Normal, QIcon::On);
    arrow.addFile(QStringLiteral("res:R-Arrow-Side-Hover.png"), QSize(), QIcon::Active, QIcon::Off);
    arrow.addFile(QStringLiteral("res:D-Arrow-Side-Hover.png"), QSize(), QIcon::Active, QIcon::On);
    revealButton_->setIcon(arrow);
    revealButton_->setProperty("MenuIndicator", false);
    // The whole row is the button.
    revealButton_->setAttribute(Qt::WA_TransparentForMouseEvents);
    rowLayout->addWidget(revealButton_);
    rowLayout->addWidget(new QLabel(tr("Settings for Network Attached Storage (NAS)"), row));
    rowLayout->addStretch(1);
    layout->addWidget(row);
    // The constructor creates pluginEditDelayHolder_ only after this method returns. The handler
    // may still use it, because no click can arrive before the constructor is done.
    connect(row, &ClickableWidget::clicked, this, [this] {
        revealButton_->toggle();
        pluginEditDelayHolder_->setVisible(revealButton_->isChecked());
    });
    // Only an external editor's run has a host's network storage to wait for.
    row->setVisible(launch_.launchMode == 2);
}

// The object name matters beyond styling: checkBox finds the box by it.
QCheckBox* GeneralPreferences::addBox(QLayout* layout, const QString& objectName, const QString& text,
                                      const QString& toolTip)
{
    auto* box = new QCheckBox(text, this);
    box->setObjectName(objectName);
    box->setToolTip(toolTip);
    layout->addWidget(box);
    return box;
}

// Searches the page's children at every depth and returns null when no check box has the name.
QCheckBox* GeneralPreferences::checkBox(const QString& objectName) const
{
    return findChild<QCheckBox*>(objectName);
}

// 0 stands for unlimited. With "limited to" and 250 in the spin box this emits 250; with
// "unlimited" it emits 0, whatever the hidden spin box holds.
void GeneralPreferences::emitHistory()
{
    emit historyMaxLinesChanged(maxLinesPicklist_->currentIndex() == 1 ? maxLinesSpinBox_->value() : 0);
}

// Loads what hideEvent later writes back. An option saved there but not loaded here would
// overwrite its stored value with whatever the widget happened to hold.
void GeneralPreferences::showEvent(QShowEvent* event)
{
    // The language is kept in the platform settings, unlike the options read from the shared ones
    // below.
    QSettings platform;
    const int language = languagePicklist_->findData(platform.value(kGroup + QStringLiteral("/Locale")).toString());
    if (language >= 0)
        languagePicklist_->setCurrentIndex(language);
    SharedSettings shared;
    shared.beginGroup(kGroup);
    analytics_->setChecked(shared.value(QStringLiteral("AnalyticsEnabled"), false).toBool());
    for (const Box& b : boxes_) {
        const bool stored = shared.value(b.key, b.defaultValue).toBool();
        b.box->setChecked(b.inverted ? !stored : stored);
    }
    // Clamps a stored count to what the widgets can show: -5 becomes 0, which is unlimited, and
    // 5000 becomes 1000.
    const int lines = qBound(0, shared.value(QStringLiteral("HistoryMaxLines"), 0).toInt(), 1000);
    // Keeps the picklist silent until the end of this method, so that loading is not taken for a
    // change. The spin box is therefore shown or hidden by hand below.
    const QSignalBlocker quiet(maxLinesPicklist_);
    maxLinesPicklist_->setCurrentIndex(lines > 0 ? 1 : 0);
    maxLinesSpinBox_->setVisible(lines > 0);
    if (lines > 0)
        maxLinesSpinBox_->setValue(lines);
    // Integer division: a stored 2500 is shown as 2.
    pluginEditDelaySecs_->setValue(shared.value(QStringLiteral("ImportLatencyMs"), 0).toInt() / 1000);
    // Stored as a number and not as a bool: above 0 means on, and a missing key counts as 1.
    outputOnNewLayer_->setChecked(shared.value(QStringLiteral("Output On New Layer"), 1).toInt() > 0);
    autoApplyPrevious_->setChecked(shared.value(QStringLiteral("AutoApplyPrevious"), true).toBool());
    if (launchModePicklist_) {
        const QString& name = launch_.parentApplicationName;
        // Each list names the parents that depart from their usual mode. A known launcher that is
        // missing from its list therefore shows index 1, standalone.
        if (launch_.launchedFromKnownLauncher)
            launchModePicklist_->setCurrentIndex(
                shared.value(QStringLiteral("externalEditorOverrides")).toStringList().contains(name) ? 0 : 1);
        else if (shared.value(QStringLiteral("standaloneOverrides")).toStringList().contains(name))
            launchModePicklist_->setCurrentIndex(1);
    }
    userFolderEdit_->setText(userFolder());
    PreferencesPane::showEvent(event);
}

// Writes the widgets back. Options whose change is announced are first compared with the stored
// value, so their signals go out for real changes only; the others are simply written.
void GeneralPreferences::hideEvent(QHideEvent* event)
{
    NativeSettings platform;
    platform.setValue(kGroup + QStringLiteral("/Locale"), languagePicklist_->currentData().toString());
    SharedSettings shared;
    shared.beginGroup(kGroup);
    const bool newLayer = outputOnNewLayer_->isChecked();
    // Compared in the same "above 0" form that showEvent uses, so a stored 2 and a checked box
    // count as equal.
    if (newLayer != (shared.value(QStringLiteral("Output On New Layer"), 1).toInt() > 0)) {
        shared.setValue(QStringLiteral("Output On New Layer"), newLayer ? 1 : 0);
        emit outputOnNewLayerChanged();
    }
    shared.setValue(QStringLiteral("AutoApplyPrevious"), autoApplyPrevious_->isChecked());
    // Consent is recorded only once the user gave it (or had an answer).
    if (shared.contains(QStringLiteral("AnalyticsEnabled")) || analytics_->isChecked())
        shared.setValue(QStringLiteral("AnalyticsEnabled"), analytics_->isChecked());
    if (launchModePicklist_) {
        const QString& name = launch_.parentApplicationName;
        const bool standalone = launchModePicklist_->currentData().toBool();
        // Only the list for this kind of launcher is updated; the other stays as it is stored.
        const QString key = launch_.launchedFromKnownLauncher ? QStringLiteral("externalEditorOverrides")
                                                              : QStringLiteral("standaloneOverrides");
        // A known launcher starts standalone unless listed; any other parent
        // as an external editor unless listed.
        const bool listed = launch_.launchedFromKnownLauncher ? !standalone : standalone;
        QStringList names = shared.value(key).toStringList();
        // A known launcher set to external editor gets its name added, once at most. Set to
        // standalone, listed is false and every copy of the name is removed. For another parent it
        // is the other way round.
        if (listed && !names.contains(name))
            names << name;
        else if (!listed)
            names.removeAll(name);
        shared.setValue(key, names);
    }
    for (const Box& b : boxes_) {
        // Turns the visible state back into the stored sense, the reverse of the step in
        // showEvent.
        const bool value = b.inverted ? !b.box->isChecked() : b.box->isChecked();
        if (!b.changed) {
            shared.setValue(b.key, value);
            continue;
        }
        if (writeIfChanged(shared, b.key, value, b.defaultValue)) {
            // Synced before the callback, so a listener that reads the settings already finds the
            // new value.
            shared.sync();
            b.changed(value);
        }
    }
    // Back to milliseconds: 3 seconds are stored as 3000. As with the boxes above, the value is
    // synced before the signal goes out.
    const int delay = pluginEditDelaySecs_->value() * 1000;
    if (shared.value(QStringLiteral("ImportLatencyMs"), 0).toInt() != delay) {
        shared.setValue(QStringLiteral("ImportLatencyMs"), delay);
        shared.sync();
        emit pluginEditDelaySecsChanged();
    }
    // Flushes the values that were written above without a sync of their own.
    shared.sync();
    PreferencesPane::hideEvent(event);
}

// Sets the widgets and leaves the storing to hideEvent. The history limit is not written there, so
// it is announced by its signal here. The user folder and the pins policy stay as they are.
void GeneralPreferences::onFactoryDefaults()
{
    languagePicklist_->setCurrentIndex(0);
    for (QCheckBox* box : {outputOnNewLayer_, autoApplyPrevious_}) {
        // Both of these are on by default, matching the defaults that showEvent reads with. A
        // disabled box keeps its state.
        if (box->isEnabled() && !box->isChecked())
            box->click();
    }
    // Standalone for a known launcher, external editor for other parents. These are the modes that
    // need no list entry, so hideEvent then takes the name off the list.
    if (launchModePicklist_)
        launchModePicklist_->setCurrentIndex(launch_.launchedFromKnownLauncher ? 1 : 0);
    // Usage statistics stay as the user chose them: a reset must never turn
    // on sharing data with us.
    for (const Box& b : boxes_) {
        // boxDefault is already the visible state, so inverted boxes need no special case. click
        // acts like the user's own click and emits clicked, which setChecked would not.
        if (b.box->isChecked() != b.boxDefault)
            b.box->click();
    }
    // When the history is already unlimited there is nothing to announce.
    if (maxLinesPicklist_->currentIndex() == 1) {
        maxLinesPicklist_->setCurrentIndex(0);
        maxLinesSpinBox_->hide();
        emit historyMaxLinesChanged(0);
    }
    pluginEditDelaySecs_->setValue(0);
    if (launch_.showAllTips)
        launch_.showAllTips();
}

void GeneralPreferences::onRestartRequired()
{
    const QString title = tr("Restart Required");
    const QString text = tr("You must restart for this change to take effect");
    // Outside standalone mode the user is only informed; no restart is offered.
    if (!launch_.standalone) {
        LvMessageBox::information(this, title, text);
        return;
    }
    LvMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, this);
    QPushButton* now = box.addButton(tr("Restart Now"), QMessageBox::YesRole);
    QPushButton* later = box.addButton(tr("Restart Later"), QMessageBox::NoRole);
    now->setMinimumWidth(175);
    later->setMinimumWidth(175);
    // Return postpones the restart, and so does closing the box, because only the other button
    // passes the test below.
    box.setDefaultButton(later);
    box.exec();
    if (box.clickedButton() != now)
        return;
    if (launch_.requestRestart)
        launch_.requestRestart();
    // Sent even when no restart handler was supplied.
    emit accept();
}

// The setting holds the folder above the company folder, so a choice at or below the company
// folder is cut back to its parent. If the company folder is called X, D:/Sync/X and
// D:/Sync/X/Presets both become D:/Sync, in upper or lower case, while D:/Sync/XY is kept whole.
QString GeneralPreferences::userFolderForChoice(const QString& chosen)
{
    QString folder = chosen;
    // The leading slash makes a match begin at a folder boundary. The search runs from the end, so
    // the last matching folder is the one cut. It must stop after a match at 0: a start position
    // of -1 means the end of the string, and the search would begin again.
    const QString company = QLatin1Char('/') + companyFolderNameForVersion(-1);
    // A whole folder name only: "Lumivane Softwares" is not the company folder.
    for (int at = folder.lastIndexOf(company, -1, Qt::CaseInsensitive); at >= 0;
         at = at > 0 ? folder.lastIndexOf(company, at - 1, Qt::CaseInsensitive) : -1) {
        const int end = at + company.size();
        if (end == folder.size() || folder.at(end) == QLatin1Char('/')) {
            folder.truncate(at);
            break;
        }
    }
    // Converted last, because the search above works on forward slashes, the form in which Qt's
    // folder dialog returns paths.
    return QDir::toNativeSeparators(folder);
}

// The edit is filled first, because applyUserFolderChange takes the new location from it. It also
// puts the old text back if the change is dropped.
void GeneralPreferences::OnChangeUserFolder()
{
    const QString title = tr("Browse For User Folder");
    const QString chosen = launch_.chooseFolder
                               ? launch_.chooseFolder(this, title, userFolderEdit_->text())
                               : QFileDialog::getExistingDirectory(this, title, userFolderEdit_->text());
    if (chosen.isEmpty())
        return;
    const QString folder = userFolderForChoice(chosen);
    // Choosing the current folder again, or a folder inside its company folder, ends here without
    // a question.
    if (folder == userFolderEdit_->text())
        return;
    userFolderEdit_->setText(folder);
    applyUserFolderChange();
}

// Goes the same way as a chosen folder, with the same question and copy; only the source of the
// new location differs.
void GeneralPreferences::OnResetUserFolder()
{
    const QString folder = AppEnvironment::instance().defaultUserFolder();
    if (folder == userFolderEdit_->text())
        return;
    userFolderEdit_->setText(folder);
    applyUserFolderChange();
}

// Asks whether to copy the content, copies it if wanted, and stores the new location only at the
// very end, so an early return leaves the old one in force. Returns that drop the change also
// restore the edit's text. The boxes and the copy run nested event loops during which the page may
// be destroyed, so self is tested before members are used again.
void GeneralPreferences::applyUserFolderChange()
{
    const QString oldFolder = userFolder();
    const QString newFolder = userFolderEdit_->text();
    if (oldFolder == newFolder)
        return;
    LvMessageBox question(QMessageBox::Question, tr("Lumivane"),
                          tr("The user folder location has changed. Copy contents to the new location?"));
    QPushButton* cancel = question.addButton(tr("Cancel"), QMessageBox::RejectRole);
    QPushButton* dontCopy = question.addButton(tr("Don't Copy"), QMessageBox::DestructiveRole);
    QPushButton* copy = question.addButton(tr("Copy"), QMessageBox::AcceptRole);
    // Escape drops the whole change; Return, through the default button, copies.
    question.setEscapeButton(cancel);
    question.setDefaultButton(copy);
    QPointer<GeneralPreferences> self(this);
    question.exec();
    if (!self)
        return;
    QAbstractButton* answer = question.clickedButton();
    // Tested against the two answers that go on, so closing the box in another way counts as
    // Cancel.
    if (answer != copy && answer != dontCopy) {
        userFolderEdit_->setText(oldFolder);
        return;
    }
    if (answer == copy) {
        // The content lies two levels below the user folder, under company and product. Only the
        // product folder is copied; what lies beside it stays behind. cleanPath removes the
        // doubled slash that a root such as D:/ would leave.
        const auto productOf = [](const QString& folder) {
            return QDir::cleanPath(folder + QLatin1Char('/') + companyFolderNameForVersion(-1) + QLatin1Char('/')
                                   + productNameForVersion(-1));
        };
        const QString newProduct = productOf(newFolder);
        const UserFolderCopy copier(productOf(oldFolder), newProduct);
        // The copy runs on a worker; its questions come back here.
        const UserFolderCopy::Ask ask = [this](const QString& name, bool favourites) {
            // Starts as Stop, so that no file is replaced without an answer.
            UserFolderCopy::Answer result = UserFolderCopy::Stop;
            // Widgets may be used only on the GUI thread, so the worker sends the question there
            // and blocks until it is answered. The blocking also keeps the captured references
            // valid. Calling this from the GUI thread itself would deadlock.
            QMetaObject::invokeMethod(
                this,
                [&] {
                    LvMessageBox box(QMessageBox::Warning, tr("Lumivane"),
                                     favourites ? tr("The new user folder already contains a Favorites data file. Do "
                                                     "you want to replace it?")
                                                : tr("A file named \"%1\" already exists. Do you want to replace it?")
                                                      .arg(name),
                                     QMessageBox::NoButton, this);
                    QPushButton* stop = box.addButton(tr("Stop"), QMessageBox::RejectRole);
                    QPushButton* skip = box.addButton(tr("Skip"), QMessageBox::DestructiveRole);
                    QPushButton* replace = box.addButton(tr("Replace"), QMessageBox::YesRole);
                    QPushButton* replaceAll = box.addButton(tr("Replace All"), QMessageBox::AcceptRole);
                    box.setEscapeButton(stop);
                    box.setWindowModality(Qt::WindowModal);
                    box.exec();
                    QAbstractButton* clicked = box.clickedButton();
                    // Whatever is not one of the three other buttons ends as Stop, Escape
                    // included.
                    result = clicked == skip         ? UserFolderCopy::Skip
                             : clicked == replace    ? UserFolderCopy::Replace
                             : clicked == replaceAll ? UserFolderCopy::ReplaceAll
                                                     : UserFolderCopy::Stop;
                },
                Qt::BlockingQueuedConnection);
            return result;
        };
        // A range of 0 to 0 shows a busy indicator until the worker reports its first total.
        QProgressDialog progress(tr("Copying the user folder\u2026"), tr("Stop"), 0, 0, this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        // Set on the GUI thread and polled by the worker, hence atomic. Stopping is a request: the
        // worker ends when it next asks.
        std::atomic<bool> stopRequested{false};
        connect(&progress, &QProgressDialog::canceled, &progress, [&] { stopRequested = true; });
        UserFolderCopy::Result result;
        QEventLoop loop;
        // The worker uses locals of this method by reference. That holds only because the method
        // waits for the thread before it goes on, and result is read only after that.
        QThread* worker = QThread::create([&] {
            result = copier.run(ask, [&] { return stopRequested.load(); }, [&](int done, int total) {
                // Queued to the GUI thread and not waited for, so done and total are captured by
                // value: they are gone by the time this runs.
                QMetaObject::invokeMethod(&progress, [&progress, done, total] {
                    progress.setMaximum(total);
                    progress.setValue(done);
                });
            });
        });
        // finished is emitted on the worker, so quit is queued to this thread. It is not lost even
        // if the copy ends before exec has started.
        connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        // An event loop and not a plain wait, because the worker's questions and progress arrive
        // as events. Waiting here without handling them would leave both threads stuck at the
        // first question.
        loop.exec();
        // finished comes shortly before the thread has really ended, and deleting a QThread that
        // still runs aborts the program.
        worker->wait();
        delete worker;
        // Progress updates may still be queued. Delivered after the reset, they could bring the
        // dialog back.
        QCoreApplication::removePostedEvents(&progress);
        progress.reset();
        if (!self)
            return;
        if (result.foldersFailed) {
            LvMessageBox failed(QMessageBox::Warning, tr("Lumivane"),
                                tr("Unable to create subfolders. No files copied. Reverting to original user folder "
                                   "location. Make sure you have permission to write to '%1'.")
                                    .arg(newProduct));
            failed.addButton(tr("Close"), QMessageBox::AcceptRole);
            failed.exec();
            if (!self)
                return;
            userFolderEdit_->setText(oldFolder);
            return;
        }
        // A stopped copy still switches: what was copied stays and the old
        // folder is untouched. Failures switch only when the user says so,
        // knowing which files are missing.
        if (!result.failed.isEmpty()) {
            LvMessageBox failed(QMessageBox::Warning, tr("Lumivane"),
                                tr("These files could not be copied to the new user folder:\n%1\n\nUse the new "
                                   "location anyway?")
                                    .arg(result.failed.join(QLatin1Char('\n'))),
                                QMessageBox::NoButton, this);
            QPushButton* keep = failed.addButton(tr("Keep the Old Location"), QMessageBox::RejectRole);
            QPushButton* use = failed.addButton(tr("Use the New Location"), QMessageBox::AcceptRole);
            // Escape and Return both keep the old location, so switching with files missing takes
            // a deliberate click.
            failed.setEscapeButton(keep);
            failed.setDefaultButton(keep);
            failed.exec();
            if (!self)
                return;
            if (failed.clickedButton() != use) {
                userFolderEdit_->setText(oldFolder);
                return;
            }
        }
    }
    // Reached after Don't Copy, after a complete or stopped copy, and after failures the user
    // accepted. Stored before the signal, so listeners that read the setting get the new folder.
    QSettings().setValue(QLatin1String(SettingsKey::UserFolder), newFolder);
    emit UserFolderPathChanged();
}

QString GeneralPreferences::userFolderHelpAddress()
{
    return QStringLiteral("https://www.lumivane.com/safelinks/lumivane-x7/user-folder/");
}

// A supplied openUrl takes the place of the desktop's handler. In strict mode QUrl rejects a
// malformed address and does not try to repair it. On failure the message shows the address, so
// the user can open it by hand.
void GeneralPreferences::OnLearnMore()
{
    const QString address = userFolderHelpAddress();
    const bool opened =
        launch_.openUrl ? launch_.openUrl(address) : openUrlInDesktop(QUrl(address, QUrl::StrictMode));
    if (!opened)
        LvMessageBox::warning(this, tr("Lumivane"), tr("Unable to open '%1'.").arg(address), QMessageBox::Ok);
}
