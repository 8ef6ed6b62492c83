/*
 * Builds the window that goes with a FolderMonitor and keeps the monitor's options in step with
 * the user's edits. The constructor lays out the widgets, loads stored values, connects signals
 * and ends with one push. Afterwards a changed check box, naming template, batch field or preset
 * goes through pushOptions, which copies naming_ and metadata_ into the monitor's options, shows
 * or hides the matching editors and saves the settings. In return, monitoringChanged refreshes the
 * folder labels and hides the window on a stop. The monitor needs its managers before the dialog
 * is created, because the constructor connects to them once.
 */
#include "FolderMonitorDialog.h"

#include "FileNamingSettings.h"
#include "FileNamingWidget.h"
#include "FolderMonitor.h"
#include "ImageMediaItem.h"
#include "LvPushButton.h"
#include "MetadataPreset.h"
#include "MetadataWidget.h"
#include "NativeSettings.h"
#include "Preset.h"
#include "PresetEditor.h"
#include "PresetManager.h"
#include "StringUtils.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The settings group that loading, saving and the geometry key all use. Changing the text would
// leave every stored option of the dialog behind.
const char* const Group = "FolderMonitorDialog";
}

// CustomizeWindowHint switches off the default title bar hints, so the window gets just the ones
// listed: it can be maximized and closed, has no minimize button, and stays above the browser
// window. The order of the body matters: the widgets must exist before loadSettings fills them,
// and the values must be loaded before signals are connected and the first push is made.
FolderMonitorDialog::FolderMonitorDialog(FolderMonitor* monitor, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    , monitor_(monitor)
{
    setObjectName(QStringLiteral("FolderMonitorDialog"));
    setWindowTitle(tr("Folder Monitor"));
    resize(524, 298);
    setSizeGripEnabled(true);
    setModal(false);
    auto* top = new QVBoxLayout(this);
    top->setObjectName(QStringLiteral("topLayout"));
    top->setSpacing(0);
    top->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("FolderMonitor", true);
    top->addWidget(holder);
    auto* outer = new QVBoxLayout(holder);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(4);
    // The compact form: the header row alone, for a dialog kept beside the
    // work while shooting.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("widget_2"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    headerRow->setSpacing(8);
    headerRow->setContentsMargins(0, 0, 0, 0);
    monitoringButton_ = new LvPushButton(tr("Monitoring:"), header);
    monitoringButton_->setObjectName(QStringLiteral("monitoringButton"));
    monitoringButton_->setFocusPolicy(Qt::NoFocus);
    monitoringButton_->setCheckable(true);
    // The checked state is the only record of the dialog's form: checked is full, unchecked is
    // compact. It starts checked, which is why the short path and short stop button are hidden
    // further down.
    monitoringButton_->setChecked(true);
    monitoringButton_->setAutoDefault(false);
    monitoringButton_->setFlat(true);
    monitoringButton_->setProperty("Header", true);
    monitoringButton_->setProperty("LeftExpander", true);
    headerRow->addWidget(monitoringButton_);
    shortPathLabel_ = new QLabel(header);
    shortPathLabel_->setObjectName(QStringLiteral("shortPathLabel"));
    headerRow->addWidget(shortPathLabel_);
    shortStopButton_ = new LvPushButton(tr("Stop"), header);
    shortStopButton_->setObjectName(QStringLiteral("shortStopButton"));
    shortStopButton_->setAutoDefault(false);
    shortStopButton_->setFlat(true);
    shortStopButton_->setToolTip(tr("Stop monitoring this folder for new images"));
    headerRow->addWidget(shortStopButton_);
    headerRow->addStretch();
    shortPathLabel_->hide();
    shortStopButton_->hide();
    outer->addWidget(header);
    // The options scroll when the dialog is made small.
    optionsArea_ = new QScrollArea(this);
    optionsArea_->setObjectName(QStringLiteral("optionsScrollArea"));
    // The horizontal bar is off and the contents follow the viewport's width, so a narrow window
    // squeezes the fields instead of scrolling sideways. The minimum size counts only while the
    // area is visible, so the compact form can be smaller than this.
    optionsArea_->setMinimumSize(500, 180);
    optionsArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    optionsArea_->setWidgetResizable(true);
    // Created without a parent, since setWidget below makes the scroll area its owner.
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setObjectName(QStringLiteral("verticalLayout_5"));
    contentsLayout->setSpacing(0);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    optionsHolder_ = new QWidget(contents);
    optionsHolder_->setObjectName(QStringLiteral("optionsHolder"));
    contentsLayout->addWidget(optionsHolder_);
    optionsArea_->setWidget(contents);
    outer->addWidget(optionsArea_, 1);
    auto* layout = new QVBoxLayout(optionsHolder_);
    layout->setObjectName(QStringLiteral("verticalLayout_3"));
    layout->setSpacing(4);
    // The top margin is the style's own; the other three are fixed.
    layout->setContentsMargins(20, layout->contentsMargins().top(), 40, 20);
    // Created with the dialog as parent, then moved under optionsHolder_ when the layout takes it
    // in. Hiding the scroll area therefore hides this label and the option blocks with it.
    folderLabel_ = new QLabel(this);
    folderLabel_->setObjectName(QStringLiteral("pathLabel"));
    layout->addWidget(folderLabel_);
    layout->addSpacerItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed));
    autoSelect_ = new QCheckBox(tr("Auto-Select Latest"), this);
    autoSelect_->setObjectName(QStringLiteral("autoSelectCheckBox"));
    autoSelect_->setToolTip(tr("Change the selection to each new image as they arrive"));
    applyMetadata_ = new QCheckBox(tr("Apply Metadata"), this);
    applyMetadata_->setObjectName(QStringLiteral("applyMetadataCheckBox"));
    applyMetadata_->setToolTip(tr("As each new image is detected, apply the specified metadata to it"));
    renameFiles_ = new QCheckBox(tr("Rename Files"), this);
    renameFiles_->setObjectName(QStringLiteral("renameFilesCheckBox"));
    renameFiles_->setToolTip(
        tr("As each new image is detected, rename the file according to the specified File Naming Template"));
    layout->addWidget(autoSelect_);

    // An option block: its check box in a row of its own, what it sets below.
    const auto block = [this, layout](const char* name, const char* columnName, const char* rowName,
                                      QCheckBox* box, QHBoxLayout*& boxRow) {
        // Returns the column so that the caller can append the editor below the check box, and
        // hands the row out through boxRow so that more can be placed beside the box. Both block
        // calls rely on the column, and the metadata block also uses the row for its gear button.
        auto* holder = new QWidget(this);
        holder->setObjectName(QLatin1String(name));
        auto* column = new QVBoxLayout(holder);
        column->setObjectName(QLatin1String(columnName));
        column->setSpacing(0);
        column->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(holder);
        boxRow = new QHBoxLayout;
        boxRow->setObjectName(QLatin1String(rowName));
        boxRow->setSpacing(4);
        boxRow->addWidget(box);
        // The stretch sits between the check box and whatever is added later, so the gear button
        // ends up at the right edge of the row.
        boxRow->addStretch();
        column->addLayout(boxRow);
        return column;
    };
    QHBoxLayout* metadataRow = nullptr;
    QVBoxLayout* metadataColumn = block("metadataHolder", "verticalLayout_2", "horizontalLayout_4", applyMetadata_,
                                        metadataRow);
    // The metadata presets: one fills every field of the batch.
    presetsMenu_ = new QMenu(this);
    presetsMenu_->setObjectName(QStringLiteral("metadataPresetsMenu"));
    presetsMenu_->setToolTipsVisible(true);
    presetsButton_ = new QToolButton(this);
    presetsButton_->setObjectName(QStringLiteral("metadataActionButton"));
    presetsButton_->setFixedSize(24, 24);
    presetsButton_->setIconSize(QSize(20, 20));
    presetsButton_->setAutoRaise(true);
    presetsButton_->setPopupMode(QToolButton::InstantPopup);
    presetsButton_->setProperty("MenuIndicator", false);
    presetsButton_->setToolTip(tr("Manage metadata presets"));
    QIcon gear;
    gear.addFile(QStringLiteral("res:gear_normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    gear.addFile(QStringLiteral("res:gear_active.png"), QSize(), QIcon::Active, QIcon::Off);
    presetsButton_->setIcon(gear);
    presetsButton_->setMenu(presetsMenu_);
    metadataRow->addWidget(presetsButton_);
    // The menu is filled each time it is about to open and is empty until then, so presets created
    // since the last opening are listed.
    connect(presetsMenu_, &QMenu::aboutToShow, this, &FolderMonitorDialog::fillPresetsMenu);
    // One connection serves the whole menu. Actions that carry no metadata preset arrive here as
    // well, and applyMetadataPreset drops them.
    connect(presetsMenu_, &QMenu::triggered, this, &FolderMonitorDialog::applyMetadataPreset);
    if (PresetManager* manager = monitor_ ? monitor_->metadataPresetManager() : nullptr)
        connect(manager, &PresetManager::saveExistingRequested, this, &FolderMonitorDialog::saveExistingMetadataPreset);
    if (PresetEditor* editor = monitor_ ? monitor_->presetEditor() : nullptr)
        connect(editor, &PresetEditor::saveNewRequested, this, &FolderMonitorDialog::saveNewMetadataPreset);
    // The batch's metadata, shown while it is applied; empty fields leave
    // the files' own values.
    metadataHolder_ = new QWidget(this);
    metadataHolder_->setObjectName(QStringLiteral("metadataWidgetHolder"));
    auto* metadataLayout = new QVBoxLayout(metadataHolder_);
    metadataLayout->setObjectName(QStringLiteral("verticalLayout_7"));
    metadataLayout->setSpacing(12);
    metadataLayout->setContentsMargins(0, 4, 0, 12);
    metadataWidget_ = new MetadataWidget(metadataHolder_);
    metadataWidget_->setObjectName(QStringLiteral("metadataWidget"));
    metadataLayout->addWidget(metadataWidget_);
    auto* divider = new QFrame(metadataHolder_);
    divider->setObjectName(QStringLiteral("line_3"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setProperty("HorizontalDivider", true);
    metadataLayout->addWidget(divider);
    metadataColumn->addWidget(metadataHolder_);

    QHBoxLayout* renameRow = nullptr;
    QVBoxLayout* renameColumn = block("renameHolder", "verticalLayout_4", "horizontalLayout_5", renameFiles_, renameRow);
    // The naming template, edited in place while "Rename Files" is on.
    // Renaming runs without the user, so what happens on a taken name is
    // not asked: a free name is always chosen.
    fileNamingHolder_ = new QWidget(this);
    fileNamingHolder_->setObjectName(QStringLiteral("fileNamingWidgetHolder"));
    auto* namingLayout = new QVBoxLayout(fileNamingHolder_);
    namingLayout->setObjectName(QStringLiteral("verticalLayout_6"));
    namingLayout->setContentsMargins(20, 4, 0, 0);
    namingLayout->setSpacing(0);
    fileNamingWidget_ = new FileNamingWidget(fileNamingHolder_);
    fileNamingWidget_->setObjectName(QStringLiteral("fileNamingWidget"));
    fileNamingWidget_->setConflictOptionsVisible(false);
    if (auto sample = FileNamingSettings::exampleMediaItem()) {
        sample->setFileName(tr("Photo_001.ext"));
        fileNamingWidget_->setExampleMediaItem(*sample);
    }
    namingLayout->addWidget(fileNamingWidget_);
    renameColumn->addWidget(fileNamingHolder_);
    example_ = new QLabel(this);
    example_->setObjectName(QStringLiteral("Information"));
    example_->setProperty("Information", true);
    example_->setContentsMargins(20, 0, 0, 0);
    layout->addWidget(example_);
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("Information"));
    notice_->setWordWrap(true);
    // Shown only when onMonitoringClicked refuses the compact form; the next pushOptions hides it
    // again.
    notice_->hide();
    layout->addWidget(notice_);
    // Spare height goes below the options, not between them.
    layout->addStretch(1);
    auto* stop = new LvPushButton(tr("Stop"), this);
    stop->setFlat(true);
    stopButton_ = stop;
    stopButton_->setObjectName(QStringLiteral("stopButton"));
    stopButton_->setToolTip(tr("Stop monitoring this folder for new images"));
    // Return in a field must not end the monitoring.
    stopButton_->setAutoDefault(false);
    stopButton_->setDefault(false);
    buttonHolder_ = new QWidget(this);
    buttonHolder_->setObjectName(QStringLiteral("buttonHolder"));
    auto* buttonRow = new QHBoxLayout(buttonHolder_);
    buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    buttonRow->setSpacing(8);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    buttonRow->addWidget(stopButton_);
    outer->addWidget(buttonHolder_);
    // Connected to clicked and not to toggled, because onMonitoringClicked sets the button back
    // with setChecked when it refuses. That call emits toggled but not clicked, so the slot does
    // not run a second time.
    connect(monitoringButton_, &QPushButton::clicked, this, &FolderMonitorDialog::onMonitoringClicked);

    // Comes before the connections below, so restoring the check boxes and the template sends
    // nothing to the monitor. The pushOptions call at the end of the constructor hands everything
    // over in one go.
    loadSettings();
    // The sequences of the template advance with each file renamed; the
    // gear offers the naming presets. Nobody is there to answer a prompt.
    if (FileNamingPresetManager* presets = monitor_ ? monitor_->fileNamingPresetManager() : nullptr) {
        // Set before the last pushOptions, so that the copy of naming_ given to the monitor
        // already has the generator.
        naming_.setSequenceGenerator(presets->sequenceGenerator());
        fileNamingWidget_->setPresetManager(presets);
    }
    fileNamingWidget_->disablePrompt();
    // The widget gets a pointer and edits naming_ in place. The dataChanged signal is what tells
    // the dialog that the template is different and has to be copied to the monitor again.
    fileNamingWidget_->setFileNamingSettings(&naming_);
    connect(&naming_, &FileNamingSettings::dataChanged, this, &FolderMonitorDialog::pushOptions);
    for (QCheckBox* box : { autoSelect_, applyMetadata_, renameFiles_ })
        connect(box, &QCheckBox::toggled, this, &FolderMonitorDialog::pushOptions);
    // The editor works on metadata_ directly, which loadSettings has filled by now;
    // updateFromModel then shows those values. The keyword manager, collection manager and folder
    // model may each be null.
    metadataWidget_->initialize(&metadata_, monitor_ ? monitor_->keywordManager() : nullptr, monitor_ ? monitor_->collectionManager() : nullptr,
                                monitor_ ? monitor_->folderItemsModel() : nullptr);
    metadataWidget_->updateFromModel();
    connect(metadataWidget_, &MetadataWidget::metadataChanged, this, &FolderMonitorDialog::pushOptions);
    // Without a monitor the dialog can still be built, but the stop buttons are connected to
    // nothing, and pushOptions and saveSettings return at once.
    if (monitor_) {
        connect(stopButton_, &QPushButton::clicked, monitor_, &FolderMonitor::stopMonitoring);
        connect(shortStopButton_, &QPushButton::clicked, monitor_, &FolderMonitor::stopMonitoring);
        // Runs on a start as well as on a stop. The labels are refreshed in both cases, and the
        // window is only hidden on a stop, not deleted, so it keeps its state for the next
        // session.
        connect(monitor_, &FolderMonitor::monitoringChanged, this, [this](bool monitoring) {
            showShortPath();
            if (!monitoring)
                hide();
        });
        monitor_->setDialog(this);
    }
    showShortPath();
    // Needed even if the user changes nothing: it gives the monitor the loaded options and sets
    // the first visibility of the naming editor, the metadata editor and the gear button.
    pushOptions();
    stopButton_->setFocus();
}

// Refreshes the labels of both forms, the full path as well as the short one, so switching between
// the forms needs no further update.
void FolderMonitorDialog::showShortPath()
{
    const QString folder = monitor_ ? monitor_->monitoredFolder() : QString();
    // The monitored folder ends in a separator, and fileName() of such a path is empty. For
    // "/shoots/today/" cleanPath gives "/shoots/today" and the label shows "today". When idle, the
    // folder and so the label are empty.
    shortPathLabel_->setText(QFileInfo(QDir::cleanPath(folder)).fileName());
    shortPathLabel_->setToolTip(QDir::toNativeSeparators(folder));
    const bool monitoring = monitor_ && monitor_->isMonitoring();
    // Form C joins a letter and its separate accent into one character for display. The folder
    // used for monitoring is untouched, and the tooltip shows it as it is.
    folderLabel_->setText(monitoring ? folderDisplayPath(QDir::cleanPath(folder), true).normalized(QString::NormalizationForm_C)
                                     : tr("Not monitoring"));
    folderLabel_->setToolTip(monitoring ? QDir::toNativeSeparators(folder) : QString());
}

// Switches between the full and compact forms. The button has already changed when clicked
// arrives, so isChecked() is the form being asked for. Going compact requires a template that
// passes both checks, whether or not renaming is on; going back to full is always allowed.
void FolderMonitorDialog::onMonitoringClicked()
{
    const bool full = monitoringButton_->isChecked();
    if (!full) {
        // A template that cannot name files stays in sight to be mended,
        // and the user is told why: in the template's own words first.
        if (!naming_.validate(QString(), false, this)) {
            // Leaving here skips the layout change and the save, so the dialog and its stored form
            // both stay full.
            monitoringButton_->setChecked(true);
            return;
        }
        // A second check, for a template that passes its own validation but still cannot name
        // files. Its message goes into the notice label, inside the options that stay visible.
        const QString problem = FolderMonitor::templateProblem(naming_);
        if (!problem.isEmpty()) {
            notice_->setText(problem);
            notice_->show();
            monitoringButton_->setChecked(true);
            return;
        }
        // Taken while the options are still showing; after they are hidden the size would no
        // longer be that of the full form. A window of 600 by 400 shrinks to its size hint and
        // later returns to 600 by 400.
        fullSize_ = size();
    }
    // The options and the main stop button give way to the short path and the short stop button,
    // or the reverse, so one stop button is on show in either form. The focus then moves to that
    // one, because the other has just been hidden.
    optionsArea_->setVisible(full);
    buttonHolder_->setVisible(full);
    shortPathLabel_->setVisible(!full);
    shortStopButton_->setVisible(!full);
    (full ? stopButton_ : shortStopButton_)->setFocus();
    saveSettings();
    // After the layout has taken the change in.
    QTimer::singleShot(50, this, [this] {
        // The button is read when the timer fires, not when it was started, so after two quick
        // clicks both timers apply the latest form. An invalid fullSize_ means that no full size
        // is known, and the window keeps the size it has.
        if (!monitoringButton_->isChecked())
            resize(sizeHint());
        else if (fullSize_.isValid())
            resize(fullSize_);
    });
}

void FolderMonitorDialog::fillPresetsMenu()
{
    presetsMenu_->clear();
    PresetManager* manager = monitor_ ? monitor_->metadataPresetManager() : nullptr;
    if (!manager)
        return;
    manager->addActionsTo(*presetsMenu_);
}

// Overwrites the selected preset with what the metadata editor holds now. With no manager, no
// selection, or a selected preset of another type, it returns before beginUpdate, so an update is
// never left open.
void FolderMonitorDialog::saveExistingMetadataPreset()
{
    PresetManager* manager = monitor_ ? monitor_->metadataPresetManager() : nullptr;
    auto* preset = manager ? qobject_cast<MetadataPreset*>(manager->selectedPreset()) : nullptr;
    if (!preset)
        return;
    manager->beginUpdate();
    metadataWidget_->saveToPreset(preset);
    manager->endUpdate();
}

void FolderMonitorDialog::saveNewMetadataPreset(const QString& identifier, const QString& name,
                                                const QString& category, const QString& description)
{
    // The editor names presets of every family; only the metadata's are ours.
    PresetManager* manager = monitor_ ? monitor_->metadataPresetManager() : nullptr;
    if (!manager || identifier != manager->name())
        return;
    // endUpdate must run even when createPreset yields no metadata preset, so a null result skips
    // only the filling in. The new preset is triggered after the update has ended, with its name
    // and values already set.
    manager->beginUpdate();
    auto* preset = qobject_cast<MetadataPreset*>(manager->createPreset(true));
    if (preset) {
        preset->setPresetName(name);
        preset->setPresetCategory(category);
        preset->setPresetDescription(description);
        metadataWidget_->saveToPreset(preset);
    }
    manager->endUpdate();
    // Chosen at once, as a preset picked from the menu.
    if (preset && preset->action())
        preset->action()->trigger();
}

// Lets the user drag the window by an empty area, which is handy in the compact form. Only presses
// that no child widget has accepted get here, so buttons and fields work as usual.
void FolderMonitorDialog::mousePressEvent(QMouseEvent* event)
{
    raise();
    if (event->button() == Qt::LeftButton) {
        // The offset is measured from the frame, title bar included, because move() positions the
        // frame too. With the frame at (300, 200) and a press at (310, 260) the offset is (10,
        // 60); moving the mouse to (410, 360) puts the frame at (400, 300).
        dragOffset_ = event->globalPos() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void FolderMonitorDialog::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && !dragOffset_.isNull()) {
        move(event->globalPos() - dragOffset_);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void FolderMonitorDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // The null point stands for "no drag", which is what mouseMoveEvent tests. Releasing any
    // button ends the drag.
    dragOffset_ = QPoint();
    QDialog::mouseReleaseEvent(event);
}

void FolderMonitorDialog::applyMetadataPreset(QAction* action)
{
    // The cast gives null for an action without data and for a preset of another type, so such
    // actions leave the batch alone.
    auto* preset = action ? qobject_cast<MetadataPreset*>(action->data().value<Preset*>()) : nullptr;
    if (!preset)
        return;
    // Every field is replaced, also by an empty value, so text typed before is not mixed with the
    // preset's. The creator name goes into name and the caption into description.
    metadata_.copyright = preset->copyright();
    metadata_.name = preset->creatorName();
    metadata_.address = preset->address();
    metadata_.email = preset->email();
    metadata_.title = preset->title();
    metadata_.description = preset->caption();
    metadata_.keywords = preset->keywords();
    metadata_.collections = preset->collections();
    metadata_.presets = preset->presets();
    // The assignments above bypass the editor, so it has to be refreshed from metadata_ before the
    // batch is pushed to the monitor.
    showMetadata();
    pushOptions();
}

void FolderMonitorDialog::showMetadata()
{
    if (metadataWidget_)
        metadataWidget_->updateFromModel();
}

// Returns eight entries in the order of the names below. A field that the widget does not have
// leaves a null pointer in its place, so positions do not shift, but callers must check the
// pointers.
QList<QLineEdit*> FolderMonitorDialog::metadataEdits() const
{
    QList<QLineEdit*> edits;
    for (const char* name : { "keywordsLineEdit", "collectionsLineEdit", "copyrightLineEdit", "nameLineEdit",
                              "emailLineEdit", "addressLineEdit", "titleLineEdit", "captionLineEdit" })
        edits << metadataWidget_->findChild<QLineEdit*>(QLatin1String(name));
    return edits;
}

QLineEdit* FolderMonitorDialog::keywordsEdit() const
{
    return metadataWidget_->findChild<QLineEdit*>(QStringLiteral("keywordsLineEdit"));
}

QLineEdit* FolderMonitorDialog::copyrightEdit() const
{
    return metadataWidget_->findChild<QLineEdit*>(QStringLiteral("copyrightLineEdit"));
}

void FolderMonitorDialog::hideEvent(QHideEvent* event)
{
    // Closing the window and stopping the monitor both end in a hide, so this one place covers
    // both. Geometry is kept out of saveSettings because moving or resizing the window changes no
    // option.
    NativeSettings().setValue(QStringLiteral("%1/geometry").arg(QLatin1String(Group)), saveGeometry());
    QDialog::hideEvent(event);
}

void FolderMonitorDialog::loadSettings()
{
    // While this is set pushOptions returns at once. A push halfway through would save values not
    // yet loaded over the stored ones.
    loading_ = true;
    QSettings settings;
    settings.beginGroup(QLatin1String(Group));
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    // It opens full; one closed compact gets its full size back.
    fullSize_ = settings.value(QStringLiteral("previousSize"), QSize(-1, -1)).toSize();
    // There are three cases. With no stored geometry the window takes its minimum size hint. If it
    // was last compact, the restored size is the small one and is replaced by the full size, or by
    // the hint when that is invalid. Otherwise the restored geometry stands.
    if (geometry.isEmpty())
        resize(minimumSizeHint());
    else if (!settings.value(QStringLiteral("wasMax"), true).toBool())
        resize(fullSize_.isValid() ? fullSize_ : minimumSizeHint());
    // The fallbacks match the defaults in FolderMonitor::Options: selecting is on, while changing
    // metadata and renaming files have to be asked for.
    autoSelect_->setChecked(settings.value(QStringLiteral("autoSelect"), true).toBool());
    applyMetadata_->setChecked(settings.value(QStringLiteral("applyMetadata"), false).toBool());
    renameFiles_->setChecked(settings.value(QStringLiteral("renameFiles"), false).toBool());
    settings.beginGroup(QStringLiteral("MetaDataBatchModel"));
    metadata_.loadSettings(settings);
    settings.endGroup();
    showMetadata();
    // A missing or unreadable value does not parse to an object, so naming_ is left as it was, and
    // the check on numComponents below supplies a template.
    const QJsonDocument naming =
        QJsonDocument::fromJson(settings.value(QStringLiteral("FileNamingSettings")).toString().toUtf8());
    if (naming.isObject())
        naming_.setJson(naming.object());
    // No template yet: "Photo_" and a four-digit sequence.
    if (naming_.numComponents() == 0) {
        naming_.appendComponent(FileNamingSettings::customTextComponent(QObject::tr("Photo_")));
        naming_.appendComponent(FileNamingSettings::sequenceComponent(4, QString()));
    }
    settings.endGroup();
    loading_ = false;
}

// Called from pushOptions on every edit as well as after a change of form, so no option waits for
// the window to close.
void FolderMonitorDialog::saveSettings() const
{
    if (!monitor_)
        return;
    NativeSettings settings;
    settings.beginGroup(QLatin1String(Group));
    settings.setValue(QStringLiteral("autoSelect"), autoSelect_->isChecked());
    settings.setValue(QStringLiteral("applyMetadata"), applyMetadata_->isChecked());
    settings.setValue(QStringLiteral("renameFiles"), renameFiles_->isChecked());
    settings.setValue(QStringLiteral("wasMax"), monitoringButton_->isChecked());
    // The size remembered from the last switch to compact, not the current one; the geometry
    // written in hideEvent holds the current one.
    settings.setValue(QStringLiteral("previousSize"), fullSize_);
    settings.setValue(QStringLiteral("FileNamingSettings"),
                      QString::fromUtf8(QJsonDocument(naming_.toJson()).toJson(QJsonDocument::Compact)));
    settings.beginGroup(QStringLiteral("MetaDataBatchModel"));
    metadata_.saveSettings(settings);
    settings.endGroup();
    settings.endGroup();
}

// The single way from the widgets to the monitor. It gathers the state, hands it over, adjusts
// what is visible and saves, so any new control should be connected here rather than set an option
// by itself.
void FolderMonitorDialog::pushOptions()
{
    if (loading_ || !monitor_)
        return;
    FolderMonitor::Options options = monitor_->options();
    options.autoSelect = autoSelect_->isChecked();
    options.applyMetadata = applyMetadata_->isChecked();
    options.renameFiles = renameFiles_->isChecked();
    options.naming = naming_;
    // The editor keeps the batch up to date; its texts go as typed.
    metadata_.alterMetadata = options.applyMetadata;
    // Copied after alterMetadata has been set from the check box, so the monitor's copy carries
    // the flag as well.
    options.metadata = metadata_;
    // The notice described the template before this edit, so it is taken down; the next attempt to
    // go compact checks again.
    notice_->hide();
    monitor_->setOptions(options);
    fileNamingHolder_->setVisible(renameFiles_->isChecked());
    metadataHolder_->setVisible(options.applyMetadata);
    presetsButton_->setVisible(options.applyMetadata);
    // Uses the options read back from the monitor, so it has to follow setOptions. The last
    // argument asks for a preview: without it each edit in the dialog would use up a sequence
    // number. The result is empty when the template gives no usable name.
    const QString example = FolderMonitor::templateName(monitor_->options().naming, QStringLiteral("IMG_0001.JPG"),
                                                        FileNamingSettings::exampleMediaItem(), true);
    example_->setText(example.isEmpty() ? QString() : tr("Example: %1").arg(example));
    // The naming editor shows its own example while it is open.
    example_->setVisible(monitor_->options().renameFiles && !example.isEmpty() && fileNamingHolder_->isHidden());
    // A template that cannot name files leaves the box checked and the editor
    // open, so it can be mended; an arriving file tells what is wrong.
    saveSettings();
}

QPushButton* FolderMonitorDialog::monitoringButton() const
{
    return monitoringButton_;
}

QPushButton* FolderMonitorDialog::shortStopButton() const
{
    return shortStopButton_;
}
