// The basic panel's camera-profile row: the profile of the current image,
// a menu of the profiles made for its camera with recents and hover
// preview, importing a profile file and restoring a missing one.
#include "BasicPanel.h"

#include "Analytics.h"
#include "BFRollUpControl.h"
#include "CameraProfile.h"
#include "CameraProfileFile.h"
#include "CameraProfileManager.h"
#include "DCPPreset.h"
#include "DCPPresetManager.h"
#include "DngCameraProfile.h"
#include "EditWindowServices.h"
#include "ExtendedMessageBox.h"
#include "EditPresetDialog.h"
#include "FileTypes.h"
#include "FourCharCode.h"
#include "HoverMenu.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "MediaCache.h"
#include "MediaItemsModel.h"
#include "ParameterControlSignaller.h"
#include "Picklist.h"
#include "SharedSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kProfile = fourCharCode("kDCP");
// Applied both when a profile is added and when the lists are loaded, so a longer stored list is
// cut down too.
constexpr int kMaximumRecents = 5;

// Gives null for a null pointer and for a preset of another kind, so callers test one result for
// both cases.
DCPPreset* asProfile(QObject* preset)
{
    return qobject_cast<DCPPreset*>(preset);
}

// The first existing one of Desktop, Pictures and home.
QString defaultImportFolder()
{
    for (const auto location : { QStandardPaths::DesktopLocation, QStandardPaths::PicturesLocation }) {
        const QString folder = QStandardPaths::writableLocation(location);
        // writableLocation() can return an empty string or a folder that does not exist, hence
        // both tests.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

} // namespace

// Creates the widgets once and leaves the menu empty: onDCPAboutToShow() fills it on each opening,
// and updateCameraProfileDisplay() decides which widgets show.
void BasicPanel::buildProfileRows()
{
    profileLabel_ = new QLabel(tr("Profile:"), this);
    profilePicklist_ = new Picklist(this);
    auto* menu = new HoverMenu(this);
    menu->setToolTipsVisible(true);
    profilePicklist_->setMenu(menu);
    profilePicklist_->setFlexibleWidth(true);
    profilePicklist_->setToolTip(tr("Import and select alternative Camera Profiles (.DCP files)"));
    connect(menu, &QMenu::aboutToShow, this, &BasicPanel::onDCPAboutToShow);
    connect(menu, &QMenu::aboutToHide, this, &BasicPanel::onDCPAboutToHide);
    connect(menu, &QMenu::hovered, this, &BasicPanel::onDCPActionHovered);
    connect(menu, &HoverMenu::hoveringChanged, this, &BasicPanel::onDCPHoveringChanged);
    connect(menu, &QMenu::triggered, this, &BasicPanel::onDCPActionTriggered);
    profileActionGroup_ = new QActionGroup(this);
    // One entry at a time is checked, so checking a profile unchecks the standard entry and the
    // other way round.
    profileActionGroup_->setExclusive(true);

    browseProfilesButton_ = new QToolButton(this);
    browseProfilesButton_->setText(tr("Browse"));
    browseProfilesButton_->setObjectName(QStringLiteral("browseDCPsButton"));
    browseProfilesButton_->hide();
    connect(browseProfilesButton_, &QToolButton::clicked, this, &BasicPanel::browseDCPs);
    incompatibleProfileLabel_ = new QLabel(tr("Incompatible Profile"), this);
    incompatibleProfileLabel_->setToolTip(tr("This Camera Profile cannot be used with this image"));
    incompatibleProfileLabel_->setProperty("Information", true);
    clearProfileButton_ = new QToolButton(this);
    clearProfileButton_->setText(tr("Clear"));
    clearProfileButton_->setToolTip(tr("Remove the incompatible Camera Profile"));
    connect(clearProfileButton_, &QToolButton::clicked, this, &BasicPanel::resetProfile);
    missingProfileButton_ = new QToolButton(this);
    missingProfileButton_->setText(tr("Missing DCP File"));
    missingProfileButton_->setProperty("Information", true);
    missingProfileButton_->hide();
    connect(missingProfileButton_, &QToolButton::clicked, this, &BasicPanel::restoreDCP);

    auto* first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(4);
    first->addWidget(profileLabel_);
    // The large factor gives spare width to the picklist. While the picklist is hidden, the
    // stretch after it takes the space and keeps the Browse button at the far end.
    first->addWidget(profilePicklist_, 10000);
    first->addStretch();
    first->addWidget(browseProfilesButton_);
    auto* second = new QHBoxLayout;
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(4);
    second->addWidget(incompatibleProfileLabel_);
    second->addStretch();
    second->addWidget(clearProfileButton_);
    rollUp_->addLayout(first);
    rollUp_->addLayout(second);
    rollUp_->addWidget(missingProfileButton_);
}

QMenu* BasicPanel::profileMenu() const
{
    return profilePicklist_->menu();
}

// Gives the camera name to compare profiles with, or an empty string for an image that is not raw.
// The result can change between calls: first the model property, later the name from the camera
// profile.
QString BasicPanel::cameraModel(const QModelIndex& index)
{
    if (!isRawIndex(index))
        return QString();
    const QString make = index.data(MediaItemsModel::CameraMakeRole).toString();
    const QString model = index.data(MediaItemsModel::CameraModelRole).toString();
    // Profiles name their camera as the camera profiles do ("Sony ILCE-7M3"
    // for a model property of "ILCE-7M3"); asked without waiting, the panel
    // shows the model property until they answer.
    const QString key = make + QLatin1Char('\n') + model;
    const auto known = profileCameraNames_.constFind(key);
    // An empty entry means that no profile name is known so far, and the model property stands in
    // for it.
    if (known != profileCameraNames_.constEnd())
        return known->isEmpty() ? model : *known;
    // Stored before asking, so that calls made while the answer is outstanding find an entry and
    // do not ask again.
    profileCameraNames_.insert(key, QString());
    const auto profiles = CameraProfileManager::applicationManager();
    if (!profiles)
        return model;
    // An answer that comes later refreshes the row; one given at once is
    // read below.
    const auto answeringNow = std::make_shared<bool>(true);
    // The flag is shared and captured by value because the callback can outlive this call; a
    // reference to a local would dangle by then.
    profiles->whenProfileFor(make, model, this, [this, key, answeringNow](const CameraProfilePtr& profile) {
        if (!profile || !profile->dngProfile() || profile->dngProfile()->uniqueCameraModel.empty())
            return;
        profileCameraNames_.insert(key, QString::fromStdString(profile->dngProfile()->uniqueCameraModel));
        // Refreshing during an immediate answer would re-enter updateCameraProfileDisplay(), which
        // calls this method itself. A late answer needs the refresh, since the row was drawn with
        // the model property.
        if (!*answeringNow)
            updateCameraProfileDisplay();
    });
    *answeringNow = false;
    const QString named = profileCameraNames_.value(key);
    return named.isEmpty() ? model : named;
}

// Brings the preset selection in line with a profile value, which is a file name. An empty value,
// "None" and a name that no preset has all clear the selection.
void BasicPanel::onDcpValueSignalled(int key, QVariant value)
{
    if (key != kProfile || !dcpPresetManager_)
        return;
    const QString name = value.toString();
    DCPPreset* match = nullptr;
    if (!name.isEmpty() && name != QLatin1String("None")) {
        for (Preset* preset : dcpPresetManager_->presets()) {
            if (DCPPreset* profile = asProfile(preset); profile && profile->filename() == name) {
                match = profile;
                break;
            }
        }
    }
    // setChecked() does not emit triggered, so this marks the entry without acting like a choice
    // from the menu.
    if (match && match->action())
        match->action()->setChecked(true);
    else
        dcpPresetManager_->clearSelection();
    updateCameraProfileDisplay();
}

// Draws the row for one of three cases: no image hides everything, a selected profile shows its
// name with any warnings, and otherwise raw images show the standard entry. Call it after any
// change of image, selection or camera name, as the widgets keep no link to those.
void BasicPanel::updateCameraProfileDisplay()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        for (QWidget* widget : std::initializer_list<QWidget*>{ profileLabel_, profilePicklist_,
                                                                 browseProfilesButton_, incompatibleProfileLabel_,
                                                                 clearProfileButton_, missingProfileButton_ })
            widget->hide();
        profilePicklist_->setEnabled(false);
        return;
    }
    Preset* selected = dcpPresetManager_ ? dcpPresetManager_->selectedPreset() : nullptr;
    // A selected preset that is not a camera profile leaves the row as it was.
    if (selected && !asProfile(selected))
        return;
    const int type = fileTypeForPath(current.data(MediaItemsModel::FileNameRole).toString());
    const bool raw = type == 1 || type == 2 || type == 7;
    const bool dng = type == 7;
    // Asked now, the camera's name is known by the time the menu opens.
    const QString camera = cameraModel(current);
    // Only where the window has the browser to open.
    EditWindowServices* services = this->window();
    browseProfilesButton_->setVisible(raw && services && services->offersCameraProfileBrowser());
    if (DCPPreset* profile = asProfile(selected)) {
        profileLabel_->show();
        QString name = profile->presetName();
        // Button texts read a single ampersand as a shortcut mark, so "R&D" has to become "R&&D"
        // to show as written.
        profilePicklist_->setButtonText(name.replace(QLatin1Char('&'), QStringLiteral("&&")));
        profilePicklist_->setVisible(true);
        profilePicklist_->setEnabled(raw);
        const bool matches = raw && camera.toLower() == profile->cameraModel().toLower();
        // A DNG gets no warning, whatever the profile's camera. Another raw image gets one when
        // the camera names differ apart from case, and an image that is not raw gets one in any
        // case, with the picklist disabled but Clear still on offer.
        const bool warn = !(raw && matches) && !dng;
        incompatibleProfileLabel_->setVisible(warn);
        clearProfileButton_->setVisible(warn);
        // Independent of the compatibility warning, so both rows can show at once.
        missingProfileButton_->setVisible(!dcpPresetManager_->dcpFileExists(profile->filename()));
        return;
    }
    profileLabel_->setVisible(raw);
    profilePicklist_->setButtonText(standardProfileAction_->text());
    profilePicklist_->setEnabled(raw);
    profilePicklist_->setVisible(raw);
    incompatibleProfileLabel_->hide();
    clearProfileButton_->hide();
    missingProfileButton_->hide();
}

