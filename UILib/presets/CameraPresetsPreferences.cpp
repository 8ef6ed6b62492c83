/*
 * Runs the preferences page where camera preset rules are edited and user lens and camera profile
 * files are switched on or off. Editors and check boxes exist only while the page is shown:
 * showEvent builds them, hideEvent drops them, and populated_ tells the other methods which state
 * holds. Adding and removing go to the preset manager, whose signals then insert or take the
 * matching row, so the rows must stay in the manager's order. The profile lists wait until both
 * profile managers have loaded, with a timer asking again.
 */
#include "CameraPresetsPreferences.h"

#include "CameraPreset.h"
#include "CameraPresetManager.h"
#include "CameraPresetWidget.h"
#include "CameraProfileManager.h"
#include "HorizontalDivider.h"
#include "LensProfileManager.h"
#include "PlatformHelpers.h"
#include "ShowInShell.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

CameraPresetsPreferences::CameraPresetsPreferences(CameraPresetManager* cameraPresets, DCPPresetManager* dcpPresets,
                                                   LUTPresetManager* lutPresets, QWidget* parent)
    : PreferencesPane(parent), cameraPresets_(cameraPresets), dcpPresets_(dcpPresets), lutPresets_(lutPresets)
{
    setObjectName(QStringLiteral("CameraPresetsPreferences"));
    // The style sheet's hook for the page.
    setProperty("CameraPresetsPreferences", true);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(8);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(tr("Camera Presets"), this);
    title->setProperty("Section", true);
    outer->addWidget(title);
    auto* info = new QLabel(tr("Configure presets to automatically apply to RAW images from the specified camera"), this);
    info->setProperty("Information", true);
    info->setWordWrap(true);
    outer->addWidget(info);
    outer->addWidget(createHorizontalLine(QStringLiteral("line"), this));
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("cameraPresetHolder"));
    rulesLayout_ = new QVBoxLayout(holder);
    rulesLayout_->setObjectName(QStringLiteral("cameraPresetLayout"));
    rulesLayout_->setSpacing(8);
    rulesLayout_->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(holder);
    conflictHolder_ = new QWidget(this);
    conflictHolder_->setObjectName(QStringLiteral("conflictHolder"));
    auto* conflictColumn = new QVBoxLayout(conflictHolder_);
    conflictColumn->setSpacing(8);
    conflictColumn->setContentsMargins(0, 0, 0, 0);
    auto* conflictRow = new QHBoxLayout;
    conflictColumn->addLayout(conflictRow);
    conflictRow->setContentsMargins(16, 0, 0, 0);
    conflictRow->setSpacing(4);
    // The warning sign, held a little below the top of the text.
    auto* signColumn = new QVBoxLayout;
    signColumn->setSpacing(0);
    signColumn->addSpacerItem(new QSpacerItem(20, 12, QSizePolicy::Fixed, QSizePolicy::Fixed));
    auto* sign = new QLabel(conflictHolder_);
    sign->setObjectName(QStringLiteral("label_3"));
    sign->setFixedSize(20, 20);
    sign->setScaledContents(true);
    sign->setPixmap(QPixmap(QStringLiteral(":/res/warning.png")));
    signColumn->addWidget(sign);
    signColumn->addSpacerItem(new QSpacerItem(20, 12, QSizePolicy::Fixed, QSizePolicy::Fixed));
    conflictRow->addLayout(signColumn);
    conflictLabel_ = new QLabel(conflictHolder_);
    conflictLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    conflictLabel_->setObjectName(QStringLiteral("conflictLabel"));
    conflictLabel_->setWordWrap(true);
    conflictRow->addWidget(conflictLabel_, 1);
    conflictColumn->addWidget(createHorizontalLine(QStringLiteral("line_2"), conflictHolder_));
    // Hidden until checkClashingPresets finds duplicates. The dividing line belongs to the holder,
    // so it comes and goes with the warning.
    conflictHolder_->hide();
    outer->addWidget(conflictHolder_);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(10);
    auto* add = new LvPushButton(tr("Add Camera Preset"), this);
    add->setObjectName(QStringLiteral("addCameraPresetButton"));
    add->setFlat(true);
    controls->addWidget(add);
    controls->addStretch();
    auto* manageButton = new QToolButton(this);
    manageButton->setObjectName(QStringLiteral("manageButton"));
    manageButton->setText(tr("Manage Camera Presets..."));
    manageButton->setAutoRaise(true);
    manageButton->setProperty("Link", true);
    controls->addWidget(manageButton);
    connect(manageButton, &QToolButton::clicked, this, &CameraPresetsPreferences::manage);
    outer->addLayout(controls);
    lensSection_ = addProfileSection(outer, QStringLiteral("lens"), tr("User Lens Profiles"));
    cameraSection_ = addProfileSection(outer, QStringLiteral("camera"), tr("User Camera Profiles"));
    profileWait_ = new QTimer(this);
    // Fires once per start; loadProfileFiles starts it again for as long as a manager is still
    // loading, which makes a check every 100 ms that ends by itself.
    profileWait_->setSingleShot(true);
    profileWait_->setInterval(100);
    connect(profileWait_, &QTimer::timeout, this, &CameraPresetsPreferences::loadProfileFiles);
    outer->addStretch(1);
    connect(add, &QPushButton::clicked, this, &CameraPresetsPreferences::addCameraPreset);
    if (cameraPresets_) {
        // Rows follow these signals rather than the buttons, so a rule added or removed elsewhere
        // shows up here as well.
        connect(cameraPresets_, &PresetManager::presetAdded, this, &CameraPresetsPreferences::onPresetAdded);
        connect(cameraPresets_, &PresetManager::presetRemoved, this, &CameraPresetsPreferences::onPresetRemoved);
        // Editors write straight into the rules without telling this page, so a save is the moment
        // at which changed names are compared again.
        connect(cameraPresets_, &PresetManager::saved, this, &CameraPresetsPreferences::checkClashingPresets);
    }
}

