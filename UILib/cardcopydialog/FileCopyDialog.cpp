/*
 * Lets the user pick source folders, review their files and choose destination, naming and
 * metadata for a copy. Selecting folders in the tree feeds FileItemsModel; its counts drive the
 * status line, the OK button and, through updatePrecopier, the copies made ahead. Option edits go
 * straight into the FileCopySettings the caller passed, while OK validates, adds the source
 * folders and accepts. The constructor depends on its order: build the widgets, wire the review
 * column, restore the stored state, then wire the options. The destructor stores the state again
 * and unhooks the child widgets from the settings.
 */
#include "FileCopyDialog.h"

#include "Analytics.h"
#include "BusyWidget.h"
#include "CollapsableSection.h"
#include "CustomSlider.h"
#include "CustomTreeView.h"
#include "DNGConversionManager.h"
#include "DNGConverter.h"
#include "DestinationPresetManager.h"
#include "DestinationWidget.h"
#include "DialogForm.h"
#include "DiskArrivalHelper.h"
#include "FileBatch.h"
#include "FileBatchController.h"
#include "FileCopySettings.h"
#include "FileGraphicsView.h"
#include "FileItemsModel.h"
#include "FileItemsProxyModel.h"
#include "FileNamingPresetManager.h"
#include "FileNamingWidget.h"
#include "FilePrecopier.h"
#include "FileSingleGraphicsView.h"
#include "FileSystemProxyModel.h"
#include "FileTypes.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "LvPushButton.h"
#include "MetadataPreset.h"
#include "MetadataWidget.h"
#include "NativeSettings.h"
#include "Picklist.h"
#include "PlatformHelpers.h"
#include "PreferencesManager.h"
#include "Preset.h"
#include "PresetEditor.h"
#include "PresetManager.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "VolumePaths.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The dialog constructed last. It is set at the end of the constructor and cleared by the
// destructor only if it still points to that dialog, so an older dialog going away does not hide a
// newer one.
FileCopyDialog* openDialog = nullptr;
constexpr int kMaxRecents = 10;
// Indexed like the splitter: 0 source, 1 review, 2 options. The numbers serve as minimum widths of
// the columns and as the first widths of the side columns before readState loads stored ones.
constexpr int kMinimumWidths[3] = {250, 330, 450};
constexpr int kDefaultColumns = 4;

// The row belongs to parent and its layout comes back through the last argument, which must not be
// null. Callers reuse one variable for row after row, so widgets have to be added before the next
// call overwrites it.
QWidget* buttonRow(QWidget* parent, const char* name, int spacing, QHBoxLayout** layout)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QLatin1String(name));
    row->setFixedHeight(24);
    *layout = new QHBoxLayout(row);
    (*layout)->setSpacing(spacing);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return row;
}

QVBoxLayout* column(QWidget* holder, int minimumWidth)
{
    holder->setMinimumWidth(minimumWidth);
    auto* layout = new QVBoxLayout(holder);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QIcon stateIcon(const QString& normal, const QString& active, const QString& disabled = QString())
{
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal);
    icon.addFile(active, QSize(), QIcon::Active);
    if (!disabled.isEmpty())
        icon.addFile(disabled, QSize(), QIcon::Disabled);
    return icon;
}

// Checkable, with checked meaning that the side column is open. A click flips the button by itself
// before clicked runs the toggle; updateLatches then sets it to match the real column width.
QToolButton* latchButton(QWidget* parent, const char* name, const char* side)
{
    auto* latch = new QToolButton(parent);
    latch->setObjectName(QLatin1String(name));
    latch->setFixedWidth(12);
    latch->setMaximumHeight(16777215);
    latch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    latch->setCheckable(true);
    latch->setAutoRaise(true);
    latch->setProperty("DockLatchSide", QLatin1String(side));
    return latch;
}

QWidget* latchColumn(QWidget* parent, const char* name, QToolButton* latch)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(holder);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    latch->setParent(holder);
    layout->addWidget(latch);
    auto* foot = new QWidget(holder);
    foot->setFixedHeight(30);
    layout->addWidget(foot);
    return holder;
}

// The folder the destination names before any generated subfolder (where
// the precopier puts its copies); empty when it depends on each original.
QString precopyFolder(const DestinationSettings& destination)
{
    switch (destination.baseLocation()) {
    case DestinationSettings::DestinationStandardLocation:
        // value(0) is an empty string when the platform knows no such location, and an empty
        // folder is one that the precopier's setDestination ignores.
        return QStandardPaths::standardLocations(destination.standardLocation()).value(0);
    case DestinationSettings::DestinationOtherLocation:
        return destination.destinationPath();
    default:
        return QString();
    }
}

} // namespace

// Passes three managers on in a Services value and leaves its other members as Services
// initialises them, so the code below has to cope with absent services.
FileCopyDialog::FileCopyDialog(DestinationPresetManager* destinationPresets, FileNamingPresetManager* namingPresets,
                               PresetManager* workspacePresets, FileItemsProxyModel* items,
                               FileCopySettings* copySettings, QWidget* parent)
    : FileCopyDialog(
        [&] {
            Services services;
            services.destinationPresets = destinationPresets;
            services.namingPresets = namingPresets;
            services.workspacePresets = workspacePresets;
            return services;
        }(),
        items, copySettings, parent)
{
}

