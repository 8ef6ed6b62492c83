/*
 * Ties a group of parameter controls to one named preset and lists a set's factory and user
 * presets in a menu for preview, choice, saving, renaming and deletion. entry_ holds the preset in
 * force; its text form, such as "User: Warm", travels in menu actions and as the value of key_.
 * Folders are scanned in the background, and a value arriving meanwhile waits for the scan's end.
 * Choosing a preset sends its values out as a batch, and later control changes decide whether it
 * still counts as unmodified. applying_ keeps the box from taking its own changes for the user's.
 */
#include "PresetGroupbox.h"

#include "BackgroundComputation.h"
#include "DisclosureLayout.h"
#include "EditParameterKeys.h"
#include "EditWindowServices.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "ParameterBatch.h"
#include "ParameterRegistry.h"
#include "PresetCheck.h"
#include "PresetComboBox.h"
#include "PresetNameTexts.h"
#include "PresetGroupboxDialogs.h"
#include "SettingsManager.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

QString customText()
{
    return PresetNameTexts::custom();
}

// Menu texts take a single ampersand as a shortcut marker, so a preset named "Black & White" goes
// in as "Black && White" to show its ampersand.
QString doubled(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Takes doubled() back where a menu text is compared with a stored name or handed out as a
// category.
QString undoubled(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Maps a set name to the box that registered last for it. The pointers are not owned, so a box has
// to take its own entry out before it goes.
QHash<QString, PresetGroupbox*>& registry()
{
    static QHash<QString, PresetGroupbox*> boxes;
    return boxes;
}

// Built at the first call and not at program start, because pixmaps need a running application
// object; later calls share the same icon.
const QIcon& manageIcon()
{
    static const QIcon icon = [] {
        QIcon built;
        built.addFile(QStringLiteral("res:manage_preset.png"), QSize(), QIcon::Normal, QIcon::Off);
        built.addFile(QStringLiteral("res:manage_preset_disabled.png"), QSize(), QIcon::Disabled, QIcon::Off);
        built.addFile(QStringLiteral("res:manage_preset_active.png"), QSize(), QIcon::Active, QIcon::Off);
        return built;
    }();
    return icon;
}

// The default folder steps in both when there is no settings manager and when the manager returns
// an empty folder.
QString settingsFolder(bool user)
{
    SettingsManager* library = SettingsManager::instance();
    const QString folder = library ? (user ? library->userSettingsFolder() : library->factorySettingsFolder())
                                   : QString();
    if (!folder.isEmpty())
        return folder;
    return user ? SettingsManager::defaultUserSettingsFolder() : SettingsManager::defaultFactorySettingsFolder();
}

// A map parameter travels in a preset as "name -=- type -=- value" triples.
QVariantMap decodeMap(const QString& text)
{
    const QStringList parts = text.split(QStringLiteral(" -=- "));
    QVariantMap map;
    // Three parts make one entry: "a -=- int -=- 5" gives the key a with the integer 5. The bound
    // i + 2 drops an incomplete triple at the end, so a text with fewer than three parts gives an
    // empty map.
    for (int i = 0; i + 2 < parts.size(); i += 3) {
        QVariant value(parts.at(i + 2));
        const int type = int(QVariant::nameToType(parts.at(i + 1).toLatin1().constData()));
        // An unknown type name leaves the value as the string it was read as.
        if (type != int(QVariant::Invalid))
            value.convert(type);
        map.insert(parts.at(i), value);
    }
    return map;
}

// A preset file that is not there is read quietly: the plain custom state
// names one that never exists, and missing factory presets are told once,
// at start, not once for every box. The user's own presets are read only
// from the user's own regular files.
bool readPresetFile(const QString& path, MediaParams& params, bool own)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    QString error;
    if (own ? PresetCheck::loadOwnFile(path, params, false, &error) : MediaParams::loadFromFile(path, params, false))
        return true;
    // error is handed to loadOwnFile() alone, so a factory file that fails to load is not logged
    // from here.
    if (!error.isEmpty())
        LogToConsole(QStringLiteral("PresetGroupbox: %1").arg(error));
    return false;
}

// A missing flag counts as unmodified, so two edits can be compared whether or not the flag was
// ever stored in them.
bool settingModified(const MediaParams& params)
{
    const QVariant value = params.value(EditKey::SettingModified);
    return value.canConvert<bool>() && value.toBool();
}

} // namespace

// ---------------------------------------------------------------- entries

PresetGroupbox::PresetEntry::PresetEntry() : name(QStringLiteral("Custom")) {}

// displayName is left empty and is read from the file when isCustom() or comboText() first needs
// it, so building entries for a whole menu opens no files.
PresetGroupbox::PresetEntry::PresetEntry(int kind, const QString& set, const QString& fileBaseName)
    : kind(kind), previousKind(kind), name(SettingsManager::escapeFileName(fileBaseName)), set(set)
{
}

QString PresetGroupbox::PresetEntry::toString() const
{
    // Indexed by kind, so the order has to follow the values of the enum. A kind outside the range
    // would read past the table and gives the bare name instead.
    static const char* const prefixes[] = {"Factory: ", "User: ", "Custom_Factory: ", "Custom: "};
    if (kind < Factory || kind > Custom)
        return name;
    return QLatin1String(prefixes[kind]) + name;
}

