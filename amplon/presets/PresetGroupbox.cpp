/*
 * Keeps a group of controls and a preset choice in step. Folder listings run in the background;
 * listingDone takes the result over, and until the first one arrives the box is disabled and an
 * incoming value waits. Picking a listed preset goes through LoadPreset, which sends the listed
 * values to the controls and then the descriptor under groupKey. A change in a control comes back
 * through ParameterControlChanged and may turn the choice custom. Menus are built from current and
 * listing, so both must be up to date before RebuildPresetMenus is called.
 */
#include "PresetGroupbox.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QToolTip>
#include <QtConcurrent>

#include <algorithm>
#include <utility>

#include "DisclosureLayout.h"
#include "EditSettingsDlg.h"
#include "FilterWindow.h"
#include "GeneralFilter.h"
#include "ParameterControl.h"
#include "ParameterKeys.h"
#include "PresetComboBox.h"
#include "ProductIdentity.h"
#include "SettingFiles.h"
#include "SettingsFile.h"
#include "ShellMessages.h"
#include "toolButtonStyle.h"

namespace amplon {

PresetGroupbox::PresetGroupbox(int key, int disclosureKey, FilterWindow* window, QString const& title,
                               QString const& toolTip, QString const& presetFolder, bool addDisclosureLayout,
                               bool autoRotate)
    : QGroupBox(title), groupKey(key), folder(presetFolder), owner(window), offerAutoRotate(autoRotate),
      comboToolTip(toolTip)
{
    runDialog = [](EditSettingsDlg& dialog) { return dialog.exec() == QDialog::Accepted; };
    askDelete = [this](QString const& text) {
        QMessageBox box(QMessageBox::NoIcon, ProductIdentity::productFamilyName(), text,
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    };
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        factoryBase = general->factorySettingsFolder();
        userBase = general->userSettingsFolder();
    }
    // Connected before RebuildPresetMenus below starts the first listing, so that its end cannot
    // be missed.
    connect(&listingWatcher, &QFutureWatcherBase::finished, this, &PresetGroupbox::listingDone);
    presets = new QMenu(this);
    // No parent here, and QToolButton::setMenu does not take ownership, so the destructor deletes
    // it; presets belongs to this widget.
    manage = new QMenu;
    connect(presets, &QMenu::hovered, this, &PresetGroupbox::menu_hover);
    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(layoutMargin, layoutMargin, 2, layoutMargin);
    disclosure = new DisclosureLayout(disclosureKey);
    connect(disclosure, &DisclosureLayout::disclosureClicked, this, &PresetGroupbox::OpenControlsButtonClicked);
    label = new QLabel(tr("Preset: "));
    label->setToolTip(tr("Preset for the controls below"));
    manageButton = new QToolButton;
    manageButton->setObjectName(QStringLiteral("managePresetsButton"));
    manageButton->setStyle(toolButtonStyle::shared());
    manageButton->setPopupMode(QToolButton::InstantPopup);
    QIcon icon(QStringLiteral(":/icons/manage_preset.png"));
    if (icon.availableSizes().isEmpty())
        icon = QIcon::fromTheme(QStringLiteral("preferences-other"), style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    manageButton->setIcon(icon);
    manageButton->setMenu(manage);
    manageButton->setToolTip(tr("Manage Presets"));
    manageButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    manageButton->setAutoRaise(true);
    combo = new PresetComboBox;
    combo->setFocusPolicy(Qt::NoFocus);
    combo->setToolTip(comboToolTip);
    combo->setFrame(true);
    combo->menu = presets;
    combo->insertItem(0, QIcon(), current.DisplayName());
    RebuildPresetMenus();
    // Until the folders are listed there is nothing to pick.
    combo->setEnabled(false);
    label->setEnabled(false);
    manageButton->setEnabled(false);
    auto* header = new QHBoxLayout;
    header->addWidget(label);
    header->addWidget(combo, 2);
    header->addWidget(manageButton);
    header->addStretch(0);
    disclosure->SetHeader(header);
    if (addDisclosureLayout)
        mainLayout->addLayout(disclosure);
}

PresetGroupbox::~PresetGroupbox()
{
    delete manage;
}

void PresetGroupbox::AddParameterControl(ParameterControl* control, bool alwaysVisible)
{
    disclosure->AddWidget(control, alwaysVisible);
    // Values run both ways: a control's change reaches the group, and a ValueChanged of the group
    // goes to every control added, with the key to tell whose it is. So a preset's value sent out
    // can come back as a control change.
    connect(control, &ParameterControl::ValueChanged, this, &PresetGroupbox::ParameterControlChanged);
    connect(this, &PresetGroupbox::ValueChanged, control, &ParameterControl::SetValueWithKey);
    controls.append(control);
}

void PresetGroupbox::SetLabel(QString const& text, QString const& toolTip)
{
    label->setText(text);
    label->setToolTip(toolTip);
}

bool PresetGroupbox::undoing() const
{
    return owner && owner->isUndoing();
}

QVector<int> PresetGroupbox::groupKeys() const
{
    QVector<int> keys;
    for (ParameterControl* control : controls)
        keys += control->GetParameterKeys();
    return keys;
}

void PresetGroupbox::addPresets(QVector<PresetListing::File> const& files, bool factory)
{
    for (PresetListing::File const& file : files)
    {
        PresetHeaderCache::Header const& h = file.header;
        QMenu* into = presets;
        if (factory && !h.category.isEmpty())
        {
            // Submenus are made at the first file of their category; user presets stay in the main
            // menu whatever their category.
            if (!categoryMenus.contains(h.category))
                categoryMenus.insert(h.category, presets->addMenu(h.category));
            into = categoryMenus.value(h.category);
        }
        QAction* action = into->addAction(h.name);
        connect(action, &QAction::triggered, this,
                factory ? &PresetGroupbox::FactoryPresetSelected : &PresetGroupbox::UserPresetSelected);
        if (!h.description.isEmpty())
            action->setToolTip(h.description);
        action->setCheckable(true);
        QString base = file.fileName;
        if (base.endsWith(QLatin1String(".r1o")))
            base.chop(4);
        // The data is the descriptor the slots hand to LoadPreset: a factory file Glow.r1o gives
        // "Factory: Glow".
        action->setData(PresetEntry(factory ? PresetEntry::Factory : PresetEntry::User, folder, base).Descriptor());
        action->setChecked(current.DisplayName() == h.name &&
                           current.kind == (factory ? PresetEntry::Factory : PresetEntry::User));
    }
}

void PresetGroupbox::startListing()
{
    // One listing at a time; a rebuild meanwhile lists once more after it.
    if (listingRunning)
    {
        listAgain = true;
        return;
    }
    listingRunning = true;
    listingWatcher.setFuture(QtConcurrent::run(&PresetListing::read, factoryBase, userBase, folder, headers));
}

void PresetGroupbox::listingDone()
{
    // Cleared first: with the flag still set, the startListing calls further down would only
    // queue.
    listingRunning = false;
    // A future that ended without a result, by cancelling for instance, has none to fetch. The old
    // listing stays, and a queued request is started.
    if (listingWatcher.future().resultCount() == 0)
    {
        if (std::exchange(listAgain, false))
            startListing();
        return;
    }
    PresetListing result = listingWatcher.result();
    headers = result.cache;
    // Said once per version of the file: the folders are listed at every
    // control change.
    for (QString const& path : result.unreadable)
        qWarning("The preset %s cannot be read; it is left out of the menu.",
                 qUtf8Printable(QDir::toNativeSeparators(path)));
    listing = std::move(result);
    if (!listed)
    {
        // Set before the held value is applied, or SetValueWithKey would put it aside again.
        listed = true;
        combo->setEnabled(true);
        label->setEnabled(true);
        manageButton->setEnabled(true);
    }
    // The held value goes before the check below, which compares against the preset it names.
    // Without one only the menus are built: RebuildPresetMenus would start another listing, and
    // its end would lead back here without stop.
    if (valuePending)
    {
        valuePending = false;
        QVariant const value = pendingValue;
        pendingValue = QVariant();
        SetValueWithKey(groupKey, value);
    }
    else
        buildMenus();
    if (verifyPending)
    {
        verifyPending = false;
        VerifyPreset();
    }
    if (listAgain)
    {
        // The steps above may already have started a listing; startListing then sets the flag
        // again and the request waits for that one.
        listAgain = false;
        startListing();
    }
}

// CustomFactory is looked up among the factory files and Custom among the user's. The pointer is
// for use at once, since a new listing or a change by listUserFile can replace what it refers to.
PresetListing::File const* PresetGroupbox::listedFile(int kind, QString const& presetName) const
{
    bool const factory = kind == PresetEntry::Factory || kind == PresetEntry::CustomFactory;
    return listing.find(factory, SettingFiles::settingFileName(QString(), presetName));
}

QString PresetGroupbox::listedName(int kind, QString const& presetName) const
{
    PresetListing::File const* file = listedFile(kind, presetName);
    // A preset that is not listed gets the custom word, which makes IsCustom true for it and stops
    // LoadPreset.
    return file ? file->header.name : PresetEntry::customWord();
}

void PresetGroupbox::setFromDescriptor(QString const& descriptor)
{
    auto const nameOf = [this](int kind, QString const& presetName) { return listedName(kind, presetName); };
    current.SetFromDescriptor(folder, descriptor, nameOf);
    // An empty descriptor returns before nameOf is asked. The name is filled in here from the
    // listing, so DisplayName need not read a file.
    if (current.displayName.isEmpty())
        current.displayName = listedName(current.kind, current.presetName);
}

// Puts a file just written into the listing, so that menus and look-ups know it before the next
// background listing ends.
void PresetGroupbox::listUserFile(QString const& path, QString const& name, QString const& description,
                                  FilterParameters const& stored)
{
    // A file saved over an existing one must not be listed twice.
    unlistUserFile(path);
    PresetListing::File file;
    file.fileName = QFileInfo(path).fileName();
    file.header.valid = true;
    file.header.parametersRead = true;
    file.header.name = name;
    file.header.description = description;
    file.header.category = stored.value(keys::SettingCategories).toMap().value(QLocale::system().name()).toString();
    file.header.parameters = stored;
    // Needs listing.user sorted by file name and keeps it so: b.r1o goes between a.r1o and c.r1o.
    auto const at = std::lower_bound(listing.user.begin(), listing.user.end(), file.fileName,
                                     [](PresetListing::File const& f, QString const& n) { return f.fileName < n; });
    listing.user.insert(at, file);
}

void PresetGroupbox::unlistUserFile(QString const& path)
{
    QString const fileName = QFileInfo(path).fileName();
    auto const gone = std::remove_if(listing.user.begin(), listing.user.end(),
                                     [&fileName](PresetListing::File const& f) { return f.fileName == fileName; });
    listing.user.erase(gone, listing.user.end());
}

// Shows at once what is known, then lists the folders anew; listingDone builds the menus again
// with what it finds.
void PresetGroupbox::RebuildPresetMenus()
{
    buildMenus();
    startListing();
}

void PresetGroupbox::buildMenus()
{
    presets->clear();
    // These submenus left presets with the clear; kept here, addPresets would go on filling menus
    // that are no longer shown.
    categoryMenus.clear();
    if (current.IsCustom())
    {
        QAction* action = presets->addAction(current.MenuTitle());
        action->setCheckable(true);
        action->setChecked(true);
        // Chosen again, the preset the values were changed from applies
        // again (after a mode switch, say); without one the choice stays.
        int const from = current.previousKind;
        // The way back needs a kind and a name that still lead to a listed file. Glow from the
        // factory list, changed by hand, has previousKind Factory and presetName Glow, so the
        // descriptor is "Factory: Glow".
        bool const listed = (from == PresetEntry::Factory || from == PresetEntry::User) &&
                            current.presetName != QLatin1String("Custom") && listedFile(from, current.presetName);
        QString const descriptor = PresetEntry(from, folder, current.presetName).Descriptor();
        connect(action, &QAction::triggered, this, [this, action, listed, from, descriptor] {
            if (!listed)
            {
                // The click has just unchecked the entry, yet it is still the current choice.
                action->setChecked(true);
                return;
            }
            LoadPreset(from == PresetEntry::User ? 1 : 0, descriptor);
            RebuildPresetMenus();
        });
        presets->addSeparator();
    }
    // The section title follows only if factory entries were added; the custom entry and its
    // separator do not count.
    int const before = presets->actions().size();
    addPresets(listing.factory, true);
    if (presets->actions().size() > before)
        presets->addSection(tr("User Settings"));
    addPresets(listing.user, false);
    manage->clear();
    manage->addAction(tr("Save As Preset"), this, &PresetGroupbox::SavePresetSelected);
    manage->addAction(tr("Delete"), this, &PresetGroupbox::DeletePresetSelected)->setEnabled(current.kind == PresetEntry::User);
    manage->addAction(tr("Rename"), this, &PresetGroupbox::RenamePresetSelected)->setEnabled(current.kind == PresetEntry::User);
    combo->setItemText(0, current.ComboText());
}

void PresetGroupbox::FactoryPresetSelected()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        LoadPreset(0, action->data().toString());
    // Rebuilt even if nothing was loaded: the click toggled a check mark, and buildMenus sets the
    // marks from current.
    RebuildPresetMenus();
}

void PresetGroupbox::UserPresetSelected()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        LoadPreset(1, action->data().toString());
    RebuildPresetMenus();
}