FileCopyDialog::FileCopyDialog(const Services& services, FileItemsProxyModel* items, FileCopySettings* copySettings,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , services_(services)
    , sourceActions(new QActionGroup(this))
    , metadataPresetsMenu(new QMenu(this))
    , dirModel(new QFileSystemModel(this))
    , itemsProxyModel(items)
    , settings(copySettings)
{
    // A converter passed directly wins; otherwise the conversion manager supplies its own.
    if (!services_.dngConverter && services_.dngConversion)
        services_.dngConverter = services_.dngConversion->converter();
    metadataPresetsMenu->setObjectName(QStringLiteral("metadataPresetsMenu"));
    metadataPresetsMenu->setToolTipsVisible(true);
    // Has to be set before buildForm, because buildSections reads the collapsed states from the
    // settings group of this name; readState and writeState use the same group name.
    setObjectName(QStringLiteral("FileCopyDialog"));
    buildForm();
    setAcceptDrops(true);
    copyControls_->setStretchFactor(1, 1);
    copyControls_->setCollapsible(1, false);
    // The width each side column returns to when it is reopened. readState replaces entries 0 and
    // 2, and toggleSideColumn updates one when it folds a column.
    panelWidths_ = {kMinimumWidths[0], kMinimumWidths[1], kMinimumWidths[2]};
    addDockShortcut(QStringLiteral("toggleLeftDock"), &FileCopyDialog::onToggleLeft);
    addDockShortcut(QStringLiteral("toggleRightDock"), &FileCopyDialog::onToggleRight);
    // setChecked emits toggled but not clicked. The columns therefore listen to clicked and the
    // icons to toggled, so the setChecked calls in updateLatches refresh the arrow without
    // toggling the column again.
    connect(leftLatchButton_, &QToolButton::clicked, this, &FileCopyDialog::onToggleLeft);
    connect(rightLatchButton_, &QToolButton::clicked, this, &FileCopyDialog::onToggleRight);
    connect(copyControls_, &QSplitter::splitterMoved, this, &FileCopyDialog::updateLatches);
    connect(leftLatchButton_, &QToolButton::toggled, this, &FileCopyDialog::updateLatchIcons);
    connect(rightLatchButton_, &QToolButton::toggled, this, &FileCopyDialog::updateLatchIcons);

    // The folder tree: folders of every volume, removable volumes first.
    dirModel->setFilter(QDir::Dirs | QDir::Drives | QDir::Hidden | QDir::NoDotAndDotDot);
    dirModel->setRootPath(QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0));
    dirProxyModel = new FileSystemProxyModel(dirModel);
    dirProxyModel->setParent(this);
    dirTreeView_->setModel(dirProxyModel);
    dirTreeView_->setTypeAheadAmongSiblings(true);
    for (int c = 1; c < 4; ++c)
        dirTreeView_->setColumnHidden(c, true);
    // expand opens a single level, so the walk goes from the volumes folder up to the root and
    // opens each ancestor.
    for (QModelIndex at = dirProxyModel->mapFromSource(dirModel->index(dirProxyModel->volumesPath())); at.isValid();
         at = at.parent())
        dirTreeView_->expand(at);
    // Folders above the start folder are listed in the background and push
    // it down as they come.
    connect(dirModel, &QFileSystemModel::directoryLoaded, this, [this] {
        // Recentres only as long as the start folder is still current and nothing is selected;
        // once the user has chosen a folder, late listings must not move the view.
        if (startIndex_.isValid() && dirTreeView_->currentIndex() == startIndex_
            && !dirTreeView_->selectionModel()->hasSelection())
            dirTreeView_->scrollTo(startIndex_, QAbstractItemView::PositionAtCenter);
    });

    FileItemsModel* model = itemsProxyModel->fileItemsModel();
    recursiveCheckBox_->setChecked(model->recursive());
    connect(model, &FileItemsModel::recursiveChanged, recursiveCheckBox_, &QCheckBox::setChecked);
    connect(model, &FileItemsModel::recursiveBusyChanged, this,
            [this](bool busy) { busy ? recursiveBusyWidget_->start() : recursiveBusyWidget_->stop(); });
    // The click flips the model's own value and the box follows through recursiveChanged, the same
    // way it follows a value restored by readState.
    connect(recursiveCheckBox_, &QCheckBox::clicked, this, [model] { model->setRecursive(!model->recursive()); });
    // A folder or volume that goes away takes its files out of the review.
    connect(dirProxyModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parentIndex, int first, int last) {
                // The signal arrives while the rows still exist, which folderOf needs to find
                // their paths. The |= runs removeFolderTree for each row even after one has
                // returned true, and the status line is refreshed once at the end.
                bool dropped = false;
                for (int row = first; row <= last; ++row)
                    dropped |= itemsProxyModel->fileItemsModel()->removeFolderTree(
                        folderOf(dirProxyModel->index(row, 0, parentIndex)));
                if (dropped)
                    updateStatusLabel();
            });
    connect(dirTreeView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FileCopyDialog::onSelectionChanged);
    setUpWorkspaces();
    deleteOriginalsCheckBox_->setChecked(settings->deleteOriginals);
    connect(deleteOriginalsCheckBox_, &QCheckBox::clicked, this, [this](bool checked) {
        settings->deleteOriginals = checked;
        updateStatusLabel();
    });
    ejectDeviceCheckBox_->setChecked(settings->ejectDevice);
    connect(ejectDeviceCheckBox_, &QCheckBox::clicked, this, [this](bool checked) { settings->ejectDevice = checked; });
    // Comes before readState, so that the restored only-new setting and column count travel to the
    // widgets over these connections.
    wireReviewColumn();

    readState();
    // Set by hand because a slider emits valueChanged only on a change: a stored count of 4 equals
    // the value buildForm gave it, and the grid would not hear of it.
    fileGraphicsView_->setColumns(columnSlider_->value());
    const QList<int> sizes = copyControls_->sizes();
    // Asks for both side columns at their remembered widths, so a column folded when the dialog
    // last closed is opened again. The middle column asks for at least 330.
    if (sizes.size() == 3)
        copyControls_->setSizes({panelWidths_[0], qMax(sizes[1], kMinimumWidths[1]), panelWidths_[2]});
    updateLatches();
    updateLatchIcons();
    fillLocationsMenu();
    wireOptionsColumn();

    // Connected after the state is restored, so changes made by readState do not run these slots
    // on a half-wired dialog; the update calls at the end of the constructor make up for it.
    connect(model, &FileItemsModel::numToCopyChanged, this, &FileCopyDialog::updateStatusLabel);
    connect(model, &FileItemsModel::numToCopyChanged, this, &FileCopyDialog::updateOkEnabled);
    connect(itemsProxyModel, &FileItemsProxyModel::onlyNewChanged, this, &FileCopyDialog::updateStatusLabel);
    connect(itemsProxyModel, &FileItemsProxyModel::onlyNewChanged, this, &FileCopyDialog::updateOkEnabled);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton_, &QPushButton::clicked, this, &FileCopyDialog::onOkClicked);
    connect(&settings->destinationSettings, &DestinationSettings::dataChanged, this, &FileCopyDialog::updatePrecopier);
    // FileRenderer reads the same debug switch, so turning it off stops copying ahead as well as
    // real thumbnails. The precopier has to be active before updateStatusLabel below, since
    // updatePrecopier returns early for an inactive one.
    if (services_.precopier)
        services_.precopier->setActive(QSettings().value(QStringLiteral("Debug/FileRendererEnabled"), true).toBool());
    updateSectionSummaries();
    updateStatusLabel();
    updateOkEnabled();
    openDialog = this;
}

FileCopyDialog::~FileCopyDialog()
{
    if (openDialog == this)
        openDialog = nullptr;
    // First, while the splitter, slider and sections still hold the values to be stored.
    writeState();
    // These widgets were given pointers into the caller's settings object. Passing null cuts that
    // tie before the base class destroys them.
    fileNamingWidget_->setFileNamingSettings(nullptr);
    destinationWidget_->setDestinationSettings(nullptr);
    metadataWidget_->initialize(static_cast<IngestMetadata*>(nullptr), nullptr, nullptr, nullptr);
    // The view is a child and dies in the base class destructor, after this class's part is gone;
    // a signal it sent then would enter a slot of a half-destroyed dialog.
    disconnect(fileGraphicsView_, nullptr, this, nullptr);
    previewGraphicsView_->release();
    // Stops copying ahead but keeps the finished copies, which the import can still take.
    if (services_.precopier && services_.precopier->isActive())
        services_.precopier->setActive(false);
}

bool FileCopyDialog::isOpen()
{
    return openDialog != nullptr;
}

FileCopyDialog* FileCopyDialog::current()
{
    return openDialog;
}