// Rebuilds the menu on each opening, as the camera, the presets and the recents may have changed.
// The order is the standard entry, the recents, the camera's profiles and the import command.
void BasicPanel::onDCPAboutToShow()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !isRawIndex(current))
        return;
    QMenu* menu = profileMenu();
    // clear() deletes the actions the menu owns, which include the recents title and the copies
    // made at the last opening.
    menu->clear();
    // actions() returns a list of its own, so removing from the group inside the loop is fine.
    for (QAction* action : profileActionGroup_->actions())
        profileActionGroup_->removeAction(action);
    profileActionGroup_->addAction(standardProfileAction_);
    menu->addAction(standardProfileAction_);
    menu->addSeparator();
    // Marks the place before which the recents go later, once the profile actions they copy are in
    // the menu. Without recents two separators stand together, which QMenu by default shows as
    // one.
    QAction* recentsPlace = menu->addSeparator();
    const QString camera = cameraModel(current).toLower();
    const bool dng = fileTypeForPath(current.data(MediaItemsModel::FileNameRole).toString()) == 7;
    Preset* selected = nullptr;
    if (dcpPresetManager_) {
        // The function answers true for a preset to leave out: anything that is not a camera
        // profile, and profiles of another camera unless the image is a DNG.
        dcpPresetManager_->addActionsTo(*menu, profileActionGroup_, [camera, dng](Preset* preset) {
            DCPPreset* profile = asProfile(preset);
            return !profile || (!dng && profile->cameraModel().toLower() != camera);
        });
        selected = dcpPresetManager_->selectedPreset();
    }
    if (selected) {
        standardProfileAction_->setChecked(false);
        // Looked up before the recents' copies join the menu, since a copy carries the same data
        // as its original.
        if (QAction* action = Picklist::actionWithData(menu, QVariant(selected->uuid())))
            action->setChecked(true);
    } else {
        standardProfileAction_->setChecked(true);
    }
    QList<QAction*> recents;
    // A recent profile without an entry in this menu, such as one deleted since, is passed over
    // but stays in the stored list.
    for (const QUuid& uuid : recentProfiles_.value(cameraModel(current)))
        if (QAction* action = Picklist::actionWithData(menu, QVariant(uuid)))
            recents << action;
    if (!recents.isEmpty()) {
        auto* title = new QAction(tr("Recents"), menu);
        title->setEnabled(false);
        menu->insertAction(recentsPlace, title);
        for (QAction* action : recents) {
            // A second entry of the same profile, so it stays in its category too.
            auto* copy = new QAction(action->text(), menu);
            // With the same id as its original, the copy previews and applies the same profile in
            // the hover and trigger handlers, which go by the data alone.
            copy->setData(action->data());
            copy->setToolTip(action->toolTip());
            menu->insertAction(recentsPlace, copy);
        }
    }
    menu->addSeparator();
    menu->addAction(importProfileAction_);
    // Drops a choice left from an earlier opening, so that leaving the menu now is not taken for
    // it.
    triggeredProfileAction_ = nullptr;
}