// Reverses toString(): "User: Warm" becomes kind User with the name "Warm", and the display texts
// then come from that preset's file. Empty text gives a Factory entry without a name. Text with no
// known prefix gives the plain custom state, which is named "Custom" and has no preset behind it.
void PresetGroupbox::PresetEntry::fromString(const QString& set, const QString& text)
{
    kind = Factory;
    displayName.clear();
    category.clear();
    name.clear();
    this->set = set;
    if (text.isEmpty())
        return;
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    static const struct
    {
        const char* prefix;
        int kind;
    } prefixes[] = {{"Factory:", Factory}, {"User:", User}, {"Custom:", Custom}, {"Custom_Factory:", Custom_Factory}};
    int found = -1;
    for (const auto& p : prefixes) {
        // The whole first word is compared, so "Custom_Factory:" cannot be taken for "Custom:".
        if (!words.isEmpty() && words.first() == QLatin1String(p.prefix))
            found = p.kind;
    }
    if (found < 0) {
        previousKind = Factory;
        previousDisplayName.clear();
        kind = Custom;
        displayName = customText();
        name = SettingsManager::escapeFileName(QStringLiteral("Custom"));
        return;
    }
    kind = found;
    name = words.mid(1).join(QLatin1Char(' '));
    // Opens the preset file, so parsing a prefixed text costs a file read; SetValueWithKey()
    // spares it when the text has not changed.
    loadDisplayInfo();
}

void PresetGroupbox::PresetEntry::assign(int kind, const QString&, const QString& displayName,
                                         const QString& category, const QString& fileBaseName)
{
    // Records what the entry was before it turned Custom. A further assign() to Custom leaves the
    // record alone, so the custom state does not overwrite it with itself.
    if (kind == Custom && this->kind != Custom) {
        previousKind = this->kind;
        previousDisplayName = this->displayName;
    }
    this->kind = kind;
    this->displayName = displayName;
    this->category = category;
    name = SettingsManager::escapeFileName(fileBaseName);
}

void PresetGroupbox::PresetEntry::loadDisplayInfo()
{
    // Set before anything can fail: a missing or unreadable file, or one without texts for this
    // set, shows as custom. Having a name here also keeps the callers that test for an empty
    // displayName from opening the file again.
    displayName = customText();
    category.clear();
    const QString path = filePath();
    if (path.isEmpty())
        return;
    MediaParams params;
    if (!readPresetFile(path, params, isUserFile()))
        return;
    QString readName, readCategory, readDescription;
    if (params.settingInfo(set, readName, readCategory, readDescription)) {
        displayName = readName;
        category = readCategory;
        description = readDescription;
    }
}

// The modified kinds lead to the file of the preset they came from: "Custom: Warm" gives the same
// Warm.r1o in the user folder as "User: Warm", and "Custom_Factory: Warm" the one in the factory
// folder. An empty result means that the entry names no file.
QString PresetGroupbox::PresetEntry::filePath() const
{
    QString folder;
    if (kind == User || kind == Custom)
        folder = settingsFolder(true);
    else if (kind == Factory || kind == Custom_Factory)
        folder = settingsFolder(false);
    else
        return QString();
    // The name comes from an edit or a sidecar: one that would reach out of
    // the set's folder ("../x") names no file.
    if (name.contains(QLatin1Char('/')))
        return QString();
    return folder + QLatin1Char('/') + set + QLatin1Char('/') + name + QStringLiteral(".r1o");
}

// Not const, as it may have to load the display name. A Factory or User entry whose file could not
// be read counts as custom too, because loadDisplayInfo() left the custom text as its name;
// applyPreset() relies on this to stop before it applies anything.
bool PresetGroupbox::PresetEntry::isCustom()
{
    if (kind == Custom_Factory || kind == Custom)
        return true;
    if (displayName.isEmpty())
        loadDisplayInfo();
    return displayName == customText();
}

// A modified preset keeps its name and gains an asterisk: with the display name "Warm",
// Custom_Factory gives "Warm*" and Factory gives "Warm". The plain custom state has the custom
// text as its name and gets no asterisk.
QString PresetGroupbox::PresetEntry::comboText()
{
    if (displayName.isEmpty())
        loadDisplayInfo();
    if (isCustom() && displayName != customText())
        return displayName + QLatin1Char('*');
    return displayName;
}

// ---------------------------------------------------------------- group box

