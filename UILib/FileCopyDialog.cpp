/*
 * Runs the copy-from-card dialog: the user picks source folders, reviews the files found, and sets
 * destination and naming options. Tree selection drives the data: onSelectionChanged adds and
 * removes folders in the FileItemsModel, whose counts feed the status label and the OK button.
 * Option widgets write straight into a FileCopySettings owned by the caller. The static
 * copyFromCard ties it together: it creates models, settings and dialog, turns the accepted
 * settings into a FileBatch, runs it through a controller, and shows the same dialog again if the
 * controller leaves the reopen flag set.
 */
#include "FileCopyDialog.h"

#include "Analytics.h"
#include "DestinationPresetManager.h"
#include "DestinationWidget.h"
#include "DialogForm.h"
#include "DiskArrivalHelper.h"
#include "FileBatch.h"
#include "FileBatchController.h"
#include "FileCopySettings.h"
#include "FileItemsModel.h"
#include "FileItemsProxyModel.h"
#include "FileNamingPresetManager.h"
#include "FileNamingWidget.h"
#include "FileSystemProxyModel.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "LvPushButton.h"
#include "PlatformHelpers.h"
#include "Preset.h"
#include "PresetManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The one live dialog, set at the end of the constructor and cleared by the destructor. It stays
// set while a copy runs between two showings, so non-null means the dialog exists, not that it is
// on screen.
FileCopyDialog* openDialog = nullptr;
constexpr int kMaxRecents = 10;

// Shows the check marks of the file list as the view's check boxes: a file
// row its own mark, a folder row whether all, some or none of its files
// are ticked; ticking a folder ticks all its files.
class CheckMarkProxy : public QIdentityProxyModel
{
public:
    explicit CheckMarkProxy(QObject* parent) : QIdentityProxyModel(parent) {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Roles other than the check state pass through untouched, including CheckedRole, which
        // the code below reads back through this same method.
        if (role != Qt::CheckStateRole)
            return QIdentityProxyModel::data(index, role);
        // The list has two levels: a row with a parent is a file, a top-level row is a folder.
        if (index.parent().isValid())
            return index.data(FileItemsModel::CheckedRole).toBool() ? Qt::Checked : Qt::Unchecked;
        const int files = rowCount(index);
        int checked = 0;
        for (int row = 0; row < files; ++row)
            checked += this->index(row, 0, index).data(FileItemsModel::CheckedRole).toBool() ? 1 : 0;
        // An empty folder has to be caught here, since 0 checked of 0 files would otherwise pass
        // the equality test below and show as ticked. With 5 files, 0 ticked gives Unchecked, 3
        // PartiallyChecked and 5 Checked.
        if (files == 0 || checked == 0)
            return Qt::Unchecked;
        return checked == files ? Qt::Checked : Qt::PartiallyChecked;
    }

    // Translates the view's check state into the model's boolean CheckedRole, then announces the
    // change under the role the view paints.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::CheckStateRole)
            return QIdentityProxyModel::setData(index, value, role);
        // Anything but Unchecked counts as ticked, PartiallyChecked included.
        const bool checked = value.toInt() != Qt::Unchecked;
        if (!QIdentityProxyModel::setData(index, checked, FileItemsModel::CheckedRole))
            return false;
        // The folder's mark follows its files, the files follow the folder.
        const QModelIndex folder = index.parent().isValid() ? index.parent() : index;
        emit dataChanged(folder, folder, {Qt::CheckStateRole});
        // An empty folder has no first and last child to name in the signal, so it is skipped.
        if (rowCount(folder) > 0)
            emit dataChanged(this->index(0, 0, folder), this->index(rowCount(folder) - 1, 0, folder),
                             {Qt::CheckStateRole});
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Without this flag the view would draw the marks but not let the user change them.
        return QIdentityProxyModel::flags(index) | Qt::ItemIsUserCheckable;
    }
};

// Makes a fixed-height strip for one line of controls. The strip is returned and its layout goes
// out through the last parameter; the caller fills the layout and adds the strip to a column.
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