CameraPresetsPreferences::ProfileSection CameraPresetsPreferences::addProfileSection(QVBoxLayout* outer,
                                                                                    const QString& prefix,
                                                                                    const QString& title)
{
    ProfileSection section;
    section.holder = new QWidget(this);
    section.holder->setObjectName(prefix + QStringLiteral("ProfilesHolder"));
    auto* column = new QVBoxLayout(section.holder);
    column->setSpacing(8);
    column->setContentsMargins(0, 22, 0, 0);
    auto* heading = new QLabel(title, section.holder);
    heading->setProperty("Section", true);
    column->addWidget(heading);
    auto* files = new QWidget(section.holder);
    files->setObjectName(prefix + QStringLiteral("ProfilesFilenameHolder"));
    section.files = new QVBoxLayout(files);
    section.files->setObjectName(prefix + QStringLiteral("ProfilesFilenameLayout"));
    section.files->setSpacing(0);
    section.files->setContentsMargins(0, 0, 0, 0);
    column->addWidget(files);
    section.restartHolder = new QWidget(section.holder);
    section.restartHolder->setObjectName(prefix + QStringLiteral("RestartHolder"));
    auto* restartRow = new QHBoxLayout(section.restartHolder);
    restartRow->setSpacing(8);
    restartRow->setContentsMargins(0, 0, 0, 0);
    auto* restartLabel = new QLabel(tr("You must restart for this change to take effect"), section.restartHolder);
    restartLabel->setObjectName(prefix + QStringLiteral("RestartLabel"));
    restartLabel->setProperty("Information", true);
    restartLabel->setWordWrap(true);
    restartRow->addWidget(restartLabel);
    auto* restart = new LvPushButton(tr("Restart Now"), section.restartHolder);
    restart->setObjectName(prefix + QStringLiteral("RestartButton"));
    restart->setFlat(true);
    restartRow->addWidget(restart);
    restartRow->addStretch();
    connect(restart, &QPushButton::clicked, this, &CameraPresetsPreferences::restartNow);
    section.restartHolder->hide();
    column->addWidget(section.restartHolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->setSpacing(0);
    auto* show = new LvPushButton(tr("Show Folder"), section.holder);
    // The first letter is raised to fit the name: "lens" gives "showLensFolderButton".
    show->setObjectName(QStringLiteral("show") + prefix.at(0).toUpper() + prefix.mid(1)
                        + QStringLiteral("FolderButton"));
    show->setFlat(true);
    folderRow->addWidget(show);
    folderRow->addStretch();
    column->addLayout(folderRow);
    // The prefix decides more than object names: any value other than "lens" makes the button open
    // the camera profile folder.
    const bool lens = prefix == QLatin1String("lens");
    // The managers are looked up at the click, because setProfileManagers is called after the
    // constructor has made this connection. Until then the button does nothing.
    connect(show, &QPushButton::clicked, this, [this, lens] {
        if (lens && lensProfiles_)
            revealFolder(lensProfiles_->userProfileFolder());
        else if (!lens && cameraProfiles_)
            revealFolder(CameraProfileManager::userCameraProfileFolder());
    });
    // fillProfileFiles shows the section once there are files to list. Heading, restart notice and
    // folder button all sit in this holder, so they stay hidden with it.
    section.holder->hide();
    outer->addWidget(section.holder);
    return section;
}

void CameraPresetsPreferences::setProfileManagers(LensProfileManager* lensProfiles,
                                                  CameraProfileManager* cameraProfiles)
{
    lensProfiles_ = lensProfiles;
    cameraProfiles_ = cameraProfiles;
    if (populated_) {
        // Cleared here as well, since loadProfileFiles may return early to wait, and the boxes of
        // the former managers would stay on the page meanwhile.
        clearProfileFiles();
        loadProfileFiles();
    }
}

void CameraPresetsPreferences::loadProfileFiles()
{
    if (!populated_)
        return;
    // The lists come from the managers' background loads; shown once both
    // are done, so the page opens at once even right after start.
    if ((lensProfiles_ && !lensProfiles_->isInitialized()) || (cameraProfiles_ && !cameraProfiles_->isLoaded())) {
        profileWait_->start();
        return;
    }
    // Keeps a repeated load from listing files twice, and hides the section of a manager that is
    // null, as nothing below shows it again.
    clearProfileFiles();
    if (lensProfiles_)
        fillProfileFiles(lensSection_, lensBoxes_, lensProfiles_->userProfileFilenames(),
                         lensProfiles_->disabledProfileFilenames(), &CameraPresetsPreferences::onLensFilenameClicked);
    if (cameraProfiles_)
        fillProfileFiles(cameraSection_, cameraBoxes_, cameraProfiles_->userProfileFilenames(),
                         cameraProfiles_->disabledProfileFilenames(),
                         &CameraPresetsPreferences::onCameraFilenameClicked);
}

void CameraPresetsPreferences::fillProfileFiles(const ProfileSection& section, QList<QCheckBox*>& boxes,
                                                const QStringList& files, const QStringList& disabled,
                                                void (CameraPresetsPreferences::*clicked)())
{
    section.holder->setVisible(!files.isEmpty());
    for (const QString& file : files) {
        auto* box = new QCheckBox(file, section.files->parentWidget());
        // A tick means the profile is in use, while the manager keeps the opposite list. With
        // files "a" and "b" and "b" disabled, "a" is ticked and "b" is not.
        box->setChecked(!disabled.contains(file));
        // clicked comes from the user only, unlike toggled, so ticks set from code do not write
        // the list back or ask for a restart.
        connect(box, &QCheckBox::clicked, this, clicked);
        section.files->addWidget(box);
        // A widget created under a parent that is already on screen stays hidden until it is
        // shown.
        box->show();
        boxes.append(box);
    }
}

void CameraPresetsPreferences::clearProfileFiles()
{
    for (QList<QCheckBox*>* boxes : {&lensBoxes_, &cameraBoxes_}) {
        for (QCheckBox* box : *boxes) {
            // Hidden at once because deleteLater acts only when control is back in the event loop;
            // the old boxes would show until then.
            box->hide();
            box->deleteLater();
        }
        boxes->clear();
    }
    for (const ProfileSection* section : {&lensSection_, &cameraSection_}) {
        // takeAt hands over the layout item, which must be deleted here. The item is not the check
        // box, whose deletion is already arranged above.
        while (QLayoutItem* item = section->files->takeAt(0))
            delete item;
        section->holder->hide();
    }
}

QStringList CameraPresetsPreferences::uncheckedTexts(const QList<QCheckBox*>& boxes)
{
    QStringList texts;
    for (QCheckBox* box : boxes) {
        // The box's text is handed to the manager as the file name, so the label must stay the
        // bare name, without any decoration.
        if (!box->isChecked())
            texts << box->text();
    }
    return texts;
}

void CameraPresetsPreferences::onLensFilenameClicked()
{
    // The full list is sent at each click, not the one change, so the boxes must cover all of the
    // manager's user files.
    if (lensProfiles_)
        lensProfiles_->setDisabledProfileFilenames(uncheckedTexts(lensBoxes_));
    // Once shown, the notice stays even if the tick is put back, and it returns with the section
    // when the page is opened again.
    lensSection_.restartHolder->show();
}

void CameraPresetsPreferences::onCameraFilenameClicked()
{
    if (cameraProfiles_)
        cameraProfiles_->setDisabledProfileFilenames(uncheckedTexts(cameraBoxes_));
    cameraSection_.restartHolder->show();
}

void CameraPresetsPreferences::restartNow()
{
    // Recorded at once: the program restarts when the preferences close,
    // also when an incomplete rule keeps them open now.
    if (restartRequester_)
        restartRequester_();
    emit accept();
}

void CameraPresetsPreferences::revealFolder(const QString& folder)
{
    if (folderRevealer_)
        folderRevealer_(folder);
    else
        showInShell({folder});
}

void CameraPresetsPreferences::setCurrentImageInfo(const QString& camera, const QString& serial, const QString& lens)
{
    // Only editors created from now on receive these values; those already on the page keep what
    // they were given.
    camera_ = camera;
    serial_ = serial;
    lens_ = lens;
}

QList<CameraPresetWidget*> CameraPresetsPreferences::ruleWidgets() const
{
    QList<CameraPresetWidget*> widgets;
    // Walks the layout, so the editors come in the order in which they stand on the page.
    for (int i = 0; i < rulesLayout_->count(); ++i) {
        if (auto* widget = qobject_cast<CameraPresetWidget*>(rulesLayout_->itemAt(i)->widget()))
            widgets.append(widget);
    }
    return widgets;
}

void CameraPresetsPreferences::showEvent(QShowEvent* event)
{
    PreferencesPane::showEvent(event);
    // The flag stops a further show event from adding the rules a second time. It must be set
    // before loadProfileFiles, which returns at once while it is false.
    if (!populated_) {
        loadCameraPresets();
        populated_ = true;
        loadProfileFiles();
    }
}

void CameraPresetsPreferences::hideEvent(QHideEvent* event)
{
    PreferencesPane::hideEvent(event);
    if (populated_) {
        // Stopped so that no pending check fires for a hidden page. The flag falls last, and from
        // then on added or removed presets are ignored until the next showEvent reads them all
        // afresh.
        profileWait_->stop();
        clearProfileFiles();
        clearCameraPresets();
        populated_ = false;
    }
}

void CameraPresetsPreferences::loadCameraPresets()
{
    if (!cameraPresets_)
        return;
    // onPresetRemoved uses the manager's index as the row number, so each preset needs its row
    // here in the same order. Existing rules are not prefilled: an empty name is shown as it is
    // stored.
    for (Preset* each : cameraPresets_->presets()) {
        if (auto* rule = qobject_cast<CameraPreset*>(each))
            rulesLayout_->addWidget(createPresetWidget(rule, false));
    }
    checkClashingPresets();
}

void CameraPresetsPreferences::clearCameraPresets()
{
    while (QLayoutItem* item = rulesLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

CameraPresetWidget* CameraPresetsPreferences::createPresetWidget(CameraPreset* preset, bool prefill)
{
    auto* widget = new CameraPresetWidget(dcpPresets_, lutPresets_, preset, this);
    widget->setCurrentImageInfo(camera_, serial_, lens_, prefill);
    // The pointer is captured bare and may outlive the rule, so removePreset looks it up in the
    // manager before using it.
    connect(widget, &CameraPresetWidget::deleteRequested, this, [this, preset] { removePreset(preset); });
    return widget;
}

void CameraPresetsPreferences::removePreset(CameraPreset* preset)
{
    // Only compares addresses and does not touch the rule, so a second request for a rule already
    // deleted ends here.
    if (!cameraPresets_ || !cameraPresets_->presets().contains(preset))
        return;
    // After this the pointer must not be used. The row is not taken here but in onPresetRemoved,
    // through the manager's signal.
    cameraPresets_->deletePreset(preset);
    cameraPresets_->save();
}

void CameraPresetsPreferences::addCameraPreset()
{
    if (!cameraPresets_)
        return;
    cameraPresets_->createPreset(true);
    cameraPresets_->save();
    // The editor was inserted by onPresetAdded during createPreset. Focus goes to the last row,
    // which is the new rule as long as the manager appends it.
    const QList<CameraPresetWidget*> widgets = ruleWidgets();
    if (!widgets.isEmpty())
        widgets.last()->focusName();
}

void CameraPresetsPreferences::manage()
{
    QAction* action = cameraPresets_ ? cameraPresets_->manageAction() : nullptr;
    if (!action)
        return;
    action->trigger();
    // Names, order and deletions made in the dialog show at once.
    if (populated_) {
        clearCameraPresets();
        loadCameraPresets();
    }
}

void CameraPresetsPreferences::onPresetAdded(int index, Preset* preset)
{
    auto* rule = qobject_cast<CameraPreset*>(preset);
    // The editors exist only while the page is shown.
    if (!rule || !populated_)
        return;
    // The index is held within the rows present: with three rows, 5 becomes 3 and -1 becomes 0.
    // Unlike a stored rule, an added one is prefilled from the current image.
    rulesLayout_->insertWidget(qBound(0, index, rulesLayout_->count()), createPresetWidget(rule, true));
    checkClashingPresets();
}

void CameraPresetsPreferences::onPresetRemoved(int index, const QUuid&)
{
    // An index outside the rows is ignored here, not clamped as for adding, since clamping would
    // take away the editor of another rule.
    if (!populated_ || index < 0 || index >= rulesLayout_->count())
        return;
    if (QLayoutItem* item = rulesLayout_->takeAt(index)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Not deleted directly: the removal may have begun with a click on this very editor's
            // button, whose handler is then still running.
            widget->deleteLater();
        }
        delete item;
    }
    checkClashingPresets();
}

void CameraPresetsPreferences::checkClashingPresets()
{
    if (!cameraPresets_)
        return;
    QSet<QString> names;
    cameraPresets_->duplicatePresetNames(names);
    // A QSet has no fixed order, so the names are sorted to keep the message the same from one
    // check to the next.
    QStringList sorted = names.values();
    sorted.sort(Qt::CaseInsensitive);
    conflictLabel_->setText(tr("Some Camera Presets are duplicates (only one will be applied):") + QLatin1Char('\n')
                            + sorted.join(QStringLiteral(", ")));
    // An empty set hides the holder, so the text set above with no names in it is not seen.
    conflictHolder_->setVisible(!names.isEmpty());
}

bool CameraPresetsPreferences::validate()
{
    // Stops at the first editor that reports a problem, so the user gets one message at a time and
    // the focus stays on that field. A hidden page has no editors and passes.
    for (CameraPresetWidget* widget : ruleWidgets()) {
        if (!widget->validate())
            return false;
    }
    return true;
}