PresetGroupbox::PresetGroupbox(int key, int disclosureKey, EditWindowServices* window, const QString& title,
                               const QString& toolTip, const QString& set, bool addDisclosure, bool hoverPreview,
                               bool revealable, QWidget* parent)
    : ParameterControl(parent), key_(key), hoverPreview_(hoverPreview), set_(set), window_(window),
      toolTip_(toolTip)
{
    setObjectName(QStringLiteral("presetGroupBox"));
    // The values of a preset leave through the batch and not through the single controls; its two
    // signals are passed on as the box's own.
    batch_ = new ParameterBatch(this);
    connect(batch_, &ParameterBatch::ValuesChanged, this, &ParameterControl::ValuesChanged);
    connect(batch_, &ParameterBatch::AddUndoStep, this, &PresetGroupbox::AddUndoStep);
    factoryFolder_ = settingsFolder(false);
    userFolder_ = settingsFolder(true);

    presetsMenu_ = new QMenu(this);
    manageMenu_ = new QMenu(this);

    mainLayout_ = new QVBoxLayout(this);
    mainLayout_->setContentsMargins(0, 0, 0, 0);
    mainLayout_->setSpacing(2);
    contentLayout_ = new QVBoxLayout;
    contentLayout_->setContentsMargins(5, verticalMargin_, 2, verticalMargin_);
    if (!title.isEmpty()) {
        titleBox_ = new QGroupBox(title, this);
        titleBox_->setObjectName(set + QStringLiteral("GroupBox"));
        titleBox_->setLayout(contentLayout_);
        // The program's style sheet keeps no room for a group's title: the
        // rows start below it, as the colour panel's sections do.
        contentLayout_->setContentsMargins(5, titleBox_->fontMetrics().height() + verticalMargin_, 2,
                                           verticalMargin_);
        mainLayout_->addWidget(titleBox_);
        if (revealable) {
            titleBox_->setProperty("Revealable", true);
            titleBox_->setCheckable(true);
            titleBox_->setChecked(false);
        }
    } else {
        mainLayout_->addLayout(contentLayout_);
    }

    column_ = new QWidget(titleBox_ ? static_cast<QWidget*>(titleBox_) : this);
    disclosureLayout_ = new DisclosureLayout(disclosureKey, column_);
    disclosureLayout_->setSpacing(2);
    if (addDisclosure)
        contentLayout_->addLayout(disclosureLayout_);
    if (titleBox_ && revealable) {
        // Hidden by hand, because the group box was unchecked before the connection below existed
        // and its toggled signal did not reach the column.
        column_->setVisible(false);
        connect(titleBox_, &QGroupBox::toggled, column_, &QWidget::setVisible);
    }

    label_ = new QLabel(tr("Preset: "), this);
    label_->setToolTip(tr("Preset for the controls below"));

    manageButton_ = new QToolButton(this);
    manageButton_->setPopupMode(QToolButton::InstantPopup);
    manageButton_->setIcon(manageIcon());
    manageButton_->setMenu(manageMenu_);
    manageButton_->setObjectName(QStringLiteral("managePresetButton"));
    manageButton_->setToolTip(tr("Manage Presets"));
    manageButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    manageButton_->setAutoRaise(true);

    combo_ = new PresetComboBox(this);
    combo_->setWindow(window_);
    combo_->setFocusPolicy(Qt::StrongFocus);
    combo_->setToolTip(toolTip);
    combo_->setFrame(true);
    combo_->setHoverPreview(hoverPreview);
    // updateMenuState() rewrites the text of item 0, so this one item has to exist before the
    // first scan ends.
    combo_->addItem(entry_.comboText());
    // Opening the menu takes a snapshot, hovering applies presets on trial, and closing brings the
    // snapshot back. Without the preview nothing is applied on trial, so there is nothing to
    // restore.
    if (hoverPreview) {
        connect(combo_, &PresetComboBox::menuExpanded, this, &PresetGroupbox::SaveParameters);
        connect(combo_, &PresetComboBox::menuCollapsed, this, &PresetGroupbox::RestoreParameters);
        connect(presetsMenu_, &QMenu::hovered, this, &PresetGroupbox::menu_hover);
    }
    connect(combo_, &PresetComboBox::movetoItem, this, &PresetGroupbox::PresetSelected);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(label_);
    header->addWidget(combo_, 2);
    header->addSpacing(6);
    header->addWidget(manageButton_);
    header->addStretch();
    disclosureLayout_->setHeader(header);

    setFocusProxy(combo_);
    // A second box for the same set replaces the first one here, and find() then returns the newer
    // box.
    registry().insert(set_, this);
    // The factory folder lies below the installation prefix, which is only
    // read: a set without factory presets has no folder there.
    QDir().mkpath(userFolder_ + QLatin1Char('/') + set_);
    InitMenus();
}

PresetGroupbox::~PresetGroupbox()
{
    if (scanId_ != -1)
        BackgroundComputation::cancel(scanId_);
    scanId_ = -1;
    // A later box of the same set may have taken the entry over.
    auto it = registry().find(set_);
    if (it != registry().end() && it.value() == this)
        registry().erase(it);
    // The menu and the combo box are both children, which the base class deletes after this body.
    // Detaching while both still exist means the order of their deletion does not matter to the
    // combo box.
    combo_->detachMenu();
}

// May be null when no window was given, so callers test the result and go on with empty
// parameters.
EditWindowServices* PresetGroupbox::window() const
{
    return window_ ? window_ : EditWindowServices::installed();
}

PresetGroupbox* PresetGroupbox::find(const QString& set)
{
    return registry().value(set, nullptr);
}

QVector<int> PresetGroupbox::GetParameterKeys() const
{
    return {key_};
}

void PresetGroupbox::ResetToDefaults()
{
    for (const QPointer<QObject>& control : controls_) {
        if (auto* parameterControl = qobject_cast<ParameterControl*>(control.data()))
            parameterControl->ResetToDefaults();
    }
    ParameterControl::ResetToDefaults();
}

// With addToDisclosure false the widget is wired up but not laid out. A widget that is no
// ParameterControl can be laid out, yet takes no part in presets.
void PresetGroupbox::addControl(QWidget* control, bool alwaysVisible, bool addToDisclosure)
{
    if (!control)
        return;
    if (addToDisclosure)
        disclosureLayout_->addControlWidget(control, alwaysVisible);
    connectControl(control);
}

// Links both ways: the control's changes reach ParameterControlChanged(), and the box's
// ValueChanged, which carries key_, reaches the control's SetValueWithKey(). A control may answer
// at once, which is why applyPreset() raises applying_ around its signal.
void PresetGroupbox::connectControl(QObject* control)
{
    auto* parameterControl = qobject_cast<ParameterControl*>(control);
    if (!parameterControl)
        return;
    connect(parameterControl, &ParameterControl::ValueChanged, this, &PresetGroupbox::ParameterControlChanged);
    connect(this, &ParameterControl::ValueChanged, parameterControl, &ParameterControl::SetValueWithKey);
    controls_.append(control);
}