// Prepares one pane of the splitter. The minimum width keeps the pane's controls readable when the
// user drags a handle.
QVBoxLayout* column(QWidget* holder, int minimumWidth)
{
    holder->setMinimumWidth(minimumWidth);
    auto* layout = new QVBoxLayout(holder);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

// The managers, proxy model and settings are borrowed and must outlive the dialog, whose
// destructor still uses the proxy and the settings. The order of the steps matters: the form comes
// first because everything after it uses its widgets, and the saved state is read once the signals
// are connected.
FileCopyDialog::FileCopyDialog(DestinationPresetManager* destinationPresets, FileNamingPresetManager* namingPresets,
                               PresetManager* workspacePresets, FileItemsProxyModel* items,
                               FileCopySettings* copySettings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , sourceActions(new QActionGroup(this))
    , dirModel(new QFileSystemModel(this))
    , destinationPresetManager(destinationPresets)
    , fileNamingPresetManager(namingPresets)
    , workspacePresetManager(workspacePresets)
    , itemsProxyModel(items)
    , checkMarks_(new CheckMarkProxy(this))
    , settings(copySettings)
{
    // The name doubles as the settings group in readState and writeState, so changing it loses the
    // stored state.
    setObjectName(QStringLiteral("FileCopyDialog"));
    buildForm();
    setAcceptDrops(true);

    // The folder tree: folders of every volume, removable volumes first.
    dirModel->setFilter(QDir::Dirs | QDir::Drives | QDir::Hidden | QDir::NoDotAndDotDot);
    // standardLocations can return an empty list; value(0) then yields an empty string where
    // first() would fail.
    dirModel->setRootPath(QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0));
    dirProxyModel = new FileSystemProxyModel(dirModel);
    dirProxyModel->setParent(this);
    dirTreeView_->setModel(dirProxyModel);
    // Columns 1 to 3 of a file system model hold size, type and date; only the name is wanted.
    for (int c = 1; c < 4; ++c)
        dirTreeView_->setColumnHidden(c, true);
    // Expands the volumes folder and each of its ancestors, because a node shows only when the
    // whole chain above it is open.
    for (QModelIndex at = dirProxyModel->mapFromSource(dirModel->index(dirProxyModel->volumesPath())); at.isValid();
         at = at.parent())
        dirTreeView_->expand(at);
    // Listens before the removal, while the rows can still be turned into paths; after it the
    // indexes would be gone. This covers folders that vanish, for example when a card is pulled
    // out.
    connect(dirProxyModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parentIndex, int first, int last) {
                bool dropped = false;
                // The compound assignment calls removeFolderTree for each row, even after an
                // earlier one returned true; a short-circuiting || would skip the rest.
                for (int row = first; row <= last; ++row)
                    dropped |= itemsProxyModel->fileItemsModel()->removeFolderTree(
                        folderOf(dirProxyModel->index(row, 0, parentIndex)));
                if (dropped)
                    updateStatusLabel();
            });
    // setModel installs a new selection model, so this connection has to come after it.
    connect(dirTreeView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FileCopyDialog::onSelectionChanged);

    FileItemsModel* model = itemsProxyModel->fileItemsModel();
    recursiveCheckBox_->setChecked(model->recursive());
    connect(model, &FileItemsModel::recursiveChanged, recursiveCheckBox_, &QCheckBox::setChecked);
    // The clicked signal fires for user actions but not for setChecked, so the model can update
    // the box through recursiveChanged without starting a loop. The model holds the truth; the
    // click just flips it.
    connect(recursiveCheckBox_, &QCheckBox::clicked, this, [model] { model->setRecursive(!model->recursive()); });
    setUpWorkspaces();
    deleteOriginalsCheckBox_->setChecked(settings->deleteOriginals);
    connect(deleteOriginalsCheckBox_, &QCheckBox::clicked, this, [this](bool checked) {
        settings->deleteOriginals = checked;
        updateStatusLabel();
    });
    ejectDeviceCheckBox_->setChecked(settings->ejectDevice);
    connect(ejectDeviceCheckBox_, &QCheckBox::clicked, this, [this](bool checked) { settings->ejectDevice = checked; });

    // The files of the chosen folders, each with its check mark.
    checkMarks_->setSourceModel(itemsProxyModel);
    fileListView_->setModel(checkMarks_);
    // Each folder shows its files.
    connect(checkMarks_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parentIndex, int first, int last) {
                // A valid parent means files were added below a folder; only new top-level rows
                // need expanding.
                if (parentIndex.isValid())
                    return;
                for (int row = first; row <= last; ++row)
                    fileListView_->expand(checkMarks_->index(row, 0));
            });
    onlyNewCheckBox_->setChecked(itemsProxyModel->onlyNew());
    connect(itemsProxyModel, &FileItemsProxyModel::onlyNewChanged, onlyNewCheckBox_, &QCheckBox::setChecked);
    connect(onlyNewCheckBox_, &QCheckBox::clicked, this,
            [this] { itemsProxyModel->setOnlyNew(!itemsProxyModel->onlyNew()); });
    connect(checkAllButton_, &QToolButton::clicked, this, [this] {
        // An invalid index addresses the whole list, so one call sets every mark.
        itemsProxyModel->fileItemsModel()->setData(QModelIndex(), true, FileItemsModel::CheckedRole);
        // Makes the view read all marks again, folder marks included, since this path bypasses
        // CheckMarkProxy::setData and its dataChanged signals.
        emit checkMarks_->layoutChanged();
    });
    connect(uncheckAllButton_, &QToolButton::clicked, this, [this] {
        itemsProxyModel->fileItemsModel()->setData(QModelIndex(), false, FileItemsModel::CheckedRole);
        emit checkMarks_->layoutChanged();
    });

    destinationWidget_->setPresetManager(destinationPresetManager);
    // The widget is given the address of the caller's settings, not a copy; the destructor takes
    // it back.
    destinationWidget_->setDestinationSettings(&settings->destinationSettings);
    destinationWidget_->setCopyMode(true);
    destinationWidget_->setCompletionActionVisible(false);
    destinationWidget_->setPromptVisible(false);
    // No DNG converter is installed with this program.
    destinationWidget_->setDNGConverterFound(false);
    // Configuring cannot happen inside this modal dialog, so the request is noted and the dialog
    // closed. copyFromCard reads the flag after its loop.
    connect(destinationWidget_, &DestinationWidget::configureDNGConverter, this, [this] {
        dngConfigurationRequested_ = true;
        reject();
    });
    fileNamingWidget_->setPresetManager(fileNamingPresetManager);
    fileNamingWidget_->setFileNamingSettings(&settings->fileNamingSettings);
    std::shared_ptr<ImageMediaItem> example = FileNamingSettings::exampleMediaItem();
    example->setFileName(tr("Photo_001.ext"));
    fileNamingWidget_->setExampleMediaItem(*example);
    renameCheckBox_->setChecked(settings->shouldRename);
    // The naming options show only while renaming is on, and onOkClicked validates them under the
    // same condition.
    fileNamingWidget_->setVisible(settings->shouldRename);
    connect(renameCheckBox_, &QCheckBox::clicked, this, [this](bool checked) {
        settings->shouldRename = checked;
        fileNamingWidget_->setVisible(checked);
    });

    // Both the counts and the only-new filter decide how many files will be copied, so either
    // change refreshes the label and the OK button.
    connect(model, &FileItemsModel::numToCopyChanged, this, &FileCopyDialog::updateStatusLabel);
    connect(model, &FileItemsModel::numToCopyChanged, this, &FileCopyDialog::updateOkEnabled);
    connect(itemsProxyModel, &FileItemsProxyModel::onlyNewChanged, this, &FileCopyDialog::updateStatusLabel);
    connect(itemsProxyModel, &FileItemsProxyModel::onlyNewChanged, this, &FileCopyDialog::updateOkEnabled);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton_, &QPushButton::clicked, this, &FileCopyDialog::onOkClicked);

    // readState comes after the connections, so values it pushes into the models reach the check
    // boxes through their signals. It comes before fillLocationsMenu, which lists the recents it
    // loads.
    readState();
    fillLocationsMenu();
    updateStatusLabel();
    updateOkEnabled();
    openDialog = this;
}