// Creates and lays out the widgets and leaves nearly all connections to the constructor and the
// wire methods, which need the member pointers set here.
void FileCopyDialog::buildForm()
{
    setWindowTitle(tr("Copy Photos From Card"));
    resize(1068, 400);
    setMinimumSize(0, 400);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("FileCopyDialog", true);
    auto* horizontalLayout_3 = new QHBoxLayout(holder);
    horizontalLayout_3->setSpacing(0);
    const QMargins margins = horizontalLayout_3->contentsMargins();
    horizontalLayout_3->setContentsMargins(0, margins.top(), 0, margins.bottom());
    leftLatchButton_ = latchButton(holder, "leftLatchButton", "DockLeft");
    horizontalLayout_3->addWidget(latchColumn(holder, "widget_2", leftLatchButton_));

    auto* middle = new QWidget(holder);
    middle->setObjectName(QStringLiteral("widget"));
    auto* verticalLayout_9 = new QVBoxLayout(middle);
    verticalLayout_9->setSpacing(8);
    verticalLayout_9->setContentsMargins(0, 0, 0, 0);
    copyControls_ = new QSplitter(Qt::Horizontal, middle);
    copyControls_->setObjectName(QStringLiteral("copyControls"));

    // A widget created with a QSplitter as parent becomes its next column without an addWidget
    // call. The order of creation, source, then review, then options, therefore fixes the indexes
    // 0, 1 and 2 that toggleSideColumn, updateLatches and the stored widths rely on.
    auto* sourceHolder = new QWidget(copyControls_);
    sourceHolder->setObjectName(QStringLiteral("sourceHolder"));
    QVBoxLayout* verticalLayout_3 = column(sourceHolder, kMinimumWidths[0]);
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setSpacing(8);
    horizontalLayout->addWidget(makeSectionLabel(tr("1. Select Source"), QStringLiteral("label"), sourceHolder));
    recentsButton_ = new QToolButton(sourceHolder);
    recentsButton_->setObjectName(QStringLiteral("recentsButton"));
    recentsButton_->setFixedSize(20, 20);
    recentsButton_->setIcon(stateIcon(QStringLiteral(":/res/manage_preset.png"),
                                      QStringLiteral(":/res/manage_preset_active.png"),
                                      QStringLiteral(":/res/manage_preset_disabled.png")));
    recentsButton_->setPopupMode(QToolButton::InstantPopup);
    recentsButton_->setAutoRaise(true);
    recentsButton_->setProperty("MenuIndicator", false);
    recentsButton_->setToolTip(tr("Recent and standard folders"));
    horizontalLayout->addWidget(recentsButton_);
    horizontalLayout->addStretch();
    verticalLayout_3->addLayout(horizontalLayout);
    QHBoxLayout* rowLayout = nullptr;
    QWidget* row = buttonRow(sourceHolder, "buttonHolder_2", 8, &rowLayout);
    recursiveCheckBox_ = new QCheckBox(tr("Include Subfolders"), row);
    recursiveCheckBox_->setObjectName(QStringLiteral("recursiveCheckBox"));
    recursiveCheckBox_->setToolTip(tr("Include files from subfolders of the selected folders"));
    rowLayout->addWidget(recursiveCheckBox_);
    rowLayout->addStretch();
    verticalLayout_3->addWidget(row);
    dirTreeView_ = new CustomTreeView(sourceHolder);
    dirTreeView_->setObjectName(QStringLiteral("dirTreeView"));
    dirTreeView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dirTreeView_->setSelectionBehavior(QAbstractItemView::SelectItems);
    dirTreeView_->setHeaderHidden(true);
    verticalLayout_3->addWidget(dirTreeView_);
    row = buttonRow(sourceHolder, "buttonHolder_8", 4, &rowLayout);
    workspaceCheckBox_ = new QCheckBox(tr("Switch Workspace:"), row);
    workspaceCheckBox_->setObjectName(QStringLiteral("workspaceCheckBox"));
    rowLayout->addWidget(workspaceCheckBox_);
    workspacePicklist_ = new Picklist(row);
    workspacePicklist_->setObjectName(QStringLiteral("workspacePicklist"));
    workspacePicklist_->setFlat(true);
    rowLayout->addWidget(workspacePicklist_);
    rowLayout->addStretch();
    verticalLayout_3->addWidget(row);
    row = buttonRow(sourceHolder, "buttonHolder_7", 8, &rowLayout);
    deleteOriginalsCheckBox_ = new QCheckBox(tr("Delete After Copying"), row);
    deleteOriginalsCheckBox_->setObjectName(QStringLiteral("deleteOriginalsCheckBox"));
    deleteOriginalsCheckBox_->setToolTip(tr("Check to delete files from the source after they are copied"));
    rowLayout->addWidget(deleteOriginalsCheckBox_);
    rowLayout->addStretch();
    verticalLayout_3->addWidget(row);
    row = buttonRow(sourceHolder, "buttonHolder_4", 8, &rowLayout);
    ejectDeviceCheckBox_ = new QCheckBox(tr("Eject Device After Copying"), row);
    ejectDeviceCheckBox_->setObjectName(QStringLiteral("ejectDeviceCheckBox"));
    ejectDeviceCheckBox_->setToolTip(tr("Eject the camera card or USB device after the copy completes"));
    rowLayout->addWidget(ejectDeviceCheckBox_);
    rowLayout->addStretch();
    verticalLayout_3->addWidget(row);

    buildReviewColumn(copyControls_);
    buildOptionsColumn(copyControls_);
    verticalLayout_9->addWidget(copyControls_, 1);

    const DialogButtonRow buttons =
        makeDialogButtonRow(middle, QStringLiteral("statusLabel"), tr("Cancel"), tr("OK"), QStringLiteral("okButton"));
    buttons.holder->setFixedHeight(22);
    statusLabel_ = buttons.label;
    cancelButton_ = buttons.cancelButton;
    okButton_ = buttons.acceptButton;
    recursiveBusyWidget_ = new BusyWidget(buttons.holder);
    recursiveBusyWidget_->setInitialDelay(1000);
    recursiveBusyWidget_->setIconHeight(22);
    recursiveBusyWidget_->setObjectName(QStringLiteral("recursiveBusyWidget"));
    recursiveBusyWidget_->setFixedSize(22, 22);
    if (auto* row = qobject_cast<QHBoxLayout*>(buttons.holder->layout()))
        row->insertWidget(row->indexOf(statusLabel_) + 1, recursiveBusyWidget_);
    verticalLayout_9->addWidget(buttons.holder);
    horizontalLayout_3->addWidget(middle, 1);

    rightLatchButton_ = latchButton(holder, "rightLatchButton", "DockRight");
    horizontalLayout_3->addWidget(latchColumn(holder, "widget_4", rightLatchButton_));
    verticalLayout->addWidget(holder);
}

QWidget* FileCopyDialog::buildReviewColumn(QWidget* parent)
{
    auto* fileHolder = new QWidget(parent);
    fileHolder->setObjectName(QStringLiteral("fileHolder"));
    QVBoxLayout* verticalLayout_4 = column(fileHolder, kMinimumWidths[1]);
    verticalLayout_4->addWidget(makeSectionLabel(tr("2. Review Images"), QStringLiteral("label_2"), fileHolder));
    QHBoxLayout* rowLayout = nullptr;
    QWidget* row = buttonRow(fileHolder, "buttonHolder_5", 8, &rowLayout);
    onlyNewCheckBox_ = new QCheckBox(tr("Only New Files"), row);
    onlyNewCheckBox_->setObjectName(QStringLiteral("onlyNewCheckBox"));
    onlyNewCheckBox_->setToolTip(tr("Only show files that have not been previously copied"));
    rowLayout->addWidget(onlyNewCheckBox_);
    rowLayout->addStretch();
    singleRenderBusyWidget_ = new BusyWidget(row);
    singleRenderBusyWidget_->setInitialDelay(100);
    singleRenderBusyWidget_->setIconHeight(22);
    singleRenderBusyWidget_->setObjectName(QStringLiteral("singleRenderBusyWidget"));
    singleRenderBusyWidget_->setFixedSize(22, 22);
    rowLayout->addWidget(singleRenderBusyWidget_);
    gridSingleButton_ = new QToolButton(row);
    gridSingleButton_->setObjectName(QStringLiteral("gridSingleButton"));
    // singlePageShown compares this text to learn the mode, so it has to start as the same
    // tr("Grid") and agree with the page added to the stack first, which is the one shown.
    gridSingleButton_->setText(tr("Grid"));
    gridSingleButton_->setToolTip(tr("Toggle between Grid and Single modes"));
    rowLayout->addWidget(gridSingleButton_);
    verticalLayout_4->addWidget(row);

    gridSingleStack_ = new QStackedWidget(fileHolder);
    gridSingleStack_->setObjectName(QStringLiteral("gridSingleStack"));
    gridPage_ = new QWidget(gridSingleStack_);
    gridPage_->setObjectName(QStringLiteral("gridPage"));
    auto* verticalLayout_6 = new QVBoxLayout(gridPage_);
    verticalLayout_6->setSpacing(4);
    verticalLayout_6->setContentsMargins(0, 0, 0, 0);
    fileGraphicsView_ = new FileGraphicsView(gridPage_, services_.requestServer);
    fileGraphicsView_->setObjectName(QStringLiteral("fileGraphicsView"));
    verticalLayout_6->addWidget(fileGraphicsView_);
    row = buttonRow(gridPage_, "buttonHolder_3", 8, &rowLayout);
    // Captures the current value of row, so it makes buttons for this row only; row is given a new
    // value further down, and the arrow helper has a capture of its own.
    const auto link = [row](const char* name, const QString& text, const QString& toolTip) {
        auto* button = new QToolButton(row);
        button->setObjectName(QLatin1String(name));
        button->setText(text);
        button->setToolTip(toolTip);
        button->setAutoRaise(true);
        button->setProperty("Link", true);
        return button;
    };
    checkAllButton_ = link("checkAllButton", tr("Check All"), tr("Copy all files"));
    rowLayout->addWidget(checkAllButton_);
    uncheckAllButton_ = link("uncheckAllButton", tr("Uncheck All"), tr("Copy no files"));
    rowLayout->addWidget(uncheckAllButton_);
    rowLayout->addStretch();
    increaseColumnsButton_ = makeGridSizeButton(row, QStringLiteral("increaseColumnsButton"), false);
    rowLayout->addWidget(increaseColumnsButton_);
    columnSlider_ = new CustomSlider(Qt::Horizontal, row);
    columnSlider_->setObjectName(QStringLiteral("columnSlider"));
    columnSlider_->setFixedWidth(100);
    columnSlider_->setRange(2, 10);
    columnSlider_->setPageStep(1);
    // Puts 10 at the left and 2 at the right, which matches the buttons on either side: more
    // columns to the left, fewer to the right.
    columnSlider_->setInvertedAppearance(true);
    columnSlider_->setValue(kDefaultColumns);
    columnSlider_->setToolTip(tr("Adjust the number of columns in the thumbnail grid"));
    rowLayout->addWidget(columnSlider_);
    decreaseColumnsButton_ = makeGridSizeButton(row, QStringLiteral("decreaseColumnsButton"), true);
    rowLayout->addWidget(decreaseColumnsButton_);
    verticalLayout_6->addWidget(row);
    gridSingleStack_->addWidget(gridPage_);

    singlePage_ = new QWidget(gridSingleStack_);
    singlePage_->setObjectName(QStringLiteral("singlePage"));
    auto* verticalLayout_7 = new QVBoxLayout(singlePage_);
    verticalLayout_7->setSpacing(4);
    verticalLayout_7->setContentsMargins(0, 0, 0, 0);
    previewGraphicsView_ = new FileSingleGraphicsView(singlePage_);
    previewGraphicsView_->setObjectName(QStringLiteral("previewGraphicsView"));
    previewGraphicsView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewGraphicsView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalLayout_7->addWidget(previewGraphicsView_);
    row = buttonRow(singlePage_, "buttonHolder_6", 0, &rowLayout);
    singleIncludeCheckBox_ = new QCheckBox(row);
    singleIncludeCheckBox_->setObjectName(QStringLiteral("singleIncludeCheckBox"));
    rowLayout->addWidget(singleIncludeCheckBox_);
    rowLayout->addStretch();
    navLabel_ = new QLabel(row);
    navLabel_->setObjectName(QStringLiteral("navLabel"));
    rowLayout->addWidget(navLabel_);
    const auto arrow = [row](const char* name, const QString& side, const QString& tip) {
        auto* button = new QToolButton(row);
        button->setObjectName(QLatin1String(name));
        button->setIcon(stateIcon(QStringLiteral(":/res/%1-Arrow-Side-Passive.png").arg(side),
                                  QStringLiteral(":/res/%1-Arrow-Side-Hover.png").arg(side),
                                  QStringLiteral(":/res/%1-Arrow-Side-Disabled.png").arg(side)));
        button->setIconSize(QSize(11, 11));
        button->setAutoRaise(true);
        button->setToolTip(tip);
        return button;
    };
    prevButton_ = arrow("prevButton", QStringLiteral("L"), tr("Move to previous file"));
    rowLayout->addWidget(prevButton_);
    nextButton_ = arrow("nextButton", QStringLiteral("R"), tr("Move to next file"));
    rowLayout->addWidget(nextButton_);
    verticalLayout_7->addWidget(row);
    gridSingleStack_->addWidget(singlePage_);
    verticalLayout_4->addWidget(gridSingleStack_);
    return fileHolder;
}