// Controls are held by QPointer, so one that was deleted elsewhere has turned null, fails the cast
// and drops out of the list.
QList<ParameterControl*> PresetGroupbox::controls() const
{
    QList<ParameterControl*> list;
    for (const QPointer<QObject>& control : controls_) {
        if (auto* parameterControl = qobject_cast<ParameterControl*>(control.data()))
            list.append(parameterControl);
    }
    return list;
}

void PresetGroupbox::setLabelVisible(bool visible)
{
    label_->setVisible(visible);
}

// The box deletes a divider when another replaces it, but not when the same one is set again. The
// new divider stays hidden until the box's next show event, and from then on appears and
// disappears with the box.
void PresetGroupbox::setDivider(QWidget* divider)
{
    if (divider_ && divider_ != divider)
        delete divider_.data();
    divider_ = divider;
    if (divider_)
        divider_->hide();
}

void PresetGroupbox::showEvent(QShowEvent* event)
{
    ParameterControl::showEvent(event);
    if (divider_)
        divider_->show();
}

void PresetGroupbox::hideEvent(QHideEvent* event)
{
    ParameterControl::hideEvent(event);
    if (divider_)
        divider_->hide();
}

void PresetGroupbox::setKeyExclusion(bool exclude, const QList<int>& keys)
{
    keyExclusion_ = exclude;
    excludedKeys_ = keys;
}

// Decides which keys a preset may write, compare and save. With exclusion on, these are the
// registry's keys without the excluded ones: 1, 2, 3, 4 with 2 excluded gives 1, 3, 4. Otherwise
// they are the keys of the connected controls in order of connection, and a key shared by two
// controls appears twice.
QList<int> PresetGroupbox::controlledKeys() const
{
    QList<int> keys;
    if (keyExclusion_) {
        keys = ParameterRegistry::instance().parameterIds();
        std::sort(keys.begin(), keys.end());
        for (const int excluded : excludedKeys_)
            keys.removeAll(excluded);
        return keys;
    }
    for (ParameterControl* control : controls()) {
        for (const int key : control->GetParameterKeys())
            keys.append(key);
    }
    return keys;
}

// Read from the submenus, whose keys hold doubled ampersands. The list is empty while a scan runs,
// but the manage button is disabled for that time.
QStringList PresetGroupbox::userCategories() const
{
    QStringList categories;
    for (auto it = userSubmenus_.cbegin(); it != userSubmenus_.cend(); ++it) {
        if (it.value())
            categories.append(undoubled(it.key()));
    }
    return categories;
}

// ---------------------------------------------------------------- menus

void PresetGroupbox::loadPresetFolder(const QString& folder, PresetFiles& files, bool own)
{
    // Runs on a pool thread, so it works on its arguments alone and touches neither members nor
    // widgets.
    const QFileInfoList entries = QDir(folder, QStringLiteral("*.r1o")).entryInfoList(QDir::Files);
    for (const QFileInfo& info : entries) {
        // Read in place: a copied edit loses the set it names. An unreadable
        // file stays empty and is left out of the menu.
        if (own)
            PresetCheck::loadOwnFile(info.absoluteFilePath(), files[info.fileName()], false);
        else
            MediaParams::loadFromFile(info.absoluteFilePath(), files[info.fileName()], false);
    }
}

// Empties the menus at once and fills them when the scan ends. Until then scanId_ differs from -1,
// the header row is disabled and SetValueWithKey() puts incoming values aside. A call during a
// scan drops that scan and starts over, so the menus show the folders as they are after the latest
// change.
void PresetGroupbox::InitMenus()
{
    presetsMenu_->clear();
    // QMenu::clear() removes the entries of the submenus but does not delete the submenus
    // themselves, which addMenu() made children of the menu.
    for (QMenu* menu : factorySubmenus_)
        delete menu;
    for (QMenu* menu : userSubmenus_)
        delete menu;
    factorySubmenus_.clear();
    userSubmenus_.clear();
    // Both pointers refer to actions that have just been deleted.
    combo_->setCurrentAction(nullptr);
    lastHoveredAction_ = nullptr;
    const QString factorySet = factoryFolder_ + QLatin1Char('/') + set_;
    const QString userSet = userFolder_ + QLatin1Char('/') + set_;
    // The folders may hold hundreds of presets, on a network home: they
    // are read on the pool, after a save or rename as at the start.
    if (scanId_ != -1)
        BackgroundComputation::cancel(scanId_);
    // A value given meanwhile waits for this listing's end instead.
    combo_->setEnabled(false);
    label_->setEnabled(false);
    manageButton_->setEnabled(false);
    // The worker fills these two maps and the finishing step reads them; shared ownership keeps
    // them alive until the last callback that holds them is gone.
    auto factory = std::make_shared<PresetFiles>();
    auto user = std::make_shared<PresetFiles>();
    scanId_ = BackgroundComputation::start(
        QStringLiteral("PresetGroupbox::InitMenus"),
        [factory, user, factorySet, userSet](int) {
            loadPresetFolder(factorySet, *factory, false);
            loadPresetFolder(userSet, *user, true);
        },
        // Never runs once the box cancelled the scan in its destructor.
        [this, factory, user](int) {
            listPresets(*factory, *user);
            // Has to be -1 before the waiting value is delivered below, or SetValueWithKey() would
            // put it aside again with no scan left to deliver it.
            scanId_ = -1;
            combo_->setEnabled(true);
            label_->setEnabled(true);
            manageButton_->setEnabled(true);
            if (valuePending_) {
                const QVariant value = pendingValue_;
                pendingValue_ = QVariant();
                valuePending_ = false;
                SetValueWithKey(key_, value);
            }
        },
        [factory, user] {
            factory->clear();
            user->clear();
        },
        0);
}