// Runs while the borrowed models and settings still exist. The child widgets are deleted later, by
// the QWidget destructor, so they are detached from the settings first.
FileCopyDialog::~FileCopyDialog()
{
    // Another instance may have registered itself since; only the registered dialog clears the
    // pointer.
    if (openDialog == this)
        openDialog = nullptr;
    writeState();
    fileNamingWidget_->setFileNamingSettings(nullptr);
    destinationWidget_->setDestinationSettings(nullptr);
}

bool FileCopyDialog::isOpen()
{
    return openDialog != nullptr;
}

// Creates and places the widgets but connects nothing and reads no settings; the constructor does
// that afterwards. The panes need at least 250 + 330 + 450 = 1030 pixels, so the starting width of
// 1068 leaves 38 for margins and splitter handles.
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
    auto* verticalLayout_9 = new QVBoxLayout(holder);
    verticalLayout_9->setSpacing(8);
    auto* copyControls = new QSplitter(Qt::Horizontal, holder);
    copyControls->setObjectName(QStringLiteral("copyControls"));

    auto* sourceHolder = new QWidget(copyControls);
    sourceHolder->setObjectName(QStringLiteral("sourceHolder"));
    QVBoxLayout* verticalLayout_3 = column(sourceHolder, 250);
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setSpacing(8);
    horizontalLayout->addWidget(makeSectionLabel(tr("1. Select Source"), QStringLiteral("label"), sourceHolder));
    recentsButton_ = new QToolButton(sourceHolder);
    recentsButton_->setObjectName(QStringLiteral("recentsButton"));
    recentsButton_->setFixedSize(20, 20);
    recentsButton_->setIcon(QIcon(QStringLiteral(":/res/manage_preset.png")));
    recentsButton_->setPopupMode(QToolButton::InstantPopup);
    recentsButton_->setAutoRaise(true);
    recentsButton_->setProperty("MenuIndicator", false);
    horizontalLayout->addWidget(recentsButton_);
    horizontalLayout->addStretch();
    verticalLayout_3->addLayout(horizontalLayout);
    QHBoxLayout* rowLayout = nullptr;
    // Both row and rowLayout are reused for each strip below. A strip's controls must be added
    // before the next buttonRow call points the two variables at a new one.
    QWidget* row = buttonRow(sourceHolder, "buttonHolder_2", 8, &rowLayout);
    recursiveCheckBox_ = new QCheckBox(tr("Include Subfolders"), row);
    recursiveCheckBox_->setObjectName(QStringLiteral("recursiveCheckBox"));
    recursiveCheckBox_->setToolTip(tr("Include files from subfolders of the selected folders"));
    rowLayout->addWidget(recursiveCheckBox_);
    rowLayout->addStretch();
    verticalLayout_3->addWidget(row);
    dirTreeView_ = new QTreeView(sourceHolder);
    dirTreeView_->setObjectName(QStringLiteral("dirTreeView"));
    dirTreeView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dirTreeView_->setSelectionBehavior(QAbstractItemView::SelectItems);
    dirTreeView_->setHeaderHidden(true);
    verticalLayout_3->addWidget(dirTreeView_);
    row = buttonRow(sourceHolder, "buttonHolder_8", 4, &rowLayout);
    workspaceCheckBox_ = new QCheckBox(tr("Switch Workspace:"), row);
    workspaceCheckBox_->setObjectName(QStringLiteral("workspaceCheckBox"));
    rowLayout->addWidget(workspaceCheckBox_);
    workspacePicklist_ = new QToolButton(row);
    workspacePicklist_->setObjectName(QStringLiteral("workspacePicklist"));
    workspacePicklist_->setPopupMode(QToolButton::InstantPopup);
    workspacePicklist_->setAutoRaise(true);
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

    auto* fileHolder = new QWidget(copyControls);
    fileHolder->setObjectName(QStringLiteral("fileHolder"));
    QVBoxLayout* verticalLayout_4 = column(fileHolder, 330);
    verticalLayout_4->addWidget(makeSectionLabel(tr("2. Review Images"), QStringLiteral("label_2"), fileHolder));
    row = buttonRow(fileHolder, "buttonHolder_5", 8, &rowLayout);
    onlyNewCheckBox_ = new QCheckBox(tr("Only New Files"), row);
    onlyNewCheckBox_->setObjectName(QStringLiteral("onlyNewCheckBox"));
    onlyNewCheckBox_->setToolTip(tr("Only show files that have not been previously copied"));
    rowLayout->addWidget(onlyNewCheckBox_);
    rowLayout->addStretch();
    verticalLayout_4->addWidget(row);
    fileListView_ = new QTreeView(fileHolder);
    fileListView_->setObjectName(QStringLiteral("fileListView"));
    fileListView_->setHeaderHidden(true);
    fileListView_->setUniformRowHeights(true);
    verticalLayout_4->addWidget(fileListView_);
    row = buttonRow(fileHolder, "buttonHolder_3", 8, &rowLayout);
    // Captures row by value, so the buttons land in the strip created just above; defining the
    // lambda earlier would put them in the wrong one.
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
    verticalLayout_4->addWidget(row);

    auto* destinationHolder = new QWidget(copyControls);
    destinationHolder->setObjectName(QStringLiteral("destinationHolder"));
    QVBoxLayout* verticalLayout_5 = column(destinationHolder, 450);
    verticalLayout_5->addWidget(makeSectionLabel(tr("3. Select Destination and Options"), QStringLiteral("label_3"), destinationHolder));
    auto* sectionsScrollArea = new QScrollArea(destinationHolder);
    sectionsScrollArea->setObjectName(QStringLiteral("sectionsScrollArea"));
    sectionsScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sectionsScrollArea->setWidgetResizable(true);
    sectionsScrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    sectionsScrollArea->setFrameShape(QFrame::NoFrame);
    sectionsScrollArea->viewport()->setAutoFillBackground(false);
    // Starts without a parent because setWidget on the scroll area takes ownership of it further
    // down.
    auto* sections = new QWidget;
    sections->setObjectName(QStringLiteral("sections"));
    sections->setAutoFillBackground(false);
    auto* verticalLayout_8 = new QVBoxLayout(sections);
    verticalLayout_8->setSpacing(8);
    verticalLayout_8->setContentsMargins(4, 4, 20, 12);
    verticalLayout_8->addWidget(makeSectionLabel(tr("Destination"), QStringLiteral("destinationSection"), sections));
    destinationWidget_ = new DestinationWidget(sections);
    destinationWidget_->setObjectName(QStringLiteral("destinationWidget"));
    verticalLayout_8->addWidget(destinationWidget_);
    verticalLayout_8->addWidget(makeSectionLabel(tr("File Naming"), QStringLiteral("fileNamingSection"), sections));
    renameCheckBox_ = new QCheckBox(tr("Rename Copied Files"), sections);
    renameCheckBox_->setObjectName(QStringLiteral("renameCheckBox"));
    verticalLayout_8->addWidget(renameCheckBox_);
    fileNamingWidget_ = new FileNamingWidget(sections);
    fileNamingWidget_->setObjectName(QStringLiteral("fileNamingWidget"));
    verticalLayout_8->addWidget(fileNamingWidget_);
    verticalLayout_8->addStretch();
    sectionsScrollArea->setWidget(sections);
    verticalLayout_5->addWidget(sectionsScrollArea);
    // Pane 1, the file list, takes the extra width when the dialog grows, and the user cannot
    // collapse it to nothing.
    copyControls->setStretchFactor(1, 1);
    copyControls->setCollapsible(1, false);
    verticalLayout_9->addWidget(copyControls, 1);

    const DialogButtonRow buttons =
        makeDialogButtonRow(holder, QStringLiteral("statusLabel"), tr("Cancel"), tr("OK"), QStringLiteral("okButton"));
    buttons.holder->setFixedHeight(22);
    statusLabel_ = buttons.label;
    cancelButton_ = buttons.cancelButton;
    okButton_ = buttons.acceptButton;
    verticalLayout_9->addWidget(buttons.holder);
    verticalLayout->addWidget(holder);
}

