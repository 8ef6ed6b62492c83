/*
 * Lets the user choose a LUT preset for the current image, adjust how it is applied, import .cube
 * files as presets and put back a lost file. Choosing runs as a preview: hovering a menu entry
 * selects its preset, and the menu's closing either accepts or ends that preview. Values leave
 * through signaller_, and a signalled file name comes back to onLutValueSignalled(), which finds
 * the matching preset before updateState() redraws the controls. Imports copy the file, then have
 * the manager save a preset, which reads the new values back from pending_ through the
 * current...() methods.
 */
#include "LUTPanel.h"

#include "Analytics.h"
#include "BFRollUpControl.h"
#include "CubeLUT.h"
#include "EditWindowServices.h"
#include "ExtendedMessageBox.h"
#include "FourCharCode.h"
#include "HoverMenu.h"
#include "ImageMediaItem.h"
#include "IntSliderControl.h"
#include "LogToConsole.h"
#include "LUTPreset.h"
#include "LUTPresetManager.h"
#include "LvMessageBox.h"
#include "MediaCache.h"
#include "MediaItemsModel.h"
#include "NativeSettings.h"
#include "ParameterControlSignaller.h"
#include "Picklist.h"
#include "PicklistParameterControl.h"
#include "SharedSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStandardPaths>
#include <QToolButton>

#include <algorithm>

namespace {

const int FileKey = fourCharCode("LutF");
const int RecentCount = 5;

// Qt takes a single ampersand in button text as a shortcut mark, so "Black & White" has to become
// "Black && White" to be shown as written.
QString escaped(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The menu entry holding the identifier, sub-menus included.
QAction* actionFor(QMenu* menu, const QUuid& id)
{
    // Sub-menus are searched in place and the first match wins. Entries without data, such as
    // separators, read as a null identifier, so a null one is refused rather than matched to them.
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* found = actionFor(action->menu(), id))
                return found;
        } else if (action->data().value<QUuid>() == id && !id.isNull()) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

// noneId_ is made anew for each panel. It gives the "None" entry an identifier that is not null,
// which tells it from entries that carry none, such as Import and the separators.
LUTPanel::LUTPanel(EditWindowServices* window, MediaItemsModel* model, LUTPresetManager* manager, QWidget* parent)
    : ParameterControlPanel(window, QStringLiteral("LUT"), tr("LUT"), parent, false, true),
      model_(model),
      manager_(manager),
      noneId_(QUuid::createUuid())
{
    menuActions_ = new QActionGroup(this);
    import_ = new QAction(tr("Import..."), this);
    connect(import_, &QAction::triggered, this, &LUTPanel::importLUT);
    registerShortcut(QKeySequence(Qt::CTRL + Qt::Key_6));
    // The file dialog is held as a callable. importLUTs() takes an empty callable like a cancelled
    // dialog: no files.
    chooser_ = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileNames(parent, tr("Select Files"), folder, tr("LUT (*.cube)"), nullptr,
                                             QFileDialog::DontUseNativeDialog);
    };

    RollUpOptions options;
    options.hasToggle = true;
    options.toggleKey = fourCharCode("LUen");
    options.toggleToolTip = tr("Enable LUT");
    rollUp_ = new BFRollUpControl(tr("LUT"), QStringLiteral("LUT"), container(), options);
    addControl(rollUp_, nullptr, true);
    rollUp_->addSpacing(4);

    // A hidden control that carries the LUT's file name, for which there is no visible editor.
    // Adding it to the roll-up's reset controls lets a reset cover the file name too.
    signaller_ = new ParameterControlSignaller({ FileKey });
    signaller_->setParent(rollUp_);
    signaller_->hide();
    rollUp_->addResetControl(signaller_);
    addControl(signaller_, nullptr, true);
    connect(signaller_, &ParameterControlSignaller::valueSignalled, this, &LUTPanel::onLutValueSignalled);