void PresetGroupbox::LoadPreset(int userSetting, QString const& descriptor)
{
    setFromDescriptor(descriptor);
    if (current.IsCustom())
        return;
    QVector<int> const keys = groupKeys();
    // The values as listed: the menu picked from shows that listing.
    PresetListing::File const* file = listedFile(current.kind, current.presetName);
    if (file && !file->header.parametersRead)
    {
        // Its values cannot be read: the group becomes custom.
        current.MakeCustom(PresetEntry::customWord());
        return;
    }
    if (file)
    {
        // Only keys the group's controls own are sent; the file's other entries, such as names and
        // descriptions, are passed over.
        FilterParameters const& parameters = file->header.parameters;
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
            for (int key : keys)
                if (key == it.key())
                    emit ValueChanged(key, it.value());
    }
    // A control may answer its new value with a change of its own, and ParameterControlChanged
    // then makes a factory choice custom. Setting the descriptor again undoes that before it is
    // reported.
    setFromDescriptor(descriptor);
    loadedDescriptor = current.Descriptor();
    emit ValueChanged(groupKey, current.Descriptor());
    emit AddUndoStep();
    emit PresetFinishedLoading(groupKey, userSetting == 1);
}

void PresetGroupbox::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != groupKey)
        return;
    // Only the latest value is kept until listingDone passes it in again.
    if (!listed)
    {
        pendingValue = val;
        valuePending = true;
        return;
    }
    setFromDescriptor(val.toString());
    combo->setItemText(0, current.DisplayName());
    RebuildPresetMenus();
}