// Previews by really selecting the hovered profile. Whether that stays is decided when hovering
// ends, in onDCPHoveringChanged().
void BasicPanel::onDCPActionHovered(QAction* action)
{
    if (!action)
        return;
    // Entries without data, such as the recents title, stand for no profile, so the image goes
    // back to its state before the preview.
    if (!action->data().isValid()) {
        endPreview();
        return;
    }
    beginPreviewOnce();
    if (!dcpPresetManager_)
        return;
    const QUuid uuid = action->data().toUuid();
    Preset* selected = dcpPresetManager_->selectedPreset();
    if (uuid == standardProfileId_) {
        // With no profile selected the image already has the standard one, and a reset would
        // change nothing.
        if (selected) {
            dcpPresetManager_->clearSelection();
            profileSignaller_->ResetToDefaults();
        }
        return;
    }
    // Moving between a recent entry and its original in the category meets the same id twice; the
    // profile is not applied again.
    if (selected && selected->uuid() == uuid)
        return;
    dcpPresetManager_->selectPreset(uuid);
}

// Only notes the choice. The work waits for the end of hovering, where the preview is either
// accepted or ended, so this signal has to come before that one.
void BasicPanel::onDCPActionTriggered(QAction* action)
{
    triggeredProfileAction_ = action;
}