// Fills the workspace menu from the preset manager and ties it to the check box. A null preset id
// in the settings stands for no switch. Without a manager the menu stays empty, and the empty-list
// checks keep first() from being called.
void FileCopyDialog::setUpWorkspaces()
{
    workspaceCheckBox_->setChecked(!settings->workspacePreset.isNull());
    auto* menu = new QMenu(workspacePicklist_);
    auto* group = new QActionGroup(this);
    if (workspacePresetManager)
        workspacePresetManager->addActionsTo(*menu, group);
    const QList<QAction*> actions = group->actions();
    if (!actions.isEmpty()) {
        // The first action of the group serves as the "None" entry and starts out checked.
        actions.first()->setText(tr("None"));
        actions.first()->setChecked(true);
    }
    for (QAction* action : actions) {
        // An action without an id yields a null id, which would equal an unset preset; the second
        // test keeps that from counting as a match. Checking the match unchecks "None", since an
        // action group is exclusive by default.
        if (action->data().toUuid() == settings->workspacePreset && !settings->workspacePreset.isNull()) {
            action->setChecked(true);
            break;
        }
    }
    const auto showChoice = [this, group] {
        workspacePicklist_->setText(group->checkedAction() ? group->checkedAction()->text() : QString());
        workspacePicklist_->setEnabled(!settings->workspacePreset.isNull());
    };
    // The group's triggered signal answers to a user's choice or trigger(), not to setChecked, so
    // the initial marks set above do not write to the settings.
    connect(group, &QActionGroup::triggered, this, [this, showChoice](QAction* action) {
        settings->workspacePreset = action->data().toUuid();
        showChoice();
    });
    connect(workspaceCheckBox_, &QCheckBox::clicked, this, [this, actions](bool checked) {
        // Unticking the box goes through the "None" action, so the stored id and the button text
        // change by the same path as a menu choice. Ticking it only enables the button; the
        // setting stays as it is until an entry is chosen.
        if (!checked && !actions.isEmpty())
            actions.first()->trigger();
        workspacePicklist_->setEnabled(checked);
    });
    workspacePicklist_->setMenu(menu);
    showChoice();
}