QWidget* FileCopyDialog::buildOptionsColumn(QWidget* parent)
{
    auto* destinationHolder = new QWidget(parent);
    destinationHolder->setObjectName(QStringLiteral("destinationHolder"));
    QVBoxLayout* verticalLayout_5 = column(destinationHolder, kMinimumWidths[2]);
    verticalLayout_5->addWidget(
        makeSectionLabel(tr("3. Select Destination and Options"), QStringLiteral("label_3"), destinationHolder));
    auto* sectionsScrollArea = new QScrollArea(destinationHolder);
    sectionsScrollArea->setObjectName(QStringLiteral("sectionsScrollArea"));
    sectionsScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sectionsScrollArea->setWidgetResizable(true);
    sectionsScrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    sectionsScrollArea->setFrameShape(QFrame::NoFrame);
    sectionsScrollArea->viewport()->setAutoFillBackground(false);
    auto* sections = new QWidget;
    sections->setObjectName(QStringLiteral("sections"));
    sections->setAutoFillBackground(false);
    sections->setGeometry(0, 0, 447, 323);
    auto* verticalLayout_8 = new QVBoxLayout(sections);
    verticalLayout_8->setSpacing(8);
    verticalLayout_8->setContentsMargins(4, 4, 20, 12);

    // identity is the untranslated key for sections_ and for the stored collapsed state,
    // SectionName the translated title. Renaming an identity needs the same change in
    // updateSectionSummaries and leaves the stored state of that section unread.
    const auto sectionWidget = [sections](const char* name, const char* identity, const QString& title) {
        auto* widget = new QWidget(sections);
        widget->setObjectName(QLatin1String(name));
        widget->setProperty("identity", QLatin1String(identity));
        widget->setProperty("SectionName", title);
        auto* layout = new QVBoxLayout(widget);
        layout->setSpacing(8);
        layout->setContentsMargins(0, 0, 0, 0);
        return widget;
    };
    QWidget* destination = sectionWidget("destinationSection", "Destination", tr("Destination"));
    destinationWidget_ = new DestinationWidget(destination);
    destinationWidget_->setObjectName(QStringLiteral("destinationWidget"));
    destination->layout()->addWidget(destinationWidget_);

    QWidget* naming = sectionWidget("fileNamingSection", "File Naming", tr("File Naming"));
    renameCheckBox_ = new QCheckBox(tr("Rename Copied Files"), naming);
    renameCheckBox_->setObjectName(QStringLiteral("renameCheckBox"));
    naming->layout()->addWidget(renameCheckBox_);
    fileNamingWidget_ = new FileNamingWidget(naming);
    fileNamingWidget_->setObjectName(QStringLiteral("fileNamingWidget"));
    naming->layout()->addWidget(fileNamingWidget_);

    QWidget* metadata = sectionWidget("metadataSection", "Metadata", tr("Metadata"));
    auto* metadataControls = new QWidget(metadata);
    metadataControls->setObjectName(QStringLiteral("metadataControls"));
    auto* horizontalLayout_2 = new QHBoxLayout(metadataControls);
    horizontalLayout_2->setSpacing(8);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    metadataCheckBox_ = new QCheckBox(tr("Apply Metadata"), metadataControls);
    metadataCheckBox_->setObjectName(QStringLiteral("metadataCheckBox"));
    horizontalLayout_2->addWidget(metadataCheckBox_);
    horizontalLayout_2->addStretch();
    metadataActionButton_ = new QToolButton(metadataControls);
    metadataActionButton_->setObjectName(QStringLiteral("metadataActionButton"));
    metadataActionButton_->setFixedSize(24, 24);
    metadataActionButton_->setIconSize(QSize(20, 20));
    metadataActionButton_->setPopupMode(QToolButton::InstantPopup);
    metadataActionButton_->setAutoRaise(true);
    metadataActionButton_->setProperty("MenuIndicator", false);
    metadataActionButton_->setToolTip(tr("Manage metadata presets"));
    metadataActionButton_->setIcon(
        stateIcon(QStringLiteral(":/res/gear_normal.png"), QStringLiteral(":/res/gear_active.png")));
    horizontalLayout_2->addWidget(metadataActionButton_);
    metadata->layout()->addWidget(metadataControls);
    metadataWidget_ = new MetadataWidget(metadata);
    metadataWidget_->setObjectName(QStringLiteral("metadataWidget"));
    metadata->layout()->addWidget(metadataWidget_);
    static_cast<QVBoxLayout*>(metadata->layout())->addStretch();

    buildSections(sections, {destination, naming, metadata});
    sectionsScrollArea->setWidget(sections);
    verticalLayout_5->addWidget(sectionsScrollArea);
    return destinationHolder;
}

// Wraps each content widget in a collapsable section and registers it in sections_. The holder
// must already have a QVBoxLayout, and each content its identity and SectionName properties. A
// section without a stored state gets false, the same flag that writeState takes from isCollapsed.
void FileCopyDialog::buildSections(QWidget* holder, const QList<QWidget*>& contents)
{
    auto* layout = static_cast<QVBoxLayout*>(holder->layout());
    SharedSettings shared;
    shared.beginGroup(objectName());
    for (QWidget* content : contents) {
        const QString identity = content->property("identity").toString();
        auto* section = new CollapsableSection(holder);
        section->setObjectName(QString(identity).remove(QLatin1Char(' ')) + QStringLiteral("Section"));
        section->setName(content->property("SectionName").toString());
        section->setWidget(content, shared.value(identity, false).toBool());
        sections_.insert(identity, section);
        layout->addWidget(section);
        connect(section, &CollapsableSection::collapseOffsetChanged, holder, &QWidget::updateGeometry);
    }
    layout->addStretch();
}