// Closes the preview: without a noted choice it is undone, with one it gets an undo step and is
// accepted. The profile itself is not selected here, because hovering over the entry already did
// that.
void BasicPanel::onDCPHoveringChanged(bool hovering)
{
    if (hovering) {
        beginPreviewOnce();
        return;
    }
    QAction* triggered = triggeredProfileAction_;
    // Taken and cleared in one go, so one choice cannot be counted for a later hover.
    triggeredProfileAction_ = nullptr;
    if (!triggered) {
        endPreview();
        return;
    }
    const QUuid uuid = triggered->data().toUuid();
    if (uuid == standardProfileId_) {
        emit rollUp_->AddUndoStep(QVariant(tr("Reset Camera Profile")));
    } else if (Preset* preset = dcpPresetManager_ ? dcpPresetManager_->findPreset(uuid) : nullptr) {
        // arg() with two strings fills the lowest place numbers in order, so %3 takes the second
        // one: "DCP Selected;;" followed by the preset's name.
        profileSignaller_->emitAddUndoStep(QStringLiteral("%1;;%3").arg(tr("DCP Selected"), preset->presetName()));
        if (DCPPreset* profile = asProfile(preset))
            addRecentDcp(profile->cameraModel(), uuid);
    }
    acceptPreview();
}

// Clears the selection as well as the parameter; with the selection left,
// updateCameraProfileDisplay() would go on showing the old profile.
void BasicPanel::resetProfile()
{
    if (dcpPresetManager_)
        dcpPresetManager_->clearSelection();
    profileSignaller_->ResetToDefaults();
    emit rollUp_->AddUndoStep(QVariant(tr("Reset Camera Profile")));
}