// Tree indexes belong to the proxy; the path is known to the file system model beneath it, hence
// the mapping.
QString FileCopyDialog::folderOf(const QModelIndex& treeIndex) const
{
    return dirModel->filePath(dirProxyModel->mapToSource(treeIndex));
}

// Adds a folder to the selection without clearing it, which lets callers loop over several paths.
// The selection signal then brings the folder's files in through onSelectionChanged. A path the
// tree cannot resolve is ignored.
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

// Receives only the difference between old and new selection, so folders that stay selected are
// not touched again.
void FileCopyDialog::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    FileItemsModel* model = itemsProxyModel->fileItemsModel();
    for (const QModelIndex& index : deselected.indexes())
        model->removeFolder(folderOf(index));
    for (const QModelIndex& index : selected.indexes())
        model->addFolder(folderOf(index));
    updateStatusLabel();
}

// With 5 files to copy and 3 to recopy, the label gives 8 source files; 5 are to be copied when
// only new files are wanted, otherwise 8. The number to be deleted equals the number to be copied,
// or 0 when originals are kept.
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
    // Without a selected folder the counts mean nothing, so the label is hidden.
    statusLabel_->setVisible(dirTreeView_->selectionModel()->hasSelection());
}

void FileCopyDialog::updateOkEnabled()
{
    const FileItemsModel* model = itemsProxyModel->fileItemsModel();
    // Uses the same sum as updateStatusLabel, so OK is enabled exactly when the label's second
    // number is above zero. Keep the two in step.
    okButton_->setEnabled(model->numToCopy() + (itemsProxyModel->onlyNew() ? 0 : model->numToRecopy()) > 0);
}