    lutPicklist_ = new Picklist;
    lutPicklist_->setObjectName(QStringLiteral("lutPicklist"));
    menu_ = new HoverMenu(this);
    menu_->setObjectName(QStringLiteral("lutMenu"));
    menu_->setToolTipsVisible(true);
    connect(menu_, &QMenu::aboutToShow, this, &LUTPanel::onAboutToShow);
    connect(menu_, &QMenu::hovered, this, &LUTPanel::onActionHovered);
    connect(menu_, &HoverMenu::hoveringChanged, this, &LUTPanel::onHoveringChanged);
    // The choice is only noted here. onHoveringChanged() acts on it when hovering ends, as it must
    // know whether to accept or end the preview.
    connect(menu_, &QMenu::triggered, this, [this](QAction* action) { triggered_ = action; });
    lutPicklist_->setMenu(menu_);
    lutPicklist_->setFlexibleWidth(true);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* label = new QLabel(tr("LUT:"));
    label->setToolTip(tr("Look Up Table (LUT file)"));
    row->addWidget(label);
    row->addWidget(lutPicklist_, 10000);
    row->addStretch();
    browse_ = new QToolButton;
    browse_->setObjectName(QStringLiteral("browseButton"));
    browse_->setText(tr("Browse"));
    browse_->hide();
    connect(browse_, &QToolButton::clicked, this, &LUTPanel::browse);
    row->addWidget(browse_);
    rollUp_->addLayout(row);

    missingFile_ = new QToolButton;
    missingFile_->setObjectName(QStringLiteral("missingFileButton"));
    missingFile_->setText(tr("Missing LUT File"));
    missingFile_->setProperty("Information", true);
    missingFile_->hide();
    rollUp_->addWidget(missingFile_);
    connect(missingFile_, &QToolButton::clicked, this, &LUTPanel::restoreLUT);
    restoreChooser_ = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, tr("Select File"), folder, tr("LUT (*.cube)"), nullptr,
                                            QFileDialog::DontUseNativeDialog);
    };

    const QString intensityLabel = tr("Intensity");
    intensity_ = new IntSliderControl(fourCharCode("LutI"), intensityLabel,
                                      tr("Intensity at which the lookup table is applied to the colors"), 0, 200,
                                      this->window() ? this->window()->sliderLabelWidth({ intensityLabel }) : -1);
    addControl(intensity_, rollUp_->contentLayout(), true);
    colorSpace_ = new PicklistParameterControl(fourCharCode("Lutc"), tr("Color Space:"),
                                               tr("The color space the LUT was intended for use in (usually sRGB)"),
                                               this->window());
    colorSpace_->setObjectName(QStringLiteral("colorSpacePicklist"));
    colorSpace_->setDescriptiveUndo(true);
    colorSpace_->addItem(1000, tr("sRGB"));
    colorSpace_->addItem(1002, tr("Adobe RGB (1998)"));
    colorSpace_->addItem(1003, tr("ProPhoto RGB"));
    addControl(colorSpace_, rollUp_->contentLayout(), true);
    interpolation_ = new PicklistParameterControl(
        fourCharCode("LutP"), tr("Interpolation Method:"),
        tr("The method used to estimate color values between the data points supplied by the LUT; Tetrahedral is "
           "faster, while Trilinear can be more accurate"),
        this->window());
    interpolation_->setObjectName(QStringLiteral("interpolationMethodPicklist"));
    interpolation_->setDescriptiveUndo(true);
    interpolation_->addItem(1, tr("Tetrahedral"));
    interpolation_->addItem(0, tr("Trilinear"));
    addControl(interpolation_, rollUp_->contentLayout(), true);
    // Hidden, but still added as a control: a preset's method is sent under its key, and choosing
    // "None" resets it with the others.
    interpolation_->hide();
    info_ = new QLabel;
    info_->setObjectName(QStringLiteral("infoLabel"));
    info_->setProperty("Information", true);
    rollUp_->addWidget(info_);
    rollUp_->addSpacing(4);
    setContentWidget(rollUp_);
    setControlBarWidget(rollUp_->headerWidget());

    if (model_) {
        // Between the two reset signals the model's rows cannot be relied on, so the button is off
        // until updateBrowseButton() judges the new content.
        connect(model_, &QAbstractItemModel::modelAboutToBeReset, browse_, [this] { browse_->setEnabled(false); });
        connect(model_, &QAbstractItemModel::modelReset, this, &LUTPanel::updateBrowseButton);
        if (QItemSelectionModel* selection = model_->selectionModel())
            connect(selection, &QItemSelectionModel::currentChanged, this, &LUTPanel::updateBrowseButton);
    }
    updateBrowseButton();
    if (!manager_)
        LogToConsole(QStringLiteral("LUTPanel: no LUT preset manager; the LUT menu offers only \"None\""));
    else if (isExpanded())
        manager_->setResponder(this);
    // The panel answers the manager only while it is expanded. The check above covers a panel that
    // starts expanded, for which no change is signalled.
    connect(this, &ControlPanel::expandedChanged, this, [this](bool expanded) {
        if (manager_)
            manager_->setResponder(expanded ? this : nullptr);
    });
    loadRecents();
    updateState();
}