// Keeps the newest first and each profile once. With A B C D E stored, adding C gives C A B D E,
// and adding F then gives F C A B D, dropping E.
void BasicPanel::addRecentDcp(const QString& cameraModel, const QUuid& uuid)
{
    // operator[] creates an empty list for a camera not seen before.
    QList<QUuid>& list = recentProfiles_[cameraModel];
    list.removeAll(uuid);
    list.prepend(uuid);
    while (list.size() > kMaximumRecents)
        list.removeLast();
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEvent(QStringLiteral("DCP"), QStringLiteral("Applied"));
}

// Reads the groups that saveRecentProfiles() writes, one key per camera model. The group is named
// after objectName(), so that has to be set first and be the same for both.
void BasicPanel::loadRecentProfiles()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.beginGroup(QStringLiteral("recents"));
    for (const QString& model : settings.childKeys()) {
        QList<QUuid> list;
        // The cut to five comes before the checks, so malformed or repeated ids use up places:
        // five texts with one bad id leave four profiles.
        for (const QString& text : settings.value(model).toStringList().mid(0, kMaximumRecents)) {
            const QUuid uuid(text);
            if (!uuid.isNull() && !list.contains(uuid))
                list << uuid;
        }
        if (!list.isEmpty())
            recentProfiles_.insert(model, list);
    }
}

void BasicPanel::saveRecentProfiles() const
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.beginGroup(QStringLiteral("recents"));
    for (auto it = recentProfiles_.cbegin(); it != recentProfiles_.cend(); ++it) {
        QStringList texts;
        // Ids are stored as text in list order, which loadRecentProfiles() keeps, so the newest
        // stays first.
        for (const QUuid& uuid : it.value())
            texts << uuid.toString();
        settings.setValue(it.key(), texts);
    }
}

void BasicPanel::onPresetSaved(DCPPreset* preset)
{
    if (!preset)
        return;
    // Set only while importDCP() runs importDcpFile(), and only for a single import that fits the
    // camera. Other saves just refresh the row.
    if (selectImportedProfile_) {
        // Activating the action emits triggered, as a click would, unlike setChecked() in
        // onDcpValueSignalled().
        if (preset->action())
            preset->action()->activate(QAction::Trigger);
        profileSignaller_->emitAddUndoStep(QStringLiteral("%1;;%3").arg(tr("DCP Selected"), preset->presetName()));
        addRecentDcp(preset->cameraModel(), preset->uuid());
    }
    updateCameraProfileDisplay();
}

void BasicPanel::browseDCPs()
{
    const QModelIndex current = currentIndex();
    EditWindowServices* services = this->window();
    const auto image = current.isValid()
        ? std::dynamic_pointer_cast<ImageMediaItem>(current.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>())
        : nullptr;
    if (!image || !services || !dcpPresetManager_)
        return;
    Preset* selected = dcpPresetManager_->selectedPreset();
    // The id is kept rather than the pointer, because the preset may be deleted while the browser
    // is open.
    const QUuid start = selected ? selected->uuid() : QUuid();
    QUuid chosen;
    bool importRequested = false;
    const int result = services->browseCameraProfiles(*image, this, chosen, importRequested);
    // A negative result ends here, without refreshing the row or looking at the other answers.
    if (result < 0)
        return;
    // A choice counts only if the browser was accepted; a cancelled one falls through to the
    // checks for deletion and import.
    DCPPreset* profile = result == QDialog::Accepted && !chosen.isNull()
        ? asProfile(dcpPresetManager_->findPreset(chosen))
        : nullptr;
    if (profile) {
        // The chosen profile is already in use, so there is no new undo step and no change to the
        // recents.
        if (profile->action() && profile->action()->isChecked()) {
            updateCameraProfileDisplay();
            return;
        }
        if (profile->action())
            profile->action()->activate(QAction::Trigger);
        profileSignaller_->emitAddUndoStep(QStringLiteral("%1;;%3").arg(tr("DCP Selected"), profile->presetName()));
        addRecentDcp(profile->cameraModel(), profile->uuid());
        return;
    }
    // The profile in use was deleted in the browser: the image goes back to
    // the standard one.
    if (!start.isNull() && !asProfile(dcpPresetManager_->findPreset(start))) {
        profileSignaller_->ResetToDefaults();
        profileSignaller_->emitAddUndoStep(tr("DCP Deleted"));
    }
    updateCameraProfileDisplay();
    if (importRequested) {
        // False keeps the imported profile from being selected, as the user still has to choose in
        // the browser.
        importDCP(false);
        // Reopens the browser from the event loop, after this call has returned, so repeated
        // imports do not nest one call in another.
        QTimer::singleShot(0, this, &BasicPanel::browseDCPs);
    }
}