// A failed validation leaves the dialog open with nothing recorded. Once the checks pass, the
// device paths and recents are stored before accept() ends exec() and copyFromCard reads the
// settings.
void FileCopyDialog::onOkClicked()
{
    if (!destinationWidget_->validate(QString(), this))
        return;
    if (settings->shouldRename && !fileNamingWidget_->validate(QString(), this))
        return;
    // The folders of this round only: the dialog may open again after a stop.
    settings->devicePaths.clear();
    for (const QModelIndex& index : dirTreeView_->selectionModel()->selectedIndexes())
        settings->devicePaths << folderOf(index);
    updateRecents();
    accept();
}

// Moves each selected folder to the front of the list. With recents A, B and a selection of B,
// then C, the list becomes B, A and finally C, B, A.
void FileCopyDialog::updateRecents()
{
    for (const QModelIndex& index : dirTreeView_->selectionModel()->selectedIndexes()) {
        // The canonical path resolves links, so one folder reached by two routes is listed once;
        // it is empty for a folder that no longer exists.
        const QString folder = QFileInfo(folderOf(index)).canonicalFilePath();
        if (folder.isEmpty())
            continue;
        recents.removeAll(folder);
        recents.prepend(folder);
    }
    // Trims from the end, where the longest unused folders are.
    while (recents.size() > kMaxRecents)
        recents.removeLast();
}