void PresetGroupbox::listPresets(const PresetFiles& factory, const PresetFiles& user)
{
    // The heading sets the user's presets apart from the factory ones, so it is left out when no
    // factory preset was listed.
    if (addPresetActions(PresetEntry::Factory, factory, presetsMenu_, factorySubmenus_))
        presetsMenu_->addSection(tr("User Settings"));
    addPresetActions(PresetEntry::User, user, presetsMenu_, userSubmenus_);
    updateMenuState();
}

// Adds an action for each file that has texts for this set and reports whether there was one. The
// action shows the name from those texts, while its data holds the file's base name, as in "User:
// Warm" for Warm.r1o; the selection slots and the hover preview parse that data back with
// fromString().
bool PresetGroupbox::addPresetActions(int kind, const PresetFiles& files, QMenu* menu,
                                      QMap<QString, QMenu*>& submenus)
{
    bool listed = false;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QString name, category, description;
        if (!it.value().settingInfo(set_, name, category, description))
            continue;
        listed = true;
        QMenu* target = menu;
        const QString categoryText = doubled(category);
        if (!categoryText.isEmpty()) {
            // A reference into the map: a new category inserts a null pointer, which the next
            // lines fill in place. Factory and user presets come with separate maps, so a category
            // found in both gets two submenus.
            QMenu*& submenu = submenus[categoryText];
            if (!submenu)
                submenu = menu->addMenu(categoryText);
            target = submenu;
        }
        QString base = it.key();
        if (base.endsWith(QLatin1String(".r1o")))
            base.chop(4);
        QAction* action = target->addAction(doubled(name));
        connect(action, &QAction::triggered, this,
                kind == PresetEntry::Factory ? &PresetGroupbox::FactoryPresetSelected
                                             : &PresetGroupbox::UserPresetSelected);
        if (!description.isEmpty())
            action->setToolTip(description);
        action->setCheckable(true);
        action->setData(PresetEntry(kind, set_, base).toString());
    }
    return listed;
}

// Brings the check marks, the combo box text and the manage menu in line with entry_. It applies
// no values and emits none of the box's own signals, so it can follow a change of the entry
// without starting another one.
void PresetGroupbox::updateMenuState()
{
    const bool custom = entry_.kind == PresetEntry::Custom_Factory || entry_.kind == PresetEntry::Custom;
    if (!custom && entry_.displayName.isEmpty())
        entry_.loadDisplayInfo();
    const bool none = custom || entry_.displayName == customText();
    // Compares shown names, with the doubled ampersands undone. In the custom state each checkable
    // action is unchecked, while the combo box keeps the current action it had. Headings and
    // submenu titles are not checkable and are passed over.
    auto mark = [&](QAction* action) {
        if (!action->isCheckable())
            return;
        const bool checked = !none && undoubled(action->text()) == entry_.displayName;
        action->setChecked(checked);
        if (checked)
            combo_->setCurrentAction(action);
    };
    for (QAction* action : presetsMenu_->actions()) {
        if (action->menu()) {
            for (QAction* inner : action->menu()->actions())
                mark(inner);
        }
        mark(action);
    }
    // Handed over again after a rebuild, because the combo box also watches the submenus and these
    // may be new.
    combo_->setMenu(presetsMenu_);
    combo_->setItemText(0, entry_.comboText());

    // The three actions are made once and kept: one of them may be the
    // action whose trigger is being delivered right now.
    if (manageMenu_->actions().isEmpty()) {
        manageMenu_->addAction(tr("Save As Preset"), this, &PresetGroupbox::SavePresetSelected);
        manageMenu_->addAction(tr("Delete"), this, &PresetGroupbox::DeletePresetSelected);
        manageMenu_->addAction(tr("Rename"), this, &PresetGroupbox::RenamePresetSelected);
    }
    // Deleting and renaming need an unmodified user preset; in the other states just saving is
    // offered. Index 0 is the save action, so the order in which the three are added matters.
    const bool user = entry_.kind == PresetEntry::User;
    const QList<QAction*> actions = manageMenu_->actions();
    for (int i = 0; i < actions.size(); ++i) {
        actions.at(i)->setData(QVariant(entry_.displayName));
        actions.at(i)->setEnabled(i == 0 || user);
    }
}

// ---------------------------------------------------------------- applying

void PresetGroupbox::applyPreset(int kind, const QString& text, bool hoverOnly, bool addUndoStep)
{
    // The text alone decides what is loaded, and kind serves the final signal. Even a hover
    // replaces entry_, which RestoreParameters() later puts back from savedEntry_.
    entry_.fromString(set_, text);
    if (entry_.isCustom())
        return;
    MediaParams preset;
    if (readPresetFile(entry_.filePath(), preset, entry_.isUserFile())) {
        // Taken before applyParameters() changes the window's edit, because rememberPresetValues()
        // needs the earlier values for keys the preset does not hold.
        const MediaParams before = window() ? window()->currentParameters() : MediaParams();
        applyParameters(preset);
        if (!hoverOnly)
            rememberPresetValues(preset, before);
    }
    if (!hoverOnly) {
        // applyParameters() lowered the flag at its end, so it is raised again for the controls
        // that answer the signal below.
        applying_ = true;
        // Parsed once more, since signals sent while applying may have come back through
        // SetValueWithKey(), which applying_ does not hold back, and changed entry_.
        entry_.fromString(set_, text);
        emit ValueChanged(key_, QVariant(entry_.toString()));
        applying_ = false;
        if (addUndoStep)
            emit AddUndoStep(QVariant(key_));
        // Makes the chosen preset the state that closing the menu returns to; with the older
        // snapshot RestoreParameters() would undo the choice.
        SaveParameters();
    }
    emit PresetFinishedLoading(key_, kind == PresetEntry::User);
}