// Sends the profile's file name, the same value by which onDcpValueSignalled() finds the preset.
void BasicPanel::applyDcpPreset(DCPPreset* preset)
{
    if (preset)
        profileSignaller_->signalValue(kProfile, QVariant(preset->filename()));
}

QString BasicPanel::chooseFile(const QString& title)
{
    // value(0) turns the empty list of a cancelled dialog into an empty string.
    return chooseFiles(title, false).value(0);
}

// Opens in the folder of the last choice, and in defaultImportFolder() the first time. The chooser
// members, when set, take the place of Qt's file dialogs and get the same arguments.
QStringList BasicPanel::chooseFiles(const QString& title, bool several)
{
    QSettings settings;
    settings.beginGroup(objectName());
    const QString folder = settings.value(QStringLiteral("ImportDirectory"), defaultImportFolder()).toString();
    const QString filter = QStringLiteral("DCP (*.dcp)");
    QStringList paths;
    if (several) {
        paths = filesChooser_ ? filesChooser_(this, title, folder, filter)
                              : QFileDialog::getOpenFileNames(this, title, folder, filter);
    } else {
        const QString path = fileChooser_ ? fileChooser_(this, title, folder, filter)
                                          : QFileDialog::getOpenFileName(this, title, folder, filter);
        if (!path.isEmpty())
            paths << path;
    }
    // A cancelled dialog leaves the remembered folder alone.
    if (!paths.isEmpty())
        settings.setValue(QStringLiteral("ImportDirectory"), QFileInfo(paths.first()).canonicalPath());
    return paths;
}