void PresetGroupbox::ParameterControlChanged(int, QVariant)
{
    if (current.IsCustom())
        return;
    // During an undo the entry and menus stay as they are and the descriptor alone is sent.
    if (!undoing())
    {
        // A factory preset turns custom under its own name, so the box shows Glow* and the
        // descriptor becomes "Custom: Glow". A user preset stays the choice while its values
        // change.
        if (current.kind == PresetEntry::Factory)
        {
            QString const name = current.DisplayName();
            current.MakeCustom(name);
        }
        RebuildPresetMenus();
    }
    emit ValueChanged(groupKey, current.Descriptor());
}

bool PresetGroupbox::CurrentValuesMatchPreset()
{
    // A custom choice has no values to hold to, and true keeps VerifyPreset from acting.
    if (current.IsCustom())
        return true;
    GeneralFilter* general = GeneralFilter::instance();
    PresetListing::File const* file = listedFile(current.kind, current.presetName);
    if (!general || !file)
        return false;
    FilterParameters const now = general->parametersToSave();
    QVector<int> const keys = groupKeys();
    FilterParameters const& stored = file->header.parameters;
    // Only keys both in the file and in the group count: one the file lacks cannot cause a
    // mismatch.
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        for (int key : keys)
            if (key == it.key() && it.value() != now.value(key))
                return false;
    return true;
}