// Sends those values of params that belong to controlledKeys() as one batch. Controlled keys
// missing from params are not written, and values for other keys are ignored. applying_ stays up
// throughout, so that changes coming back from the controls do not mark the preset as modified.
void PresetGroupbox::applyParameters(const MediaParams& params)
{
    applying_ = true;
    batch_->beginBatch();
    const QList<int> keys = controlledKeys();
    const QHash<int, QVariant> values = params.currentLayer().values;
    const ParameterRegistry& registry = ParameterRegistry::instance();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QVariant value = it.value();
        // A map parameter may arrive in its text form; the registry tells which keys take a map,
        // and the text is decoded before it is sent.
        if (value.type() == QVariant::String && registry.parameterAttribute(it.key()) == int(QVariant::Map))
            value = decodeMap(value.toString());
        for (const int key : keys) {
            if (key == it.key())
                batch_->addValue(key, value);
        }
    }
    batch_->endBatch(QVariant());
    if (copyToControls_)
        emit copyParametersToUI();
    applying_ = false;
}

// Records what each controlled key should hold while the preset is unmodified. If the preset sets
// key 10 to 5 and has no key 11, which stood at 3, the record is 10 = 5 and 11 = 3, so moving
// either one marks the preset as modified. The record is filed under the text of entry_, which
// must be set beforehand.
void PresetGroupbox::rememberPresetValues(const MediaParams& preset, const MediaParams& before)
{
    presetValues_.clear();
    const QHash<int, QVariant> values = preset.currentLayer().values;
    for (const int key : controlledKeys())
        presetValues_.insert(key, values.contains(key) ? values.value(key) : before.value(key));
    presetValuesFor_ = entry_.toString();
}

bool PresetGroupbox::matchesPresetValues(const MediaParams& current)
{
    // Modified kinds are looked up under their original: "Custom_Factory: Warm" becomes "Factory:
    // Warm". Turning modified and back therefore keeps the remembered values and does not read the
    // file again.
    PresetEntry stored = entry_;
    stored.kind = stored.kind == PresetEntry::Custom_Factory ? PresetEntry::Factory
                  : stored.kind == PresetEntry::Custom       ? PresetEntry::User
                                                             : stored.kind;
    if (presetValuesFor_ != stored.toString()) {
        // The entry came with an image's edit: the preset's own values, the
        // registered defaults where it holds none.
        presetValues_.clear();
        presetValuesFor_ = stored.toString();
        MediaParams preset;
        const bool read = readPresetFile(stored.filePath(), preset, stored.isUserFile());
        // If the file cannot be read, the map is empty and each controlled key is compared with
        // its registered default.
        const QHash<int, QVariant> values = read ? preset.currentLayer().values : QHash<int, QVariant>();
        for (const int key : controlledKeys())
            presetValues_.insert(key, values.contains(key) ? values.value(key)
                                                           : ParameterRegistry::instance().defaultValue(key));
    }
    for (auto it = presetValues_.cbegin(); it != presetValues_.cend(); ++it) {
        if (current.value(it.key()) != it.value())
            return false;
    }
    return true;
}

void PresetGroupbox::FactoryPresetSelected()
{
    // The preset is known only from the action that sent the signal, so a direct call finds no
    // sender and does nothing.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    applyPreset(PresetEntry::Factory, action->data().toString(), false, true);
    updateMenuState();
}

void PresetGroupbox::UserPresetSelected()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    applyPreset(PresetEntry::User, action->data().toString(), false, true);
    updateMenuState();
}

// Steps in the combo box reach factory and user presets through this one slot, so the kind is read
// from the action's text.
void PresetGroupbox::PresetSelected(QAction* item)
{
    if (!item)
        return;
    const QString text = item->data().toString();
    PresetEntry parsed;
    parsed.fromString(set_, text);
    applyPreset(parsed.kind, text, false, true);
    updateMenuState();
}

void PresetGroupbox::menu_hover(QAction* action)
{
    // A preview reads a file and sends a batch, so a repeated signal for the same action is
    // dropped.
    if (action == lastHoveredAction_)
        return;
    lastHoveredAction_ = action;
    // Submenu titles and headings carry no data and leave the last preview standing.
    if (action && !action->data().toString().isEmpty())
        HoverThisSetting(action->data().toString());
}

void PresetGroupbox::HoverThisSetting(QString preset_name)
{
    PresetEntry parsed;
    parsed.fromString(set_, preset_name);
    // The undo flag has no effect here, as applyPreset() looks at it only when hoverOnly is false.
    applyPreset(parsed.kind, preset_name, true, true);
}

// Takes the snapshot for RestoreParameters() in parts that belong together: the controls' values
// with the modified flag, entry_, and the value the window holds for key_. This happens when the
// menu opens and again once a preset is applied for good.
void PresetGroupbox::SaveParameters()
{
    const MediaParams current = window() ? window()->currentParameters() : MediaParams();
    const QHash<int, QVariant> values = current.currentLayer().values;
    savedParameters_.reset();
    for (ParameterControl* control : controls()) {
        for (const int key : control->GetParameterKeys()) {
            if (values.contains(key))
                savedParameters_.setValue(key, values.value(key));
        }
    }
    // Stored even when the edit holds no such flag, so that an unmodified state can be restored as
    // well.
    savedParameters_.setValue(EditKey::SettingModified, settingModified(current));
    savedEntry_ = entry_;
    savedKeyValue_ = current.value(key_);
}