// The manager must not keep a panel that is going away as its responder. This is also the one
// place where the recents are written to the settings.
LUTPanel::~LUTPanel()
{
    if (manager_)
        manager_->setResponder(nullptr);
    saveRecents();
}

// This and the four getters after it are the manager's view of a LUT being imported. They read
// pending_, which is filled only during storeImportedLUT(); at other times they give the defaults
// of PendingLUT.
QString LUTPanel::currentLutFilename()
{
    return pending_.filename;
}

int LUTPanel::currentColorSpace()
{
    return pending_.colorSpace;
}

int LUTPanel::currentInterpolationMethod()
{
    return pending_.interpolationMethod;
}

int LUTPanel::currentDimensions()
{
    return pending_.dimensions;
}

int LUTPanel::currentSize()
{
    return pending_.size;
}

// Setting storedPreset_ is how storeImportedLUT() learns that the save worked, so this has to be
// called before saveNew() returns. The new preset is selected only when importOne() has set
// selectAfterImport_; a batch leaves the selection alone.
void LUTPanel::onPresetSaved(LUTPreset* preset)
{
    if (!preset)
        return;
    storedPreset_ = preset;
    if (selectAfterImport_ && preset->action()) {
        preset->action()->activate(QAction::Trigger);
        // The two-argument arg() fills the place markers in rising order, so %3 takes the second
        // text: a preset named Warm gives "LUT Selected;;Warm". A percent sign in the name is not
        // expanded again.
        signaller_->emitAddUndoStep(QStringLiteral("%1;;%3").arg(tr("LUT Selected"), preset->presetName()));
        addRecent(preset->uuid());
    }
    updateState();
}

// File name, color space and method go out in one call. The intensity is not among them.
void LUTPanel::applyLutPreset(LUTPreset* preset)
{
    if (!preset)
        return;
    signaller_->signalValues({ { FileKey, preset->filename() },
                               { fourCharCode("Lutc"), preset->colorSpace() },
                               { fourCharCode("LutP"), preset->interpolationMethod() } });
}