void PresetGroupbox::VerifyPreset()
{
    if (undoing() || !isVisible())
        return;
    // The preset's values come with the listing: checked once it is there.
    if (!listed)
    {
        verifyPending = true;
        return;
    }
    if (CurrentValuesMatchPreset())
        return;
    // presetName and the kind noted in previousKind survive this, so the menu can offer the preset
    // again.
    current.MakeCustom(PresetEntry::customWord());
    RebuildPresetMenus();
    // The parameters name what the box shows: a setting that no longer
    // matches the preset is not stored (or undone to) as that preset.
    emit ValueChanged(groupKey, current.Descriptor());
}

void PresetGroupbox::menu_hover(QAction* action)
{
    QString const tip = action->toolTip().isEmpty() ? action->text() : action->toolTip();
    QToolTip::showText(QCursor::pos(), tip, categoryMenus.value(action->text()));
}

// Like the three functions after it, this changes the entry and the menus without emitting
// ValueChanged itself.
void PresetGroupbox::MakeModeCustom()
{
    current.MakeCustom(PresetEntry::customWord());
    RebuildPresetMenus();
}

void PresetGroupbox::MakeModeCustomWithName(QString name)
{
    current.MakeCustom(name);
    RebuildPresetMenus();
}

// Expects a custom entry: previousKind is set by MakeCustom or construction, not by a recognised
// descriptor, so for another entry it may be an older one.
void PresetGroupbox::MakeModeNotCustom()
{
    current.kind = current.previousKind;
    if (!current.previousDisplayName.isEmpty())
        current.displayName = current.previousDisplayName;
    // An entry that was never anything but custom has Custom here and is taken for a user preset.
    if (current.kind == PresetEntry::Custom)
        current.kind = PresetEntry::User;
    RebuildPresetMenus();
}