// Imports a reviewed set of files, with one category for all and a name, description and camera
// for each. None of the profiles gets selected.
void BasicPanel::importSeveralDCPs(const QStringList& chosen, const QString& imageCamera, bool dng)
{
    QStringList paths = chosen;
    // Sorted before the review, because its answers are matched to the paths by position; sorting
    // afterwards would give files the names of others.
    std::sort(paths.begin(), paths.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    QStringList categories = dcpPresetManager_->categories(false);
    categories.removeAll(QString());
    EditWindowServices::ProfileImportReview review;
    EditWindowServices* services = this->window();
    if (!services || !services->reviewProfileImports(categories, paths, this, review))
        return;
    const int n = paths.size();
    // The loop below reads all four lists at the same index, so a shorter one would be read past
    // its end.
    if (review.names.size() != n || review.descriptions.size() != n || review.cameraModels.size() != n
        || review.readable.size() != n) {
        LogToConsole(QStringLiteral("[Warning] - BasicPanel: the profile review answered for another number of "
                                    "files; nothing imported"));
        return;
    }
    QStringList unreadable, uncopied;
    QMap<QString, int> mismatched;
    // A file that fails is noted and the rest go on, so the messages after the loop can name all
    // failures together.
    for (int i = 0; i < n; ++i) {
        const QString fileName = QFileInfo(paths.at(i)).fileName();
        if (!review.readable.at(i)) {
            unreadable << fileName;
            continue;
        }
        if (!importDcpFile(paths.at(i), review.names.at(i), review.category, review.descriptions.at(i),
                           review.cameraModels.at(i))) {
            uncopied << fileName;
            continue;
        }
        // Counts by camera model, with a new entry starting at 0: two files for one other camera
        // give a single line ending in "(2 DCPs)".
        if (!dng && review.cameraModels.at(i).toLower() != imageCamera.toLower())
            ++mismatched[review.cameraModels.at(i)];
    }
    if (!unreadable.isEmpty())
        ExtendedMessageBox::warning(tr("Error Reading Files"), tr("Some files could not be read:"),
                                    unreadable.join(QLatin1Char('\n')), this);
    if (!uncopied.isEmpty())
        ExtendedMessageBox::warning(tr("Error Copying Files"), tr("Some files could not be copied:"),
                                    uncopied.join(QLatin1Char('\n')), this);
    if (!mismatched.isEmpty()) {
        QStringList details;
        for (auto it = mismatched.cbegin(); it != mismatched.cend(); ++it)
            details << tr("%1 (%2 DCPs)").arg(it.key()).arg(it.value());
        ExtendedMessageBox::warning(tr("DCPs Imported"),
                                    tr("Imported %1 DCPs, but some are for different camera models:").arg(n),
                                    details.join(QLatin1Char('\n')), this);
    }
    if (unreadable.isEmpty() && uncopied.isEmpty() && mismatched.isEmpty())
        LvMessageBox::information(this, tr("DCPs Imported"), tr("Imported %1 DCPs").arg(n));
}

// Asks for a file and reads it into profile. False covers both a cancelled choice, which stays
// silent, and an unreadable file, which is reported here, so callers just return.
bool BasicPanel::chooseProfile(const QString& title, QString& path, DngCameraProfile& profile)
{
    path = chooseFile(title);
    if (path.isEmpty())
        return false;
    if (CameraProfileFile::read(path, profile))
        return true;
    LvMessageBox::warning(this, tr("Error Reading File"), tr("Could not read file '%1'").arg(path));
    return false;
}

// With singleSelect, a single imported profile is also applied to the image if it fits its camera.
// Without it, the profile is only added.
void BasicPanel::importDCP(bool singleSelect)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !dcpPresetManager_)
        return;
    // Several files where the window reviews them; else one at a time.
    QString path;
    DngCameraProfile profile;
    EditWindowServices* services = this->window();
    if (services && services->offersProfileImportReview()) {
        const QStringList paths = chooseFiles(tr("Select Files"), true);
        // Several files go to the review; a single one goes on to the naming step below, like a
        // file chosen where no review is offered.
        if (paths.size() > 1) {
            importSeveralDCPs(paths, cameraModel(current),
                              fileTypeForPath(current.data(MediaItemsModel::FileNameRole).toString()) == 7);
            return;
        }
        if (paths.isEmpty())
            return;
        path = paths.first();
        if (!CameraProfileFile::read(path, profile)) {
            LvMessageBox::warning(this, tr("Error Reading File"), tr("Could not read file '%1'").arg(path));
            return;
        }
    } else if (!chooseProfile(tr("Select Files"), path, profile)) {
        return;
    }
    // Only the last suffix is cut, so "Portrait.v2.dcp" suggests the name "Portrait.v2".
    QString name = QFileInfo(path).completeBaseName();
    QString category;
    QString description = QString::fromStdString(profile.name) + tr(" for ")
        + QString::fromStdString(profile.uniqueCameraModel);
    bool accepted = false;
    // When set, takes the place of the dialog and decides whether the import goes on.
    if (profileNamer_) {
        accepted = profileNamer_(this, name, category, description);
    } else {
        EditPresetDialog dialog(QStringLiteral("DCPEditor"), this);
        dialog.setCategories(dcpPresetManager_->categories(false), false);
        dialog.setDefaultCategory(tr("My Camera Profiles"));
        dialog.setWindowTitle(tr("Import DCP"));
        dialog.setPresetDetails(name, QString(), description);
        accepted = dialog.exec() == QDialog::Accepted;
        name = dialog.presetName();
        category = dialog.presetCategory();
        description = dialog.presetDescription();
    }
    if (!accepted)
        return;
    const QString imageCamera = cameraModel(current);
    const QString profileCamera = QString::fromStdString(profile.uniqueCameraModel);
    const bool dng = fileTypeForPath(current.data(MediaItemsModel::FileNameRole).toString()) == 7;
    // The same rule as in the menu: case does not count, and a DNG takes a profile of any camera.
    const bool mismatch = imageCamera.toLower() != profileCamera.toLower() && !dng;
    // Raised just around the import, for onPresetSaved() to read, and lowered whether or not the
    // copy worked; left up, it would make a later save select its profile.
    selectImportedProfile_ = singleSelect && !mismatch;
    const bool copied = importDcpFile(path, name, category, description, profileCamera);
    selectImportedProfile_ = false;
    if (!copied)
        LvMessageBox::warning(this, tr("Error Copying File"), tr("Could not copy file '%1'").arg(path));
    else if (mismatch)
        LvMessageBox::warning(this, tr("Camera Model Mismatch"),
                              tr("The profile was successfully imported, but it is for a different camera model "
                                 "('%1' instead of '%2')")
                                  .arg(profileCamera, imageCamera));
}