// The menu is built anew at each opening, in the order None, recents, the manager's presets,
// Import. The recents are looked up after the presets are in, as only then can their entries be
// found.
void LUTPanel::onAboutToShow()
{
    Preset* selected = manager_ ? manager_->selectedPreset() : nullptr;
    menu_->clear();
    // The group is emptied as well as the menu, so it holds just the entries of this opening.
    for (QAction* action : menuActions_->actions())
        menuActions_->removeAction(action);
    QAction* none = menu_->addAction(tr("None"));
    none->setCheckable(true);
    none->setData(noneId_);
    menuActions_->addAction(none);
    menu_->addSeparator();
    // This separator also marks a place: the recents are inserted before it once the presets below
    // it are known.
    QAction* recentsPlace = menu_->addSeparator();
    if (manager_)
        manager_->addActionsTo(*menu_, menuActions_);
    if (selected) {
        if (QAction* entry = actionFor(menu_, selected->uuid()))
            entry->setChecked(true);
    } else {
        none->setChecked(true);
    }
    // An identifier whose preset is not in the menu is passed over here but stays in recents_.
    QList<QAction*> recent;
    for (const QUuid& id : qAsConst(recents_))
        if (QAction* entry = actionFor(menu_, id))
            recent << entry;
    if (!recent.isEmpty()) {
        auto* header = new QAction(tr("Recents"), menu_);
        header->setEnabled(false);
        menu_->insertAction(recentsPlace, header);
        for (QAction* entry : recent) {
            // An action stands once per menu: the recents are twins of
            // the entries in their categories.
            auto* twin = new QAction(entry->text(), menu_);
            twin->setCheckable(true);
            twin->setChecked(entry->isChecked());
            // The twin carries the same identifier as its original, so hovering or choosing either
            // has the same effect.
            twin->setData(entry->data());
            menu_->insertAction(recentsPlace, twin);
        }
    }
    menu_->addSeparator();
    menu_->addAction(import_);
    // A choice left from an earlier opening must not be taken for one made in this menu.
    triggered_ = nullptr;
}

// Does nothing when a preview is already open, so the start of hovering and each hovered entry may
// both call it. Without a window previewing_ stays false, and nothing is ended or accepted later.
void LUTPanel::beginPreview()
{
    if (previewing_ || !window())
        return;
    window()->beginParameterPreview();
    previewing_ = true;
}

// Settles the preview when the menu is left. No preset is selected here: hovering has already done
// that, so what remains is to add an undo step and accept the preview, or to end it.
void LUTPanel::onHoveringChanged(bool hovering)
{
    if (hovering) {
        beginPreview();
        return;
    }
    EditWindowServices* services = window();
    // Import carries no identifier, so choosing it ends the preview just as closing the menu
    // without a choice does.
    if (!triggered_ || !triggered_->data().canConvert<QUuid>() || triggered_->data().value<QUuid>().isNull()) {
        if (previewing_ && services)
            services->endParameterPreview();
        previewing_ = false;
        triggered_ = nullptr;
        return;
    }
    const QUuid id = triggered_->data().value<QUuid>();
    if (id == noneId_) {
        emit rollUp_->AddUndoStep(tr("Reset LUT Panel"));
    } else if (Preset* preset = manager_ ? manager_->findPreset(id) : nullptr) {
        signaller_->emitAddUndoStep(QStringLiteral("%1;;%3").arg(tr("LUT Selected"), preset->presetName()));
        addRecent(id);
    }
    if (previewing_ && services)
        services->acceptParameterPreview();
    previewing_ = false;
    triggered_ = nullptr;
    updateState();
}

void LUTPanel::onActionHovered(QAction* action)
{
    const QUuid id = action ? action->data().value<QUuid>() : QUuid();
    // Separators, the Recents header and Import have no identifier. Hovering them ends the
    // preview, and the next entry with one begins a new preview.
    if (id.isNull()) {
        if (previewing_ && window())
            window()->endParameterPreview();
        previewing_ = false;
        return;
    }
    beginPreview();
    Preset* selected = manager_ ? manager_->selectedPreset() : nullptr;
    if (id == noneId_) {
        // With no preset selected, "None" is already in force and the controls are left as they
        // are. A selected preset also proves that manager_ is set for the call below.
        if (!selected)
            return;
        manager_->clearSelection();
        for (ParameterControl* control :
             std::initializer_list<ParameterControl*> { signaller_, intensity_, colorSpace_, interpolation_ })
            control->ResetToDefaults();
        return;
    }
    // Selecting again is skipped when the hovered preset is already the selected one.
    if (manager_ && (!selected || selected->uuid() != id))
        manager_->selectPreset(id);
}