bool PresetGroupbox::windowHoldsSavedState() const
{
    // Without a window there is no edit to compare with, so RestoreParameters() has to send the
    // saved values itself.
    if (!window())
        return false;
    const MediaParams current = window()->currentParameters();
    // The flag is compared as a truth value, so a missing one equals a stored false. The loop
    // below compares raw values and leaves the flag out for that reason.
    if (current.value(key_) != savedKeyValue_ || settingModified(current) != settingModified(savedParameters_))
        return false;
    const QHash<int, QVariant> saved = savedParameters_.currentLayer().values;
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        if (it.key() != EditKey::SettingModified && current.value(it.key()) != it.value())
            return false;
    }
    return true;
}

void PresetGroupbox::RestoreParameters()
{
    // The editing window puts its own edit back when it ends the preview;
    // the same values sent again would arrive as the user's change and mark
    // an edit modified that the closed menu left as it was.
    if (windowHoldsSavedState()) {
        entry_ = savedEntry_;
    } else {
        applyParameters(savedParameters_);
        entry_ = savedEntry_;
        emit ValueChanged(key_, QVariant(entry_.toString()));
        // Comes last, because the values sent above can mark the edit as modified; this puts the
        // earlier flag back.
        if (window())
            window()->setSettingModified(settingModified(savedParameters_));
    }
    emit PresetFinishedLoading(key_, entry_.kind == PresetEntry::User);
}

// Takes over a preset text from outside and updates the display. The preset's values are not
// applied here, and no signal of the box is emitted.
void PresetGroupbox::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != key_)
        return;
    // If several values arrive during one scan, the latest replaces the earlier ones.
    if (scanId_ != -1) {
        pendingValue_ = val;
        valuePending_ = true;
        return;
    }
    const QString text = val.toString();
    // An unchanged text needs no new read of the preset file. The set is tested too, so an entry
    // not yet parsed for this set is parsed even if its text agrees.
    if (text == entry_.toString() && entry_.set == set_)
        return;
    entry_.fromString(set_, text);
    updateMenuState();
}

// Moves entry_ between a preset and its modified form, then announces it even if it stayed the
// same. "Factory: Warm" with one value moved becomes "Custom_Factory: Warm" and shows as "Warm*";
// moving the value back makes it "Factory: Warm" again. User and Custom form a pair in the same
// way.
void PresetGroupbox::ParameterControlChanged(int in_key, QVariant val)
{
    if (applying_)
        return;
    // During undo or redo the kind is left as it is, and the entry is still announced below.
    if (!window() || !window()->undoRedoInProgress()) {
        MediaParams current = window() ? window()->currentParameters() : MediaParams();
        // Laid over the window's parameters so that the comparison counts the new value even if
        // the window does not hold it yet.
        current.setValue(in_key, val);
        const int kind = entry_.kind;
        // The plain custom state has no preset to return to and is left alone. A Custom entry with
        // another name still leads to a user preset's file.
        const bool plainCustom = kind == PresetEntry::Custom && entry_.name == QLatin1String("Custom");
        if (!plainCustom && (kind == PresetEntry::Factory || kind == PresetEntry::User || kind == PresetEntry::Custom_Factory
                             || kind == PresetEntry::Custom)) {
            if (entry_.displayName.isEmpty())
                entry_.loadDisplayInfo();
            // Compared with the values the preset set, not with the registered
            // defaults: a preset Warm stays Warm until one of its values moves.
            const bool matches = matchesPresetValues(current);
            int next = kind;
            if (!matches && kind == PresetEntry::Factory)
                next = PresetEntry::Custom_Factory;
            else if (!matches && kind == PresetEntry::User)
                next = PresetEntry::Custom;
            else if (matches && kind == PresetEntry::Custom_Factory)
                next = PresetEntry::Factory;
            else if (matches && kind == PresetEntry::Custom)
                next = PresetEntry::User;
            if (next != kind) {
                // The display name is passed on unchanged; the new kind alone makes comboText()
                // add or drop the asterisk.
                entry_.assign(next, set_, entry_.displayName, entry_.category, entry_.name);
                updateMenuState();
            }
        }
    }
    emit ValueChanged(key_, QVariant(entry_.toString()));
}

// ---------------------------------------------------------------- managing

QString PresetGroupbox::userPresetPath(const QString& category, const QString& name) const
{
    return SettingsManager::presetFilePath(category, name, userFolder_, set_, QString(), false);
}

// Logs the missing dialogs with the action that needed them; on null the callers return before
// they change anything.
PresetGroupboxDialogs* PresetGroupbox::installedDialogs(const QString& what) const
{
    PresetGroupboxDialogs* dialogs = PresetGroupboxDialogs::installed();
    if (!dialogs)
        LogToConsole(QStringLiteral("PresetGroupbox %1: %2 needs the preset dialogs, which are not installed")
                         .arg(set_, what));
    return dialogs;
}

void PresetGroupbox::showWriteFailure(const QString& text)
{
    LvMessageBox::critical(this, tr("Lumivane"), text, QMessageBox::Ok);
}