// Connects the grid, the single view and the controls around them. The grid owns the notion of the
// current file: the single view, the arrows and the include box ask it to move or toggle, and its
// signals bring the result back to the box, the label and the preview.
void FileCopyDialog::wireReviewColumn()
{
    onlyNewCheckBox_->setChecked(itemsProxyModel->onlyNew());
    connect(itemsProxyModel, &FileItemsProxyModel::onlyNewChanged, onlyNewCheckBox_, &QCheckBox::setChecked);
    connect(onlyNewCheckBox_, &QCheckBox::clicked, this,
            [this] { itemsProxyModel->setOnlyNew(!itemsProxyModel->onlyNew()); });
    connect(previewGraphicsView_, &FileSingleGraphicsView::busyChanged, this,
            [this](bool busy) { busy ? singleRenderBusyWidget_->start() : singleRenderBusyWidget_->stop(); });
    connect(gridSingleButton_, &QToolButton::clicked, this, &FileCopyDialog::toggleGridSingle);
    connect(fileGraphicsView_, &FileGraphicsView::thumbnailActivated, this, &FileCopyDialog::toggleGridSingle);
    connect(previewGraphicsView_, &FileSingleGraphicsView::doubleClicked, this, &FileCopyDialog::toggleGridSingle);
    addDockShortcut(QStringLiteral("toggleGridFit"), &FileCopyDialog::toggleGridSingle);
    connect(fileGraphicsView_, &FileGraphicsView::currentMediaItemChanged, this,
            &FileCopyDialog::onCurrentMediaItemChanged);
    connect(fileGraphicsView_, &FileGraphicsView::currentToCopyChanged, this, &FileCopyDialog::onCurrentToCopyChanged);
    connect(fileGraphicsView_, &FileGraphicsView::currentIndexTotalChanged, this,
            &FileCopyDialog::onCurrentIndexTotalChanged);
    connect(fileGraphicsView_, &FileGraphicsView::currentMediaItemLoaded, this,
            &FileCopyDialog::onCurrentMediaItemLoaded);
    connect(fileGraphicsView_, &FileGraphicsView::currentMediaItemCleared, this,
            &FileCopyDialog::onCurrentMediaItemCleared);
    // Follows the connections above, so whatever the view reports while it takes over the model
    // reaches the dialog.
    fileGraphicsView_->setModel(itemsProxyModel);
    connect(columnSlider_, &QSlider::valueChanged, fileGraphicsView_, &FileGraphicsView::setColumns);
    // Goes through the slider rather than the view, which keeps the slider position right and the
    // count between 2 and 10.
    connect(increaseColumnsButton_, &QToolButton::clicked, this,
            [this] { columnSlider_->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
    connect(decreaseColumnsButton_, &QToolButton::clicked, this,
            [this] { columnSlider_->triggerAction(QAbstractSlider::SliderSingleStepSub); });
    connect(checkAllButton_, &QToolButton::clicked, fileGraphicsView_, &FileGraphicsView::checkAll);
    connect(uncheckAllButton_, &QToolButton::clicked, fileGraphicsView_, &FileGraphicsView::uncheckAll);
    previewGraphicsView_->initialize(services_.requestServer);
    connect(previewGraphicsView_, &FileSingleGraphicsView::moveCurrent, fileGraphicsView_,
            &FileGraphicsView::moveCurrent);
    connect(previewGraphicsView_, &FileSingleGraphicsView::toggleCurrent, fileGraphicsView_,
            &FileGraphicsView::toggleCurrentCheck);
    connect(singleIncludeCheckBox_, &QCheckBox::clicked, fileGraphicsView_, &FileGraphicsView::toggleCurrentCheck);
    connect(prevButton_, &QToolButton::clicked, this,
            [this] { fileGraphicsView_->moveCurrent(Qt::Horizontal, false, false); });
    connect(nextButton_, &QToolButton::clicked, this,
            [this] { fileGraphicsView_->moveCurrent(Qt::Horizontal, true, false); });
}

// Ties the option widgets to the caller's settings. They are given the settings objects
// themselves, not copies, so there is no separate step on OK that would carry the edits over.
// Changes also refresh the section summaries.
void FileCopyDialog::wireOptionsColumn()
{
    destinationWidget_->setPresetManager(services_.destinationPresets);
    destinationWidget_->setDestinationSettings(&settings->destinationSettings);
    connect(&settings->destinationSettings, &DestinationSettings::dataChanged, this,
            &FileCopyDialog::updateSectionSummaries);
    destinationWidget_->setCopyMode(true);
    destinationWidget_->setCompletionActionVisible(false);
    destinationWidget_->setPromptVisible(false);
    // The state is read once and then followed through pathChanged; without a converter service it
    // is fixed at not found.
    if (DNGConverter* converter = services_.dngConverter) {
        destinationWidget_->setDNGConverterFound(converter->installationFound());
        connect(converter, &DNGConverter::pathChanged, this,
                [this](const QString&, bool found) { destinationWidget_->setDNGConverterFound(found); });
    } else {
        destinationWidget_->setDNGConverterFound(false);
    }
    connect(destinationWidget_, &DestinationWidget::configureDNGConverter, this, [this] {
        // Set before the dialog closes, so that this way out can be told from an ordinary cancel.
        dngConfigurationRequested_ = true;
        reject();
    });

    fileNamingWidget_->setPresetManager(services_.namingPresets);
    fileNamingWidget_->setFileNamingSettings(&settings->fileNamingSettings);
    connect(&settings->fileNamingSettings, &FileNamingSettings::dataChanged, this,
            &FileCopyDialog::updateSectionSummaries);
    // One example item serves both widgets; updateSectionSummaries later asks the naming widget
    // for it to show a sample name.
    std::shared_ptr<ImageMediaItem> example = FileNamingSettings::exampleMediaItem();
    example->setFileName(tr("Photo_001.ext"));
    fileNamingWidget_->setExampleMediaItem(*example);
    destinationWidget_->setExampleMediaItem(*example);
    renameCheckBox_->setChecked(settings->shouldRename);
    // The naming fields are hidden rather than cleared when renaming is off, so the settings come
    // back with the box.
    fileNamingWidget_->setVisible(settings->shouldRename);
    connect(renameCheckBox_, &QCheckBox::clicked, this, [this](bool checked) {
        settings->shouldRename = checked;
        fileNamingWidget_->setVisible(checked);
        updateSectionSummaries();
    });

    metadataActionButton_->setMenu(metadataPresetsMenu);
    if (PresetManager* presets = services_.metadataPresets) {
        connect(presets->actionGroup(), &QActionGroup::triggered, this, &FileCopyDialog::applyPreset);
        connect(presets, &PresetManager::saveExistingRequested, this, &FileCopyDialog::saveExistingPreset);
    }
    if (services_.presetEditor)
        connect(services_.presetEditor, &PresetEditor::saveNewRequested, this, &FileCopyDialog::saveNewPreset);
    connect(metadataPresetsMenu, &QMenu::aboutToShow, this, &FileCopyDialog::metadataActionMenuAboutToShow);
    metadataWidget_->initialize(&settings->ingestMetadata, services_.keywords, services_.collections,
                                services_.folderItems);
    connect(metadataWidget_, &MetadataWidget::metadataChanged, this, &FileCopyDialog::updateSectionSummaries);
    const bool apply = settings->ingestMetadata.alterMetadata;
    metadataCheckBox_->setChecked(apply);
    metadataActionButton_->setVisible(apply);
    metadataWidget_->setVisible(apply);
    // Only a click by the user moves the focus into the fields; opening the dialog with metadata
    // already on leaves it alone.
    connect(metadataCheckBox_, &QCheckBox::clicked, this, [this](bool checked) {
        settings->ingestMetadata.alterMetadata = checked;
        metadataActionButton_->setVisible(checked);
        metadataWidget_->setVisible(checked);
        updateSectionSummaries();
        if (checked)
            metadataWidget_->focusFirstField();
    });
    metadataWidget_->updateFromModel();
}

// Creates the action only if a shortcut manager exists and has keys for the identifier; otherwise
// no action is added. Several key sequences share one action. The window context makes the keys
// work wherever the focus is inside the dialog.
void FileCopyDialog::addDockShortcut(const QString& identifier, void (FileCopyDialog::*slot)())
{
    ShortcutManager* shortcuts = ShortcutManager::instance();
    if (!shortcuts)
        return;
    const QList<QKeySequence> keys = shortcuts->shortcuts(identifier);
    if (keys.isEmpty())
        return;
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, slot);
}

void FileCopyDialog::onToggleLeft()
{
    toggleSideColumn(0);
}

void FileCopyDialog::onToggleRight()
{
    toggleSideColumn(2);
}

// Folds or reopens a side column; side is 0 or 2, and 2 - side is the opposite one. Folding 0 in
// {250, 400, 450} remembers 250 and gives {0, 650, 450}. Reopening finds 650 - 250 = 400 to spare,
// which covers the wanted 250, and returns to {250, 400, 450}.
void FileCopyDialog::toggleSideColumn(int side)
{
    QList<int> sizes = copyControls_->sizes();
    if (sizes.size() != 3)
        return;
    const int other = 2 - side;
    if (sizes[side] != 0) {
        // Folding away: the middle column takes the width, which comes back
        // on reopening.
        panelWidths_[side] = sizes[side];
        sizes[1] += sizes[side];
        sizes[side] = 0;
    } else {
        // Reopening: the middle column gives up the width but keeps at least
        // the side column's minimum; the other side gives the shortfall.
        const int wanted = panelWidths_[side];
        const int avail = sizes[1] - kMinimumWidths[side];
        if (avail >= wanted) {
            sizes[1] -= wanted;
        } else {
            sizes[other] = qMax(0, sizes[other] - (wanted - qMax(avail, 0)));
            sizes[1] = qMax(avail, 0);
        }
        sizes[side] = wanted;
    }
    copyControls_->setSizes(sizes);
    // setSizes does not emit splitterMoved, so the latches have to be updated by hand.
    updateLatches();
}

// Derives the latches from the actual widths, whichever way they came about: a latch click, a
// shortcut, a dragged handle or the constructor. A column dragged down to 0 counts as closed.
void FileCopyDialog::updateLatches()
{
    const QList<int> sizes = copyControls_->sizes();
    if (sizes.size() <= 2)
        return;
    if (leftLatchButton_->isChecked() != (sizes[0] > 0))
        leftLatchButton_->setChecked(sizes[0] > 0);
    if (rightLatchButton_->isChecked() != (sizes[2] > 0))
        rightLatchButton_->setChecked(sizes[2] > 0);
}

void FileCopyDialog::updateLatchIcons()
{
    // The arrow points the way the column would move.
    const auto icon = [](const char* side) {
        return stateIcon(QStringLiteral(":/res/%1-Arrow-Side-Passive.png").arg(QLatin1String(side)),
                         QStringLiteral(":/res/%1-Arrow-Side-Hover.png").arg(QLatin1String(side)));
    };
    leftLatchButton_->setIcon(icon(leftLatchButton_->isChecked() ? "L" : "R"));
    rightLatchButton_->setIcon(icon(rightLatchButton_->isChecked() ? "R" : "L"));
}

// Fills the workspace picklist from the preset manager. The first action is taken to be the entry
// for no workspace; it is renamed None and checked, and gives way only if the loop below finds the
// preset named in the settings.
void FileCopyDialog::setUpWorkspaces()
{
    workspaceCheckBox_->setChecked(!settings->workspacePreset.isNull());
    auto* menu = new QMenu(workspacePicklist_);
    auto* group = new QActionGroup(this);
    if (services_.workspacePresets)
        services_.workspacePresets->addActionsTo(*menu, group);
    const QList<QAction*> actions = group->actions();
    if (!actions.isEmpty()) {
        actions.first()->setText(tr("None"));
        actions.first()->setChecked(true);
    }
    for (QAction* action : actions) {
        if (!settings->workspacePreset.isNull() && QUuid(action->data().toString()) == settings->workspacePreset) {
            action->setChecked(true);
            break;
        }
    }
    connect(group, &QActionGroup::triggered, this, [this](QAction* action) {
        // A text that is no valid id gives a null QUuid, which stands for no preset throughout
        // this class.
        settings->workspacePreset = QUuid(action->data().toString());
        workspacePicklist_->updateText();
    });
    // Unticking the box triggers the first action, so the handler above stores its id and updates
    // the text. The list is captured by value because the local variable is gone by then.
    connect(workspaceCheckBox_, &QCheckBox::clicked, this, [this, actions](bool checked) {
        workspacePicklist_->setEnabled(checked);
        if (!checked && !actions.isEmpty())
            actions.first()->trigger();
    });
    workspacePicklist_->setEnabled(!settings->workspacePreset.isNull());
    workspacePicklist_->setMenu(menu);
    workspacePicklist_->updateText();
}

// The tree shows the proxy model, and its indexes mean nothing to dirModel until they have been
// mapped; passing one directly would break the lookup.
QString FileCopyDialog::folderOf(const QModelIndex& treeIndex) const
{
    return dirModel->filePath(dirProxyModel->mapToSource(treeIndex));
}

// Adds the folder to the selection without clearing it, so several calls select several folders.
// The selection signal then loads the files through onSelectionChanged. A path the tree does not
// know is ignored, and a folder already selected is only scrolled to.
void FileCopyDialog::selectSourceFolder(const QString& path)
{
    const QModelIndex index = dirProxyModel->mapFromSource(dirModel->index(path));
    if (!index.isValid())
        return;
    QItemSelectionModel* selection = dirTreeView_->selectionModel();
    if (!selection->isSelected(index))
        selection->select(index, QItemSelectionModel::Select);
    dirTreeView_->scrollTo(index);
}

// The first usable candidate wins: the most recent source, a mount folder that has subfolders, the
// pictures folder, and the home folder as last resort. The candidates before the home folder are
// tested on disk, since a recent source may be a card that is no longer inserted.
QString FileCopyDialog::startFolder() const
{
    const QString last = recents.value(0);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    // Taken by value, as chop changes it: a prefix such as /media/ loses its last character and
    // becomes /media.
    for (QString mounts : VolumePaths::prefixes()) {
        mounts.chop(1);
        if (QFileInfo(mounts).isDir() && !QDir(mounts).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
            return mounts;
    }
    const QString pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation).value(0);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

// Makes the start folder current but does not select it, so no files are loaded until a folder is
// picked. NoUpdate is what keeps the selection empty; with Select here, opening the dialog would
// already add the folder to the model.
void FileCopyDialog::revealStartFolder()
{
    const QModelIndex index = dirProxyModel->mapFromSource(dirModel->index(startFolder()));
    if (!index.isValid())
        return;
    for (QModelIndex at = index; at.isValid(); at = at.parent())
        dirTreeView_->expand(at);
    dirTreeView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    dirTreeView_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // Remembered so that the directoryLoaded handler can centre the folder again when folders
    // listed later shift it.
    startIndex_ = index;
}

// Applies only the difference to the model, so folders that stay selected are not removed and
// added again. Clearing startIndex_ ends the automatic recentring of the start folder.
void FileCopyDialog::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    startIndex_ = QPersistentModelIndex();
    FileItemsModel* model = itemsProxyModel->fileItemsModel();
    for (const QModelIndex& index : deselected.indexes())
        model->removeFolder(folderOf(index));
    for (const QModelIndex& index : selected.indexes())
        model->addFolder(folderOf(index));
    updateStatusLabel();
}

// The button text is the record of the current mode: Grid on the grid page, Single on the single
// page. Both sides go through tr, so the comparison holds in a translated dialog too; other code
// must not set this text.
bool FileCopyDialog::singlePageShown() const
{
    return gridSingleButton_->text() != tr("Grid");
}

// Switches page and button text together, as singlePageShown reads the text. Entering the single
// view needs a current file; if ensureSomethingCurrent cannot provide one, the grid stays and
// nothing changes.
void FileCopyDialog::toggleGridSingle()
{
    if (singlePageShown()) {
        previewGraphicsView_->leave();
        gridSingleStack_->setCurrentWidget(gridPage_);
        gridSingleButton_->setText(tr("Grid"));
        return;
    }
    if (!fileGraphicsView_->ensureSomethingCurrent())
        return;
    gridSingleStack_->setCurrentWidget(singlePage_);
    gridSingleButton_->setText(tr("Single"));
    previewGraphicsView_->showFitted();
}

void FileCopyDialog::onCurrentMediaItemChanged(const QString& filename, bool toCopy)
{
    singleIncludeCheckBox_->setText(filename);
    singleIncludeCheckBox_->setChecked(toCopy);
}

// setChecked does not emit clicked, so this update does not travel back to the grid as another
// toggle.
void FileCopyDialog::onCurrentToCopyChanged(bool toCopy)
{
    singleIncludeCheckBox_->setChecked(toCopy);
}

// The index counts from 0, the label from 1: index 0 of 24 files reads "1 of 24".
void FileCopyDialog::onCurrentIndexTotalChanged(int index, int total)
{
    navLabel_->setText(tr("%1 of %2").arg(index + 1).arg(total));
}

// Gives the preview its item with a starter picture and a list to load ahead. While the grid is
// showing, the current item heads that list, before its neighbours; in the single view the list
// holds the neighbours alone.
void FileCopyDialog::onCurrentMediaItemLoaded(const MediaItemPtr& mediaItem, const QPixmap& starterPixmap)
{
    previewGraphicsView_->setMediaItem(mediaItem, starterPixmap);
    QList<MediaItemPtr> neighbours;
    fileGraphicsView_->neighbourMediaItems(neighbours);
    if (!singlePageShown())
        neighbours.prepend(mediaItem);
    previewGraphicsView_->preloadItems(neighbours);
}

// Without a current file the single view has nothing to show, so the dialog falls back to the
// grid. The toggle runs only if the single page is up, as it would otherwise try to enter it.
void FileCopyDialog::onCurrentMediaItemCleared()
{
    singleIncludeCheckBox_->setText(QString());
    previewGraphicsView_->clearMediaItem();
    if (singlePageShown())
        toggleGridSingle();
}

void FileCopyDialog::metadataActionMenuAboutToShow()
{
    metadataPresetsMenu->clear();
    if (services_.metadataPresets)
        services_.metadataPresets->addActionsTo(*metadataPresetsMenu);
}

// Copies nine fields of the preset into the settings and then has the widget reread them. Fields
// the preset leaves empty overwrite what the user typed. A null action, or one whose data is no
// MetadataPreset, is ignored; alterMetadata is not touched.
void FileCopyDialog::applyPreset(QAction* action)
{
    auto* preset = dynamic_cast<MetadataPreset*>(action ? action->data().value<Preset*>() : nullptr);
    if (!preset)
        return;
    IngestMetadata& metadata = settings->ingestMetadata;
    metadata.copyright = preset->copyright();
    metadata.name = preset->creatorName();
    metadata.address = preset->address();
    metadata.email = preset->email();
    metadata.title = preset->title();
    metadata.description = preset->caption();
    metadata.keywords = preset->keywords();
    metadata.collections = preset->collections();
    metadata.presets = preset->presets();
    metadataWidget_->updateFromModel();
    updateSectionSummaries();
}

// Writes the widget's current entries into the selected preset. Nothing happens without a manager
// or when the selection is not a MetadataPreset. beginUpdate and endUpdate enclose the change and
// have to stay paired.
void FileCopyDialog::saveExistingPreset()
{
    PresetManager* presets = services_.metadataPresets;
    auto* preset = presets ? dynamic_cast<MetadataPreset*>(presets->selectedPreset()) : nullptr;
    if (!preset)
        return;
    presets->beginUpdate();
    metadataWidget_->saveToPreset(preset);
    presets->endUpdate();
}

// The request names the manager a new preset is meant for; one that names another manager is
// skipped.
void FileCopyDialog::saveNewPreset(const QString& identifier, const QString& name, const QString& category,
                                   const QString& description)
{
    PresetManager* presets = services_.metadataPresets;
    if (!presets || identifier != presets->name())
        return;
    presets->beginUpdate();
    auto* preset = dynamic_cast<MetadataPreset*>(presets->createPreset(true));
    if (preset) {
        preset->setPresetName(name);
        preset->setPresetCategory(category);
        preset->setPresetDescription(description);
        metadataWidget_->saveToPreset(preset);
    }
    // Runs even if no MetadataPreset was created, to match beginUpdate. The new preset's action is
    // triggered only after that, when its name, category and contents are complete.
    presets->endUpdate();
    if (preset && preset->action())
        preset->action()->trigger();
}

// Refreshes the summaries of the three sections from the settings. The lookups use the
// untranslated identities, and a section missing from sections_ gives a null pointer and is passed
// over.
void FileCopyDialog::updateSectionSummaries()
{
    if (CollapsableSection* section = sections_.value(QStringLiteral("Destination"))) {
        QString text = precopyFolder(settings->destinationSettings);
        const QString subfolder = destinationWidget_->exampleSubdirectoryPath();
        if (!subfolder.isEmpty())
            text += QLatin1Char('/') + subfolder;
        section->setSummary(QDir::toNativeSeparators(text));
    }
    if (CollapsableSection* section = sections_.value(QStringLiteral("File Naming"))) {
        QString text;
        // With renaming off the summary is set to an empty text, which removes an earlier sample
        // name.
        if (settings->shouldRename) {
            const ImageMediaItem& example = fileNamingWidget_->exampleMediaItem();
            text = QDir::toNativeSeparators(settings->fileNamingSettings.createName(example.fileName(), example));
        }
        section->setSummary(text);
    }
    if (CollapsableSection* section = sections_.value(QStringLiteral("Metadata"))) {
        const IngestMetadata& m = settings->ingestMetadata;
        QStringList words;
        if (m.alterMetadata) {
            const QList<QPair<bool, QString>> fields{{!m.copyright.isEmpty(), tr("Copyright")},
                                                     {!m.name.isEmpty(), tr("Name")},
                                                     {!m.address.isEmpty(), tr("Address")},
                                                     {!m.email.isEmpty(), tr("Email")},
                                                     {!m.title.isEmpty(), tr("Title")},
                                                     {!m.description.isEmpty(), tr("Caption")},
                                                     {!m.keywords.isEmpty(), tr("Keywords")},
                                                     {!m.collections.isEmpty(), tr("Collections")},
                                                     {!m.presets.isEmpty(), tr("Presets")}};
            for (const auto& field : fields) {
                if (field.first)
                    words << field.second;
            }
        }
        section->setSummary(words.isEmpty() ? QString() : tr("Applying %1").arg(words.join(QStringLiteral(", "))));
    }
}

// c counts new files, r those that were copied before. With c = 12 and r = 3 the line reads 15
// source files and 15 to be copied, or 12 with only-new on; the delete count equals the copy count
// or is 0. The last step hands the file list to the precopier, so each refresh of the line keeps
// the copies ahead in step.
void FileCopyDialog::updateStatusLabel()
{
    const FileItemsModel* model = itemsProxyModel->fileItemsModel();
    const int c = model->numToCopy();
    const int r = model->numToRecopy();
    const int toCopy = itemsProxyModel->onlyNew() ? c : c + r;
    statusLabel_->setText(tr("%1 Source Files / %2 To Be Copied / %3 To Be Deleted")
                              .arg(c + r)
                              .arg(toCopy)
                              .arg(settings->deleteOriginals ? toCopy : 0));
    statusLabel_->setVisible(dirTreeView_->selectionModel()->hasSelection());
    updatePrecopier();
}

// Uses the same count as the status line: with 0 new and 3 earlier files OK is enabled, but not
// while only-new is on.
void FileCopyDialog::updateOkEnabled()
{
    const FileItemsModel* model = itemsProxyModel->fileItemsModel();
    okButton_->setEnabled(model->numToCopy() + (itemsProxyModel->onlyNew() ? 0 : model->numToRecopy()) > 0);
}

// Called often, from each status refresh and destination change. Repeats disturb nothing, as the
// precopier compares the folder and the set of files with what it has and returns if they are
// equal.
void FileCopyDialog::updatePrecopier()
{
    FilePrecopier* precopier = services_.precopier;
    if (!precopier || !precopier->isActive())
        return;
    QStringList files;
    itemsProxyModel->fileItemsModel()->filesToCopy(files, itemsProxyModel->onlyNew());
    const DestinationSettings* destination = destinationWidget_->destinationSettings();
    precopier->setDestination(destination ? precopyFolder(*destination) : QString());
    precopier->setFiles(files);
    bool raw = false;
    for (const QString& file : qAsConst(files)) {
        if (fileTypeForExtension(QFileInfo(file).suffix().toLower()) == 1) {
            raw = true;
            break;
        }
    }
    destinationWidget_->setConvertToDngEnabled(raw);
}

// The checks come first, and each one that fails leaves the dialog open; devicePaths, the recents
// and the library entries are written only once they have passed.
void FileCopyDialog::onOkClicked()
{
    // The Return that commits a keyword does not also start the copy.
    if (metadataWidget_->isAddingEntry())
        return;
    if (!destinationWidget_->validate(QString(), this))
        return;
    if (settings->shouldRename && !fileNamingWidget_->validate(QString(), this))
        return;
    // The folders of this round only: the dialog may open again after a stop.
    settings->devicePaths.clear();
    for (const QModelIndex& index : dirTreeView_->selectionModel()->selectedIndexes())
        settings->devicePaths << folderOf(index);
    updateRecents();
    // Typed keywords and collections join the library only now.
    if (settings->ingestMetadata.alterMetadata)
        metadataWidget_->createTypedEntries();
    accept();
}

// Moves each selected folder to the front of the list: with [A, B] stored, choosing B gives [B,
// A]. Canonical paths make a folder reached through a symbolic link the same entry as its target;
// they are empty for a folder that no longer exists, which is skipped. The list is cut to 10 from
// the old end.
void FileCopyDialog::updateRecents()
{
    for (const QModelIndex& index : dirTreeView_->selectionModel()->selectedIndexes()) {
        const QString folder = QFileInfo(folderOf(index)).canonicalFilePath();
        if (folder.isEmpty())
            continue;
        recents.removeAll(folder);
        recents.prepend(folder);
    }
    while (recents.size() > kMaxRecents)
        recents.removeLast();
}

// Builds one menu for both recents and standard folders. Each action carries its folder in the
// path property, because the label of a standard place is a translated word and not a path; a
// single handler on the group then serves both kinds.
void FileCopyDialog::fillLocationsMenu()
{
    auto* menu = new QMenu(recentsButton_);
    if (!recents.isEmpty()) {
        menu->addAction(tr("Recents"))->setEnabled(false);
        for (const QString& path : qAsConst(recents)) {
            QAction* action = menu->addAction(path);
            action->setProperty("path", path);
            sourceActions->addAction(action);
        }
        menu->addSeparator();
    }
    const QList<QPair<QString, QStandardPaths::StandardLocation>> places{
        {tr("Desktop"), QStandardPaths::DesktopLocation},
        {tr("Documents"), QStandardPaths::DocumentsLocation},
        {tr("Pictures"), QStandardPaths::PicturesLocation}};
    for (const auto& place : places) {
        QAction* action = menu->addAction(place.first);
        action->setProperty("path", QStandardPaths::standardLocations(place.second).value(0));
        sourceActions->addAction(action);
    }
    connect(sourceActions, &QActionGroup::triggered, this, [this](QAction* action) {
        const QString path = action->property("path").toString();
        // Recents are not checked when the menu is built, so a missing folder is caught here,
        // before the selection is cleared.
        if (path.isEmpty() || !QFileInfo(path).isDir())
            return;
        // Without Control the choice replaces the selection; with it, the folder joins those
        // already selected.
        if (!(QApplication::keyboardModifiers() & Qt::ControlModifier))
            dirTreeView_->selectionModel()->clearSelection();
        selectSourceFolder(path);
    });
    recentsButton_->setMenu(menu);
}

// Restores the geometry, column widths, recents and filters under the dialog's object name. The
// model setters emit their change signals, through which the check boxes wired earlier follow.
// Missing keys fall back to the values already in place or to the defaults given here.
void FileCopyDialog::readState()
{
    QSettings state;
    state.beginGroup(objectName());
    if (!restoreGeometry(state.value(QStringLiteral("geometry")).toByteArray()))
        resize(sizeHint());
    panelWidths_[0] = state.value(QStringLiteral("leftColumnWidth"), panelWidths_[0]).toInt();
    panelWidths_[2] = state.value(QStringLiteral("rightColumnWidth"), panelWidths_[2]).toInt();
    recents = state.value(QStringLiteral("recents"), recents).toStringList();
    itemsProxyModel->fileItemsModel()->setRecursive(state.value(QStringLiteral("recursive"), false).toBool());
    itemsProxyModel->setOnlyNew(state.value(QStringLiteral("onlyNew"), false).toBool());
    // The slider clamps to its range, so a stored 20 arrives as 10.
    columnSlider_->setValue(state.value(QStringLiteral("numColumns"), kDefaultColumns).toInt());
}

// Called from the destructor, so it runs after Cancel as well as after OK. On Cancel the recents
// are stored as they were loaded, since they grow only in onOkClicked.
void FileCopyDialog::writeState() const
{
    NativeSettings state;
    state.beginGroup(objectName());
    state.setValue(QStringLiteral("geometry"), saveGeometry());
    const QList<int> sizes = copyControls_->sizes();
    if (sizes.size() == 3) {
        // A collapsed column keeps the width it comes back with.
        state.setValue(QStringLiteral("leftColumnWidth"), sizes[0] > 0 ? sizes[0] : panelWidths_[0]);
        state.setValue(QStringLiteral("rightColumnWidth"), sizes[2] > 0 ? sizes[2] : panelWidths_[2]);
    }
    state.setValue(QStringLiteral("recents"), recents);
    state.setValue(QStringLiteral("recursive"), itemsProxyModel->fileItemsModel()->recursive());
    state.setValue(QStringLiteral("onlyNew"), itemsProxyModel->onlyNew());
    state.setValue(QStringLiteral("numColumns"), columnSlider_->value());
    // The same group and identities that buildSections reads on the next opening.
    SharedSettings shared;
    shared.beginGroup(objectName());
    for (auto it = sections_.cbegin(); it != sections_.cend(); ++it)
        shared.setValue(it.key(), it.value()->isCollapsed());
}

void FileCopyDialog::keyPressEvent(QKeyEvent* event)
{
    // Return typed into a text field does not start the copy.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && qobject_cast<QLineEdit*>(focusWidget())) {
        // Returns without calling QDialog, whose handler would press the default button.
        event->ignore();
        return;
    }
    // Escape leaves the single view before it closes the dialog.
    if (event->key() == Qt::Key_Escape && singlePageShown()) {
        // The event is used up here, so it takes a second Escape to reach QDialog and reject the
        // dialog.
        toggleGridSingle();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FileCopyDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The native window may not exist before the dialog is shown; the views are given it a single
    // time, and later shows skip this.
    if (!windowHandle_ && windowHandle()) {
        windowHandle_ = windowHandle();
        fileGraphicsView_->setWindow(windowHandle_);
        previewGraphicsView_->setWindow(windowHandle_);
    }
    // Runs shortly after the dialog is shown, and not at all if it is destroyed before, as this is
    // the timer's context. Folders waiting in pendingSources go first; the start folder is
    // revealed only if there is neither a current nor a selected folder. Both are tested because
    // selectSourceFolder selects without setting a current index.
    QTimer::singleShot(50, this, [this] {
        for (const QString& path : qAsConst(pendingSources))
            selectSourceFolder(path);
        pendingSources.clear();
        if (!dirTreeView_->currentIndex().isValid() && !dirTreeView_->selectionModel()->hasSelection())
            revealStartFolder();
    });
}

// Offers a link instead of a copy or move, since a dropped folder is only selected and its files
// stay where they are.
void FileCopyDialog::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->setDropAction(Qt::LinkAction);
        event->accept();
    }
}

// A dropped folder is selected itself; for a dropped file its folder is, so /cards/a/1.jpg selects
// /cards/a. The drop adds to the selection, and several files from one folder select it once.
void FileCopyDialog::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Remote places (sftp through the file manager) are not sources.
        if (!url.isLocalFile())
            continue;
        QFileInfo info(url.toLocalFile());
        const QString folder = info.isDir() ? info.absoluteFilePath() : info.absoluteDir().canonicalPath();
        selectSourceFolder(folder);
    }
    event->acceptProposedAction();
}