// Brings the menu's selection in line with a signalled file name. If two presets name the same
// file, the first one in the manager's list is selected. An empty name, or one that no preset has,
// clears the selection, and the button then reads "None".
void LUTPanel::onLutValueSignalled(int key, const QVariant& value)
{
    if (key != FileKey || !manager_)
        return;
    const QString name = value.toString();
    LUTPreset* match = nullptr;
    if (!name.isEmpty())
        for (Preset* preset : manager_->presets())
            if (auto* lut = qobject_cast<LUTPreset*>(preset); lut && lut->filename() == name) {
                match = lut;
                break;
            }
    if (match && match->action()) {
        // Checking the action selects the preset without applying it.
        match->action()->setChecked(true);
    } else {
        manager_->clearSelection();
    }
    updateState();
}

// Derives the panel's controls from the manager's selected preset and changes no image value, so
// it can be called after any step that may have altered the selection.
void LUTPanel::updateState()
{
    Preset* selected = manager_ ? manager_->selectedPreset() : nullptr;
    if (!selected) {
        lutPicklist_->setButtonText(tr("None"));
        for (QWidget* control : std::initializer_list<QWidget*> { intensity_, colorSpace_, interpolation_ })
            control->setEnabled(false);
        missingFile_->hide();
        info_->clear();
        return;
    }
    lutPicklist_->setButtonText(escaped(selected->presetName()));
    intensity_->setEnabled(true);
    auto* lut = qobject_cast<LUTPreset*>(selected);
    if (!lut) {
        missingFile_->hide();
        info_->clear();
        return;
    }
    // A name that is not bare names no file of ours.
    missingFile_->setVisible(!isBareFileName(lut->filename()) || !manager_->lutFileExists(lut->filename()));
    colorSpace_->setEnabled(true);
    interpolation_->setEnabled(true);
    // A size that is not positive shows nothing. A three-dimensional LUT of size 33 reads "33 x 33
    // x 33", and one of another dimension count just its size.
    if (lut->size() <= 0)
        info_->clear();
    else if (lut->dimensions() == 3)
        info_->setText(tr("Size: ") + QStringLiteral("%1 x %2 x %3").arg(lut->size()).arg(lut->size()).arg(lut->size()));
    else
        info_->setText(tr("Size: ") + QString::number(lut->size()));
}

// Newest first and without duplicates: with A B C D E, using C gives C A B D E, and using a new F
// after that gives F C A B D.
void LUTPanel::addRecent(const QUuid& id)
{
    recents_.removeAll(id);
    recents_.prepend(id);
    while (recents_.size() > RecentCount)
        recents_.removeLast();
}

void LUTPanel::loadRecents()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    QStringList texts = settings.value(QStringLiteral("recents")).toStringList();
    // Cut before the texts are read, so a malformed one takes up a place among the five and is
    // then dropped as a null identifier.
    while (texts.size() > RecentCount)
        texts.removeLast();
    for (const QString& text : texts) {
        const QUuid id(text);
        if (!id.isNull())
            recents_ << id;
    }
}

void LUTPanel::saveRecents() const
{
    QStringList texts;
    for (const QUuid& id : recents_)
        texts << id.toString();
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("recents"), texts);
}

// Accepts "look.cube" but not "sub/look.cube", "../look.cube" or an empty name. Two dots in a row
// are refused anywhere, so "a..b.cube" fails too. restoreLUT() relies on this before it joins the
// name to the LUT folder.
bool LUTPanel::isBareFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0)) && name != QLatin1String(".") && !name.contains(QLatin1String(".."));
}

