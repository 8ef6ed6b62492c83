/*
 * Builds the contents of a side panel around a FolderView and keeps the filter field, the notices
 * and the view in step. The constructor only names the panel; initialize() creates the widgets
 * from top to bottom and wires them. Filter text travels both ways between field and view, while
 * readability, scroll requests and watched paths travel outward from the view. The remaining
 * methods act on pointers that initialize() fills and do nothing while these are null.
 */
#include "FoldersPanel.h"

#include "FileSystemWatcher.h"
#include "FolderView.h"
#include "SearchLineEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The explicit hide() keeps the label hidden when its parent is shown; it appears only after
// setVisible(true). The "Information" property is dynamic, so a style sheet can select on it
// without a subclass of QLabel.
QLabel* informationLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("Information", true);
    label->hide();
    return label;
}

} // namespace

FoldersPanel::FoldersPanel(QWidget* parent)
    : ControlPanel(QStringLiteral("Folders"), tr("Folders"), parent, true)
{
    registerShortcut(QKeySequence());
}

// Call it once: a second call would build a second set of widgets and point the fields at the new
// ones. The order inside matters, as the button's action, the header bar, the scroll detector and
// the filter text come from the FolderView made halfway through.
void FoldersPanel::initialize(MediaItemsModel* mediaModel, CollectionManager* collectionManager,
                              KeywordManager* keywordManager, NotificationManager* notificationManager,
                              CopyPaster* copyPaster, DiskArrivalHelper* diskArrivalHelper, FolderMonitor* folderMonitor,
                              std::shared_ptr<Brackenfold::FileSystemWatcher> watcher, QObject* exporter,
                              FolderView::Services services)
{
    auto* contents = new QWidget(this);
    auto* layout = new QVBoxLayout(contents);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 4, 0, 0);

    auto* filterRow = new QHBoxLayout;
    filterRow->setSpacing(0);
    filterRow->setContentsMargins(4, 0, 4, 0);
    auto* filter = new SearchLineEdit(contents);
    // Filtering the tree is cheap: short pauses.
    filter->setSearchDelays(100, 50);
    // The field is kept as a plain QLineEdit, while the local pointer keeps the derived type,
    // whose search signal and slot are connected further down.
    filterField_ = filter;
    filterField_->setObjectName(QStringLiteral("folderFilter"));
    filterField_->setPlaceholderText(tr("Filter"));
    filterRow->addWidget(filterField_);
    layout->addLayout(filterRow);

    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(0);
    addRow->setContentsMargins(4, 0, 4, 0);
    addButton_ = new QToolButton(contents);
    addButton_->setObjectName(QStringLiteral("addButton"));
    addButton_->setText(tr("Add a Folder/Drive"));
    addButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addRow->addWidget(addButton_);
    addRow->addStretch();
    layout->addLayout(addRow);

    auto* scanRow = new QHBoxLayout;
    scanRow->setSpacing(0);
    scanRow->setContentsMargins(0, 0, 0, 0);
    scanRow->addStretch();
    initialScanNotice_ = informationLabel(tr("Conducting initial scan"), contents);
    scanRow->addWidget(initialScanNotice_);
    layout->addLayout(scanRow);

    unreadableNotice_ = new QWidget(contents);
    // The tip sits on the container: the icon and the text have none of their own, so hovering
    // over either shows this one.
    unreadableNotice_->setToolTip(tr("Check this folder's permissions and other security settings"));
    auto* unreadableRow = new QHBoxLayout(unreadableNotice_);
    unreadableRow->setSpacing(0);
    unreadableRow->setContentsMargins(0, 0, 0, 0);
    auto* warningIcon = new QLabel(unreadableNotice_);
    warningIcon->setFixedSize(20, 20);
    warningIcon->setPixmap(QPixmap(QStringLiteral("res:warning.png")));
    warningIcon->setScaledContents(true);
    unreadableRow->addWidget(warningIcon);
    auto* unreadableText = new QLabel(tr("Selected folder is unreadable"), unreadableNotice_);
    unreadableText->setProperty("Information", true);
    unreadableRow->addWidget(unreadableText);
    unreadableRow->addStretch();
    unreadableNotice_->hide();
    layout->addWidget(unreadableNotice_);

    folderView_ = new FolderView(notificationManager, collectionManager, keywordManager, contents, std::move(services));
    folderView_->initialize(mediaModel, copyPaster, diskArrivalHelper, folderMonitor, watcher, exporter);
    connect(folderView_, &FolderView::readabilityChanged, this, &FoldersPanel::readabilityChanged);
    layout->addWidget(folderView_);
    // The default action makes a click on the button trigger the view's bookmark command, so no
    // clicked() connection is needed. It also copies the action's text onto the button, which is
    // why the label is set again afterwards.
    addButton_->setDefaultAction(folderView_->addBookmarkAction());
    addButton_->setText(tr("Add a Folder/Drive"));

    auto* cacheRow = new QHBoxLayout;
    cacheRow->setSpacing(0);
    cacheRow->setContentsMargins(0, 0, 0, 0);
    cacheRow->addStretch();
    metadataCacheNotice_ =
        informationLabel(tr("The metadata cache is being populated; collections will appear as they are loaded."), contents);
    metadataCacheNotice_->setWordWrap(true);
    metadataCacheNotice_->setFixedWidth(175);
    cacheRow->addWidget(metadataCacheNotice_);
    cacheRow->addStretch();
    layout->addLayout(cacheRow);
    layout->addStretch();

    // One character filters after 100 ms, more after 50 ms.
    filterField_->setText(folderView_->filterText());
    connect(filter, &SearchLineEdit::searchTextChanged, folderView_, &FolderView::setFilterText);
    connect(folderView_, &FolderView::filterChanged, filter, &SearchLineEdit::setSearchText);

    // These parts belong to the view but are placed or used by the ControlPanel base, so they can
    // be handed over only once the view exists.
    setControlBarWidget(folderView_->headerBar());
    setContentWidget(contents);
    setAutoScrollDetector(folderView_->autoScrollDetector());
    connect(folderView_, &FolderView::requestScrollIntoView, this, &ControlPanel::requestScrollIntoView);
    // The signal reports later changes only, so the view is told the present state by hand first.
    folderView_->onExpandedChanged(isExpanded());
    connect(this, &ControlPanel::expandedChanged, folderView_, &FolderView::onExpandedChanged);
    // Without a watcher the panel still works and the paths are simply not forwarded. The
    // connection uses the bare pointer and holds no share in the watcher; Qt drops it when either
    // end is destroyed.
    if (watcher)
        connect(folderView_, &FolderView::currentWatchedPathsChanged, watcher.get(),
                &Brackenfold::FileSystemWatcher::setCurrentPaths, Qt::UniqueConnection);
}

void FoldersPanel::saveState()
{
    if (folderView_)
        folderView_->saveState();
}

// A call made before initialize() is dropped, not remembered, so the state has to be sent again
// once the label exists.
void FoldersPanel::virginScanChanged(bool virginScan)
{
    if (metadataCacheNotice_)
        metadataCacheNotice_->setVisible(virginScan);
}

void FoldersPanel::setInitialOverdrive(bool initialOverdrive)
{
    if (initialScanNotice_)
        initialScanNotice_->setVisible(initialOverdrive);
}

// The notice is the inverse of the argument: readabilityChanged(false) shows the warning,
// readabilityChanged(true) hides it.
void FoldersPanel::readabilityChanged(bool readability)
{
    if (unreadableNotice_)
        unreadableNotice_->setVisible(!readability);
}