void PresetGroupbox::MakeModeNotCustomWithName(QString name)
{
    current.kind = current.previousKind;
    if (!current.previousDisplayName.isEmpty())
        current.displayName = current.previousDisplayName;
    if (current.kind == PresetEntry::Custom)
        current.kind = PresetEntry::User;
    current.displayName = name;
    RebuildPresetMenus();
}

QString PresetGroupbox::userPresetPath(QString const& name) const
{
    return SettingFiles::settingFilePath(QString(), name, userBase, folder);
}

// Takes its parameters by value and returns the changed copy. Each text map is replaced by one
// that holds the current locale alone.
FilterParameters PresetGroupbox::localeTexts(QString const& name, QString const& description, FilterParameters parameters) const
{
    QString const locale = QLocale::system().name();
    parameters.insert(keys::SettingNames, QVariantMap{{locale, name}});
    parameters.insert(keys::SettingDescriptions, QVariantMap{{locale, description}});
    return parameters;
}

void PresetGroupbox::SavePresetSelected()
{
    GeneralFilter* general = GeneralFilter::instance();
    FilterParameters copy = general ? general->currentParameters : FilterParameters();
    QString proposed = current.DisplayName();
    if (proposed == PresetEntry::customWord())
        proposed = tr("New Setting");
    EditSettingsDlg dialog(this, proposed, QString(), QStringList(), QString(), false, offerAutoRotate);
    if (!runDialog(dialog))
        return;
    QString const name = dialog.nameEdit->text();
    QString const description = dialog.description();
    dialog.storeAutoRotateInParameters(copy);
    QString const path = userPresetPath(name);
    if (!SettingFiles::confirmReplace(this, path, name))
        return;
    FilterParameters file = localeTexts(name, description, FilterParameters());
    file.insert(keys::SettingCategories, QVariantMap{{QLocale::system().name(), QString()}});
    // From the copy only the keys of this group's controls go into the file.
    for (ParameterControl* control : controls)
        for (int key : control->GetParameterKeys())
            file.insert(key, copy.value(key));
    // The new file is complete before anything is replaced; a failed
    // write leaves the files and the choice as they were.
    if (!SettingFiles::writeReplacing(this, path, file, folder))
        return;
    // Listed first, or RebuildPresetMenus below would build menus without the new file.
    listUserFile(path, name, description, file);
    // The descriptor names the new file: its base name is the preset name.
    current = PresetEntry(PresetEntry::User, folder, QFileInfo(path).completeBaseName());
    // The shown name is the one typed in; the file's base name may differ from it.
    current.displayName = name;
    RebuildPresetMenus();
    emit ValueChanged(groupKey, current.Descriptor());
}