// Until these are set, imports only write to the log: a single file needs the editor and several
// files need the batch importer.
void LUTPanel::setImportDialogs(DetailsEditor editor, BatchImporter importer)
{
    detailsEditor_ = std::move(editor);
    batchImporter_ = std::move(importer);
}

// Gives the folder of the last chosen file, then the desktop, then an empty string if the system
// names no desktop.
QString LUTPanel::importFolder() const
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    if (settings.contains(QStringLiteral("ImportDirectory")))
        return settings.value(QStringLiteral("ImportDirectory")).toString();
    const QStringList desktop = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    return desktop.isEmpty() ? QString() : desktop.first();
}

// Called as soon as a file is chosen, before it is read, so the folder is kept even when the
// import then fails.
void LUTPanel::rememberImportFolder(const QString& file)
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("ImportDirectory"), QFileInfo(file).dir().canonicalPath());
}

// Makes three things that belong together: the copied .cube file, its binary form and the preset.
// If a step after the copy fails, both files are removed again, so a false result leaves no new
// files behind.
bool LUTPanel::storeImportedLUT(const QString& path, const CubeLUT& lut, const LUTDetails& details)
{
    const auto fail = [](const QString& why) {
        LogToConsole(QStringLiteral("LUTPanel: import failed: %1").arg(why));
        return false;
    };
    if (!manager_)
        return fail(QStringLiteral("there is no LUT library to import into"));
    const QString folder = manager_->userLutFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return fail(QStringLiteral("the LUT folder cannot be made"));
    // A fresh identifier names both files, so importing the same file twice, or two files of the
    // same name, causes no clash. The preset's visible name comes from the details instead.
    const QString base = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString cubePath = QDir(folder).filePath(base + QStringLiteral(".cube"));
    const QString binaryPath = QDir(folder).filePath(base + QStringLiteral(".cubebin"));
    const auto removeBoth = [&] {
        QFile::remove(cubePath);
        QFile::remove(binaryPath);
    };
    if (!QFile::copy(path, cubePath))
        return fail(QStringLiteral("%1 could not be copied into the LUT folder").arg(path));
    if (lut.writeBinary(binaryPath) != CubeLUT::OK) {
        removeBoth();
        return fail(QStringLiteral("the binary form of %1 could not be written").arg(path));
    }
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEvent(QStringLiteral("LUT"), QStringLiteral("Imported"));
    // The manager asks its responder for the new preset's values: the panel
    // answers for the length of the store, expanded or not.
    pending_ = PendingLUT();
    pending_.filename = base + QStringLiteral(".cube");
    pending_.colorSpace = details.colorSpace;
    pending_.interpolationMethod = details.interpolationMethod;
    pending_.dimensions = lut.dimensionCount();
    pending_.size = int(lut.size());
    // Cleared before the save so that the test afterwards sees only a preset made by this call.
    storedPreset_ = nullptr;
    manager_->setResponder(this);
    manager_->saveNew(manager_->name(), details.name, details.category, details.description);
    // Back to the usual rule that only an expanded panel is the responder.
    manager_->setResponder(isExpanded() ? this : nullptr);
    pending_ = PendingLUT();
    if (!storedPreset_) {
        removeBoth();
        return fail(QStringLiteral("no preset was made for %1").arg(path));
    }
    storedPreset_ = nullptr;
    return true;
}

void LUTPanel::importLUT()
{
    importLUTs(true);
}

// One file goes through the details editor and can be selected afterwards; several go through the
// batch importer, where singleSelect plays no part.
void LUTPanel::importLUTs(bool singleSelect)
{
    if (!manager_) {
        LogToConsole(QStringLiteral("LUTPanel: no LUT preset manager; Import does nothing"));
        return;
    }
    const QStringList files = chooser_ ? chooser_(this, importFolder()) : QStringList();
    if (files.isEmpty())
        return;
    rememberImportFolder(files.first());
    if (files.size() == 1)
        importOne(files.first(), singleSelect);
    else
        importSeveral(files);
    updateState();
}