// Copies first and creates the preset second, so a failed copy leaves no preset pointing at a file
// that is not there.
bool BasicPanel::importDcpFile(const QString& path, const QString& name, const QString& category,
                               const QString& description, const QString& cameraModel)
{
    // A fresh id as the file name keeps two imports of files with the same name from meeting in
    // the folder.
    const QString fileName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".dcp");
    if (!CameraProfileFile::copyInto(path, dcpPresetManager_->userDcpFolder(), fileName))
        return false;
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEvent(QStringLiteral("DCP"), QStringLiteral("Imported"));
    // saveNew() gets neither the file name nor the camera, so they wait in these members during
    // the call and are cleared right after, before another save could pick them up.
    pendingProfileFile_ = fileName;
    pendingProfileCamera_ = cameraModel;
    dcpPresetManager_->saveNew(dcpPresetManager_->name(), name, category, description);
    pendingProfileFile_.clear();
    pendingProfileCamera_.clear();
    return true;
}

// Puts a copy of the missing file back under the name the selected preset expects, so the preset
// itself need not change. The chosen file has to be readable as a profile, but is not compared
// with the lost one.
void BasicPanel::restoreDCP()
{
    DCPPreset* preset = dcpPresetManager_ ? asProfile(dcpPresetManager_->selectedPreset()) : nullptr;
    if (!preset)
        return;
    if (LvMessageBox::question(this, tr("Missing DCP File"),
                               tr("If you have a copy of the missing DCP file, you can restore it by finding that "
                                  "copy. Would you like to restore it?"),
                               LvMessageBox::Yes | LvMessageBox::No, LvMessageBox::Yes)
        != LvMessageBox::Yes)
        return;
    QString path;
    DngCameraProfile profile;
    if (!chooseProfile(tr("Select File"), path, profile))
        return;
    // The name comes from the preset store, which the user can edit: only a
    // bare name inside the DCP folder is written.
    if (!CameraProfileFile::copyInto(path, dcpPresetManager_->userDcpFolder(), preset->filename())) {
        LvMessageBox::warning(this, tr("Error Copying File"), tr("Could not copy file '%1'").arg(path));
        return;
    }
    // The value goes to empty and then back to the same file name, with an undo step for each, and
    // the image's cache entry is dropped in between. Dropped after the second signal, the cache
    // could still serve the result made without the file.
    profileSignaller_->signalValue(kProfile, QVariant(QString()));
    profileSignaller_->emitAddUndoStep(QStringLiteral("%1;;%3").arg(tr("DCP Missing"), preset->presetName()));
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        // Without an image item or an existing cache there is nothing to drop, and the restore
        // goes on.
        if (const auto image = std::dynamic_pointer_cast<ImageMediaItem>(itemsModel_->mediaItem(current)))
            if (MediaCache* cache = MediaCache::existingInstance())
                cache->invalidate(*image);
    }
    profileSignaller_->signalValue(kProfile, QVariant(preset->filename()));
    profileSignaller_->emitAddUndoStep(QStringLiteral("%1;;%3").arg(tr("DCP Restored"), preset->presetName()));
    missingProfileButton_->hide();
    LvMessageBox::information(this, tr("DCP File Restored"), tr("The DCP file has been restored"));
}