void PresetGroupbox::DeletePresetSelected()
{
    QString const name = current.DisplayName();
    if (!askDelete(tr("Are you sure you want to delete '") + name + tr("'? This operation cannot be undone")))
        return;
    if (!SettingFiles::deleteSettingFile(this, userPresetPath(name)))
        return;
    unlistUserFile(userPresetPath(name));
    current.MakeCustom(PresetEntry::customWord());
    // MakeCustom noted User as the kind before; with this name buildMenus offers no way back to
    // the deleted preset.
    current.presetName = QStringLiteral("Custom");
    RebuildPresetMenus();
}

void PresetGroupbox::RenamePresetSelected()
{
    QString const oldName = current.DisplayName();
    QString const oldPath = userPresetPath(oldName);
    FilterParameters parameters;
    SettingsFile::readSettingsFileParameters(oldPath, parameters);
    QString const locale = QLocale::system().name();
    QString const proposed = parameters.value(keys::SettingDescriptions).toMap().value(locale).toString();
    EditSettingsDlg dialog(this, oldName, QString(), QStringList(), proposed, false, false);
    if (!runDialog(dialog))
        return;
    QString const name = dialog.nameEdit->text();
    QString const description = dialog.description();
    QString const path = userPresetPath(name);
    if (!SettingFiles::confirmReplace(this, path, name))
        return;
    // The renamed file is written whole first; the old one goes only then.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // What was read from the old file goes along; only the two texts are set anew.
    FilterParameters const renamed = localeTexts(name, description, parameters);
    if (!SettingsFile::writeSettingsFile(path, renamed, folder))
    {
        ShellMessages::critical(this, tr("The file could not be written."));
        return;
    }
    // An old file that cannot go is reported; the rename stands.
    if (QFileInfo(path).absoluteFilePath() != QFileInfo(oldPath).absoluteFilePath() &&
        SettingFiles::deleteSettingFile(this, oldPath))
        unlistUserFile(oldPath);
    // If both names lead to the same file, nothing was deleted above and this replaces its entry
    // in the listing.
    listUserFile(path, name, description, renamed);
    current = PresetEntry(PresetEntry::User, folder, QFileInfo(path).completeBaseName());
    current.displayName = name;
    RebuildPresetMenus();
    emit ValueChanged(groupKey, current.Descriptor());
}

} // namespace amplon