void LUTPanel::importOne(const QString& path, bool select)
{
    CubeLUT lut;
    const CubeLUT::State state = lut.readCubeFile(path);
    if (state != CubeLUT::OK) {
        LvMessageBox::warning(this, tr("Error Reading File"), tr("Could not read file '%1' (%2)").arg(path).arg(int(state)));
        return;
    }
    if (!detailsEditor_) {
        LogToConsole(QStringLiteral("LUTPanel: no LUT edit dialog was handed in; Import does nothing"));
        return;
    }
    LUTDetails details;
    // The editor starts from what the file offers: "Warm.v2.cube" gives the name "Warm.v2", and
    // the title and comments give the description and color space. The method starts as 1,
    // Tetrahedral in the picklist.
    details.name = QFileInfo(path).completeBaseName();
    details.description = QString::fromUtf8(lut.title);
    details.colorSpace = lut.colorSpaceFromComments();
    details.interpolationMethod = 1;
    // The manager is checked once more because it may have gone while the editor was open.
    if (!detailsEditor_(details, manager_, this) || !manager_)
        return;
    // Set only around the store, since onPresetSaved() reads it while the manager saves.
    selectAfterImport_ = select;
    const bool stored = storeImportedLUT(path, lut, details);
    selectAfterImport_ = false;
    if (!stored)
        LvMessageBox::warning(this, tr("Error Copying File"), tr("Could not copy file '%1'").arg(path));
}