void FileCopyDialog::fillLocationsMenu()
{
    auto* menu = new QMenu(recentsButton_);
    if (!recents.isEmpty()) {
        // A disabled entry acts as a heading; it is not in sourceActions, so it cannot select a
        // folder.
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
        // A missing standard location leaves an empty path, which the handler below turns away.
        action->setProperty("path", QStandardPaths::standardLocations(place.second).value(0));
        sourceActions->addAction(action);
    }
    connect(sourceActions, &QActionGroup::triggered, this, [this](QAction* action) {
        const QString path = action->property("path").toString();
        // Checked before the selection is cleared, so picking a recent folder on a card that has
        // been removed leaves the current selection alone.
        if (path.isEmpty() || !QFileInfo(path).isDir())
            return;
        // A plain choice replaces the selection; with Ctrl held the folder is added to it.
        if (!(QApplication::keyboardModifiers() & Qt::ControlModifier))
            dirTreeView_->selectionModel()->clearSelection();
        selectSourceFolder(path);
    });
    recentsButton_->setMenu(menu);
}

void FileCopyDialog::readState()
{
    QSettings state;
    state.beginGroup(objectName());
    // restoreGeometry fails when nothing usable is stored, as on a first run, and the size then
    // comes from the layouts.
    if (!restoreGeometry(state.value(QStringLiteral("geometry")).toByteArray()))
        resize(sizeHint());
    recents = state.value(QStringLiteral("recents"), recents).toStringList();
    itemsProxyModel->fileItemsModel()->setRecursive(state.value(QStringLiteral("recursive"), false).toBool());
    itemsProxyModel->setOnlyNew(state.value(QStringLiteral("onlyNew"), false).toBool());
}

// Called from the destructor, so the state is kept whether the dialog was accepted or cancelled,
// unlike the copy settings.
void FileCopyDialog::writeState() const
{
    QSettings state;
    state.beginGroup(objectName());
    state.setValue(QStringLiteral("geometry"), saveGeometry());
    state.setValue(QStringLiteral("recents"), recents);
    state.setValue(QStringLiteral("recursive"), itemsProxyModel->fileItemsModel()->recursive());
    state.setValue(QStringLiteral("onlyNew"), itemsProxyModel->onlyNew());
}

void FileCopyDialog::keyPressEvent(QKeyEvent* event)
{
    // Return typed into a text field does not start the copy.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && qobject_cast<QLineEdit*>(focusWidget())) {
        // Skipping the base class is what stops the copy: QDialog::keyPressEvent would click the
        // default button, OK.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FileCopyDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Selecting waits until the dialog has been shown. With this as the context object, the timer
    // is dropped if the dialog is destroyed first.
    QTimer::singleShot(50, this, [this] {
        for (const QString& path : qAsConst(pendingSources))
            selectSourceFolder(path);
        // The dialog can be shown again after a run; an empty list then adds nothing to the
        // selection the user left.
        pendingSources.clear();
    });
}

void FileCopyDialog::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        // Offers a link, not a move, since dropping a folder here merely selects it.
        event->setDropAction(Qt::LinkAction);
        event->accept();
    }
}

void FileCopyDialog::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    for (const QUrl& url : event->mimeData()->urls()) {
        QFileInfo info(url.toLocalFile());
        // A dropped folder is selected itself, a dropped file stands for the folder that holds it:
        // /a/b/photo.jpg selects /a/b.
        const QString folder = info.isDir() ? info.absoluteFilePath() : info.absoluteDir().canonicalPath();
        selectSourceFolder(folder);
    }
    event->acceptProposedAction();
}

// Returns the picture folders found under DCIM on a removable volume, and an empty list for any
// other volume. The optional predicate replaces the platform's own test for removability.
QStringList FileCopyDialog::findCameraFolders(const QFileInfo& volume,
                                              const std::function<bool(const QString&)>& isRemovable)
{
    // Three digits followed by five word characters, eight in all: 100ABCDE and 102_TEST match,
    // 100ABCD is one short. Being static, the pattern is built once.
    static const QRegularExpression cameraFolder(QStringLiteral("^\\d{3}\\w{5}$"));
    QStringList folders;
    const QString root = volume.canonicalFilePath();
    // The canonical path is empty when the volume is gone, so the removability test is not asked
    // about it.
    if (root.isEmpty() || !(isRemovable ? isRemovable(root) : isRemovableVolumePath(root)))
        return folders;
    const QFileInfoList tops = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& top : tops) {
        // Compares without regard to case and does not stop at the first hit, as a case-sensitive
        // volume may hold several spellings.
        if (top.fileName().compare(QLatin1String("dcim"), Qt::CaseInsensitive) != 0)
            continue;
        const QDir dcim(top.absoluteFilePath());
        for (const QString& name : dcim.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)) {
            if (cameraFolder.match(name).hasMatch())
                folders << dcim.filePath(name);
        }
    }
    return folders;
}