void PresetGroupbox::SavePresetSelected()
{
    PresetGroupboxDialogs* dialogs = installedDialogs(QStringLiteral("saving"));
    if (!dialogs)
        return;
    // Read before the dialogs open, so the values written are those in force when saving was
    // chosen.
    const MediaParams current = window() ? window()->currentParameters() : MediaParams();
    if (entry_.displayName.isEmpty())
        entry_.loadDisplayInfo();
    QString name = entry_.displayName;
    QString category = entry_.category;
    QString description = entry_.description;
    // The custom text describes a state and is no name for a preset, so a neutral one is offered.
    if (name == customText())
        name = tr("New Setting");
    if (!dialogs->editDetails(this, userCategories(), name, category, description))
        return;
    const QString path = userPresetPath(category, name);
    if (!dialogs->confirmReplace(this, path, name))
        return;
    MediaParams params;
    for (const int key : controlledKeys())
        params.setValue(key, current.value(key));
    const QString locale = QStringLiteral("en-us");
    params.setValue(EditKey::SettingMultiName, QVariantMap{{locale, name}});
    params.setValue(EditKey::SettingMultiCategory, QVariantMap{{locale, category}});
    params.setValue(EditKey::SettingMultiDescription, QVariantMap{{locale, description}});
    params.setValue(EditKey::SettingName, name);
    params.setValue(EditKey::SettingCategory, category);
    params.setValue(EditKey::SettingDescription, description);
    QString error;
    if (!params.saveToFile(path, set_, &error)) {
        // The preset in force stays what it was: nothing new exists to name.
        LogToConsole(QStringLiteral("PresetGroupbox %1: %2").arg(set_, error));
        showWriteFailure(tr("The file could not be written."));
        return;
    }
    QString base = SettingsManager::presetFileName(category, name);
    // Drops the four characters of ".r1o", which filePath() adds again: "Warm.r1o" is kept as
    // "Warm".
    base.chop(4);
    entry_.assign(PresetEntry::User, set_, name, category, base);
    // Has to follow assign(), because the values are filed under the text of entry_.
    rememberPresetValues(params, current);
    InitMenus();
    // A scan has just been started, so if this value comes back through SetValueWithKey() it waits
    // until the new listing is complete.
    emit ValueChanged(key_, QVariant(entry_.toString()));
}

// Reads the preset from its file, changes its texts and writes it to the path made from the new
// ones. The values are those of the file and not those of the current edit.
void PresetGroupbox::RenamePresetSelected()
{
    PresetGroupboxDialogs* dialogs = installedDialogs(QStringLiteral("renaming"));
    if (!dialogs)
        return;
    if (entry_.displayName.isEmpty())
        entry_.loadDisplayInfo();
    QString name = entry_.displayName;
    QString category = entry_.category;
    const QString oldPath = entry_.filePath();
    MediaParams params;
    QString error;
    if (!PresetCheck::loadOwnFile(oldPath, params, false, &error)) {
        // Writing the texts into an empty edit would lose the preset's values.
        LogToConsole(QStringLiteral("PresetGroupbox %1: %2").arg(set_, error));
        showWriteFailure(tr("The preset '%1' could not be read.").arg(name));
        return;
    }
    const QString locale = QStringLiteral("en-us");
    QString description = params.value(EditKey::SettingMultiDescription).toMap().value(locale).toString();
    if (!dialogs->editDetails(this, userCategories(), name, category, description))
        return;
    const QString newPath = userPresetPath(category, name);
    if (!dialogs->confirmReplace(this, newPath, name))
        return;
    params.setValue(EditKey::SettingMultiName, QVariantMap{{locale, name}});
    params.setValue(EditKey::SettingMultiDescription, QVariantMap{{locale, description}});
    params.setValue(EditKey::SettingMultiCategory, QVariantMap{{locale, category}});
    // The new file first: a failed write leaves the old preset in place.
    if (!params.saveToFile(newPath, set_, &error)) {
        LogToConsole(QStringLiteral("PresetGroupbox %1: %2").arg(set_, error));
        showWriteFailure(tr("The file could not be written."));
        return;
    }
    // A change of the description alone can lead to the same path; deleting the old file would
    // then remove the one just written.
    if (QFileInfo(newPath).absoluteFilePath() != QFileInfo(oldPath).absoluteFilePath())
        dialogs->deleteFile(this, oldPath);
    QString base = QFileInfo(newPath).fileName();
    base.chop(4);
    entry_.assign(PresetEntry::User, set_, name, category, base);
    // entry_ already carries the new name, so the end of this scan checks the renamed preset in
    // the menu.
    InitMenus();
}

void PresetGroupbox::DeletePresetSelected()
{
    PresetGroupboxDialogs* dialogs = installedDialogs(QStringLiteral("deleting"));
    if (!dialogs)
        return;
    if (entry_.displayName.isEmpty())
        entry_.loadDisplayInfo();
    LvMessageBox box(QMessageBox::Question, tr("Lumivane"),
                     tr("Are you sure you want to delete '%1'? This operation cannot be undone")
                         .arg(entry_.displayName),
                     QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("deleteMessageBox"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setModal(true);
    if (box.exec() != QMessageBox::Yes)
        return;
    // When the file is not deleted, the entry and the menus stay as they are.
    if (!dialogs->deleteFile(this, entry_.filePath()))
        return;
    if (entry_.kind != PresetEntry::Custom) {
        entry_.previousKind = entry_.kind;
        entry_.previousDisplayName = entry_.displayName;
    }
    // Falls back to the plain custom state: the edit keeps its values, but no preset file stands
    // behind them. The name matters, as ParameterControlChanged() recognises this state by it.
    entry_.kind = PresetEntry::Custom;
    entry_.displayName = customText();
    entry_.category.clear();
    entry_.name = SettingsManager::escapeFileName(QStringLiteral("Custom"));
    InitMenus();
}