void LUTPanel::importSeveral(QStringList paths)
{
    // Sorted before the dialog gets the list, because its answers are matched to the paths by
    // position.
    std::sort(paths.begin(), paths.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    if (!batchImporter_) {
        LogToConsole(QStringLiteral("LUTPanel: no LUT import dialog was handed in; Import does nothing"));
        return;
    }
    QStringList categories = manager_->categories(true);
    categories.removeAll(QString());
    BatchImport batch;
    if (!batchImporter_(categories, paths, batch, this) || !manager_)
        return;
    const int count = paths.size();
    // The loop below reads these lists by the same index, so each must have one entry per file.
    // Three paths with two names, for example, import nothing.
    for (int size : { batch.luts.size(), batch.names.size(), batch.descriptions.size(), batch.readErrors.size(),
                      batch.colorSpaces.size(), batch.dimensions.size(), batch.sizes.size() })
        if (size != count) {
            LogToConsole(QStringLiteral("LUTPanel: the import dialog described %1 of %2 files; nothing imported")
                             .arg(size)
                             .arg(count));
            return;
        }
    QStringList unread;
    QStringList uncopied;
    // A file that fails does not stop the rest. With five files of which one is unreadable, the
    // other four are still stored, a warning names the fifth, and the closing message of success
    // is left out.
    for (int i = 0; i < count; ++i) {
        const QString name = QFileInfo(paths[i]).fileName();
        // A missing LUT counts as unread even without an error code, since it is dereferenced
        // below.
        if (batch.readErrors[i] != 0 || !batch.luts[i]) {
            unread << name;
            continue;
        }
        LUTDetails details;
        details.name = batch.names[i];
        details.category = batch.category;
        details.description = batch.descriptions[i];
        details.colorSpace = batch.colorSpaces[i];
        details.interpolationMethod = batch.interpolationMethod;
        if (!storeImportedLUT(paths[i], *batch.luts[i], details))
            uncopied << name;
    }
    if (!unread.isEmpty())
        ExtendedMessageBox::warning(tr("Error Reading Files"), tr("Some files could not be read:"),
                                    unread.join(QLatin1Char('\n')), this);
    if (!uncopied.isEmpty())
        ExtendedMessageBox::warning(tr("Error Copying Files"), tr("Some files could not be copied:"),
                                    uncopied.join(QLatin1Char('\n')), this);
    if (unread.isEmpty() && uncopied.isEmpty())
        LvMessageBox::information(this, tr("LUTs Imported"), tr("Imported %1 LUTs").arg(count));
}

// Puts a copy of the selected preset's lost file back under its old name, so the images and the
// preset that name it need no change. It returns true only when both the file and its binary form
// are in place.
bool LUTPanel::restoreLUT()
{
    auto* preset = manager_ ? qobject_cast<LUTPreset*>(manager_->selectedPreset()) : nullptr;
    if (!preset)
        return false;
    // Both names are copied now, as the selection may change while the dialogs are open and when
    // the empty file name is signalled.
    const QString name = preset->filename();
    const QString presetName = preset->presetName();
    // The name comes from an edit or an imported preset: it must stay a
    // file of the LUT folder.
    if (!isBareFileName(name)) {
        LogToConsole(QStringLiteral("LUTPanel: the LUT %1 names no file of the LUT folder: %2").arg(presetName, name));
        return false;
    }
    if (LvMessageBox::question(this, tr("Missing LUT File"),
                               tr("If you have a copy of the missing LUT file, you can restore it by finding that "
                                  "copy. Would you like to restore it?"),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return false;
    const QString source = restoreChooser_ ? restoreChooser_(this, importFolder()) : QString();
    if (source.isEmpty())
        return false;
    rememberImportFolder(source);
    CubeLUT lut;
    const CubeLUT::State state = lut.readCubeFile(source);
    if (state != CubeLUT::OK) {
        LvMessageBox::warning(this, tr("Error Reading File"),
                              tr("Could not read file '%1' (%2)").arg(source).arg(int(state)));
        return false;
    }
    // If the manager has gone during the dialogs, the folder is empty and the copy below counts as
    // failed.
    const QString folder = manager_ ? manager_->userLutFolder() : QString();
    const QString target = QDir(folder).filePath(name);
    // Gives the same pair of names as an import: "x.cube" and "x.cubebin".
    const QString binary = target + QStringLiteral("bin");
    // Copying never overwrites: a file of that name is not ours to replace.
    // A binary form left from the lost file would be read before the copy.
    bool copied = !folder.isEmpty() && QDir().mkpath(folder) && QFile::copy(source, target);
    // If the new binary form cannot be written, the copy is removed too, so the LUT still counts
    // as missing and the restore can be tried again.
    if (copied) {
        QFile::remove(binary);
        copied = lut.writeBinary(binary) == CubeLUT::OK;
        if (!copied)
            QFile::remove(target);
    }
    if (!copied) {
        LvMessageBox::warning(this, tr("Error Copying File"), tr("Could not copy file '%1'").arg(source));
        return false;
    }
    CubeLUT::clearNamedLuts();
    // The name itself will be the same as before, so it is signalled as empty first and set again
    // once the cached images are dropped. Each of the two changes gets its own undo step.
    signaller_->signalValue(FileKey, QString());
    signaller_->emitAddUndoStep(QStringLiteral("%1;;%3").arg(tr("LUT Missing"), presetName));
    // Every image naming the file renders again.
    if (MediaCache* cache = MediaCache::existingInstance(); cache && model_)
        for (int row = 0; row < model_->rowCount(); ++row) {
            const QModelIndex index = model_->index(row, 0);
            auto item = std::dynamic_pointer_cast<ImageMediaItem>(
                index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>());
            // Items that are not images fail the cast and are skipped. The test is on the file
            // name, so images that use the file through another preset are dropped from the cache
            // too.
            if (item && item->params().value(FileKey).toString() == name)
                cache->invalidate(*item);
        }
    signaller_->signalValue(FileKey, name);
    signaller_->emitAddUndoStep(QStringLiteral("%1;;%3").arg(tr("LUT Restored"), presetName));
    missingFile_->hide();
    if (EditWindowServices* services = window())
        services->refreshCurrentThumbnail();
    LvMessageBox::information(this, tr("LUT File Restored"), tr("The LUT file has been restored"));
    updateState();
    return true;
}