// Blocks until the user cancels or a run ends without asking for the dialog again. The collections
// and progress pointers are merely handed on to the controller, and the preset managers may be
// null.
void FileCopyDialog::copyFromCard(const QStringList& sources, DestinationPresetManager* destinationPresets,
                                  FileNamingPresetManager* namingPresets, PresetManager* workspacePresets,
                                  CollectionManager* collections,
                                  DiskArrivalHelper* diskArrivalHelper, IngestRunProgress* progress, QWidget* parent)
{
    // A call made while a dialog exists adds its folders to that dialog's selection instead of
    // opening a second one.
    if (openDialog) {
        for (const QString& path : sources)
            openDialog->selectSourceFolder(path);
        return;
    }
    if (destinationPresets)
        destinationPresets->clearSelection();
    if (namingPresets)
        namingPresets->clearSelection();

    // The order of these locals matters: they are destroyed in reverse, so the dialog goes first,
    // while the proxy, model and settings its destructor uses are still there.
    FileItemsModel model;
    FileItemsProxyModel proxy(&model);
    FileCopySettings copySettings;
    if (destinationPresets)
        copySettings.destinationSettings.setSequenceGenerator(destinationPresets->sequenceGenerator());
    if (namingPresets)
        copySettings.fileNamingSettings.setSequenceGenerator(namingPresets->sequenceGenerator());
    copySettings.load();

    FileCopyDialog dialog(destinationPresets, namingPresets, workspacePresets, &proxy, &copySettings, parent);
    QStringList pending = sources;
    // Drives are searched only when the caller named no folders.
    if (pending.isEmpty() && diskArrivalHelper) {
        for (const QFileInfo& drive : diskArrivalHelper->drives())
            pending << findCameraFolders(drive);
    }
    // Handed over rather than selected now; showEvent selects them once the dialog is up.
    dialog.setPendingSources(pending);

    bool reopen = true;
    while (reopen) {
        Analytics::track(QStringLiteral("File Copy"), QStringLiteral("Opened"));
        // Cancelling leaves before save(), so changed copy settings are not stored.
        if (dialog.exec() != QDialog::Accepted)
            break;
        copySettings.save();
        QStringList paths;
        // The filter state goes along so that the files gathered follow the only-new choice made
        // in the dialog.
        model.filesToCopy(paths, proxy.onlyNew());
        QList<QFileInfo> files;
        for (const QString& path : qAsConst(paths))
            files << QFileInfo(path);
        // Each round builds a new batch from the settings as they stand, so a reopened dialog does
        // not carry over the file list of the previous run.
        auto batch = std::make_shared<FileBatch>(files);
        batch->setIncremental(false);
        batch->deleteOriginals = copySettings.deleteOriginals;
        batch->ejectDevice = copySettings.ejectDevice;
        batch->devicePaths = copySettings.devicePaths;
        batch->shouldRename = copySettings.shouldRename;
        batch->useNamingSettings = true;
        batch->destinationSettings = copySettings.destinationSettings;
        batch->fileNamingSettings = copySettings.fileNamingSettings;
        // The batch gets a metadata object of its own, separate from the one in the settings.
        batch->ingestMetadata = std::make_shared<IngestMetadata>(copySettings.ingestMetadata);
        // The controller clears the flag unless the user stopped at a
        // conflict; a run that ends before its checks brings the dialog back.
        FileBatchController controller(batch, collections, progress);
        Analytics::track(QStringLiteral("File Copy"), QStringLiteral("Copy Run"));
        // Receives the address of the loop condition: whatever the call leaves in reopen decides
        // whether the dialog is shown again.
        controller.copyFromCard(&reopen, parent);
        // The chosen workspace, also when no copy started.
        if (!copySettings.workspacePreset.isNull() && workspacePresets) {
            // The stored id may match no preset, in which case nothing is switched.
            if (Preset* workspace = workspacePresets->findPreset(copySettings.workspacePreset))
                workspace->action()->trigger();
        }
    }
    if (dialog.dngConfigurationRequested()) {
        // Once the entry has returned.
        QTimer::singleShot(0, [] {
            LogToConsole(QStringLiteral("Copy from card: the preferences are not part of this program; the DNG "
                                        "converter cannot be configured"));
        });
    }
}
