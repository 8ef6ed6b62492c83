/*
 * Builds the safe mode window in code, fills it from the GPU and volume managers and keeps it in
 * step with them. The user's clicks go to a manager, and the managers' signals come back to set
 * the check boxes and the folder list. The constructor must build the form before it touches any
 * widget, because the widget members are null until then. Either manager may be null, and its part
 * of the form then has nothing to act on.
 */
#include "SafeModeDialog.h"

#include "BFDebugUtil.h"
#include "GPUManager.h"
#include "NativeSettings.h"
#include "ShowInShell.h"
#include "VolumeManager.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

// Outside any namespace: the macro declares the resource's own function.
static void initialiseSafeModeResources()
{
    // Registers the resources by hand, since a linker can drop their automatic registration when
    // they sit in a static library. It has to run before anything is loaded from them.
    Q_INIT_RESOURCE(diagnostics);
}

namespace {

// Safe mode came from repeated crashes, not from Shift alone.
constexpr int kRepeatedCrashLevel = 3;

QFrame* divider(const char* name, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // A style sheet can select widgets by a dynamic property. It is set before the widget is first
    // shown, because a later change would not restyle it by itself.
    line->setProperty("HorizontalDivider", true);
    return line;
}

QLabel* information(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setProperty("Information", true);
    return label;
}

QToolButton* listButton(const char* name, const QString& text, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setText(text);
    button->setToolTip(tip);
    // Nothing is selected in a new list, so the button starts disabled; the selection handler in
    // the constructor enables it.
    button->setEnabled(false);
    return button;
}

} // namespace

SafeModeDialog::SafeModeDialog(GPUManager* gpuManager, VolumeManager* volumes, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , gpuManager_(gpuManager)
    , volumes_(volumes)
    , logPath_(QString::fromStdString(ConsoleLogFilePath()))
{
    initialiseSafeModeResources();
    setObjectName(QStringLiteral("SafeModeDialog"));
    buildForm();
    // The label is always built and only hidden here: level 2 hides the text about repeated
    // crashes, level 3 shows it.
    crashLabel_->setVisible(DebugUtil::instance().DebugLevel() >= kRepeatedCrashLevel);
    logPathLabel_->setText(QDir::toNativeSeparators(logPath_));
    showInShellButton_->setToolTip(showInShellText());
    connect(showInShellButton_, &QToolButton::clicked, this, [this] { showInShell({logPath_}); });
    // Restore and Remove both act on the selected folder, so they are enabled and disabled
    // together.
    connect(listWidget_, &QListWidget::itemSelectionChanged, this, [this] {
        const bool any = !listWidget_->selectedItems().isEmpty();
        restoreButton_->setEnabled(any);
        removeButton_->setEnabled(any);
    });
    connect(restoreButton_, &QToolButton::clicked, this, [this] { takeSelectedFolder(true); });
    connect(removeButton_, &QToolButton::clicked, this, [this] { takeSelectedFolder(false); });

    if (gpuManager_) {
        // The state is copied before the signals are connected, so the box starts out showing what
        // the manager holds.
        gpuCheckBox_->setChecked(gpuManager_->managerEnabled());
        connect(gpuManager_, &GPUManager::managerEnabledChanged, this,
                [this](bool enabled) { gpuCheckBox_->setChecked(enabled); });
        // Uses clicked, which setChecked does not emit. The manager's own changes can therefore
        // set the box without being sent back to it as a new request.
        connect(gpuCheckBox_, &QCheckBox::clicked, gpuManager_, &GPUManager::setManagerEnabled);
        for (int i = 0; i < gpuManager_->deviceCount(); ++i) {
            auto* box = new QCheckBox(gpuManager_->deviceName(i), deviceLayout_->parentWidget());
            // The box carries its device's id, so one slot can serve all the boxes without relying
            // on their order.
            box->setProperty("deviceId", gpuManager_->deviceId(i));
            deviceLayout_->addWidget(box);
            connect(box, &QCheckBox::clicked, this, &SafeModeDialog::onDeviceClicked);
            deviceBoxes_ << box;
        }
        // A change to one device or to the whole manager refreshes every device box; the signals'
        // arguments are not needed for that.
        connect(gpuManager_, &GPUManager::deviceEnabledChanged, this, &SafeModeDialog::updateControls);
        connect(gpuManager_, &GPUManager::managerEnabledChanged, this, &SafeModeDialog::updateControls);
    } else {
        gpuCheckBox_->setEnabled(false);
    }
    if (volumes_) {
        // Folders already in quarantine are listed once here, and later ones arrive through the
        // signal.
        for (const QString& folder : volumes_->quarantinedFolders())
            listWidget_->addItem(folder);
        connect(volumes_, &VolumeManager::folderQuarantined, this,
                [this](const QString& folder) { listWidget_->addItem(folder); });
        // Restored elsewhere (a folder named on the command line).
        connect(volumes_, &VolumeManager::quarantineLifted, this, [this](const QString& folder) {
            // Deleting an item also takes it out of the list. A folder that is not listed gives no
            // matches, and nothing happens.
            qDeleteAll(listWidget_->findItems(folder, Qt::MatchExactly));
        });
    }
    // Device boxes are created unchecked and enabled, so they need this first pass to show the
    // real state.
    updateControls();

    QSettings settings;
    settings.beginGroup(QStringLiteral("SafeModeDialog"));
    // Without a stored geometry the size hint replaces the starting size from buildForm, though
    // the minimum size set there still holds.
    if (settings.contains(QStringLiteral("geometry")))
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    else
        resize(sizeHint());
}

SafeModeDialog::~SafeModeDialog()
{
    NativeSettings settings;
    settings.beginGroup(QStringLiteral("SafeModeDialog"));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
}

// QDialog sends both Escape and a close event through reject. As the dialog is still visible
// afterwards, QDialog ignores the close event, so the window goes only when it is hidden or
// deleted by other code.
void SafeModeDialog::reject() {}

void SafeModeDialog::onDeviceClicked(bool checked)
{
    // The sender is null when the slot is called directly instead of by a signal, and the call
    // then does nothing.
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (!box || !gpuManager_)
        return;
    gpuManager_->setDeviceEnabled(box->property("deviceId").toString(), checked);
}

void SafeModeDialog::updateControls()
{
    // The boxes are made once, in the constructor. If the manager's device count no longer matches
    // them, they are left as they are.
    if (!gpuManager_ || deviceBoxes_.size() != gpuManager_->deviceCount())
        return;
    for (QCheckBox* box : qAsConst(deviceBoxes_)) {
        box->setChecked(gpuManager_->isDeviceEnabled(box->property("deviceId").toString()));
        // With the manager off the device boxes are greyed out but still show each device's own
        // setting.
        box->setEnabled(gpuManager_->managerEnabled());
    }
}

void SafeModeDialog::takeSelectedFolder(bool restore)
{
    const QList<QListWidgetItem*> selected = listWidget_->selectedItems();
    // The list keeps its default single selection, so the first selected item is the only one to
    // handle.
    if (selected.isEmpty())
        return;
    // Gone from the list before the manager tells of the restore.
    const QString folder = selected.first()->text();
    // The folder name was copied first because this frees the item. When the manager then reports
    // the restore, the quarantineLifted handler searches a list without this item and cannot
    // delete it a second time.
    delete selected.first();
    if (volumes_) {
        if (restore)
            volumes_->restoreQuarantinedFolder(folder);
        else
            volumes_->removeQuarantinedFolder(folder);
    }
}

void SafeModeDialog::buildForm()
{
    resize(450, 576);
    setMinimumSize(450, 450);
    setWindowTitle(tr("Safe Mode"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    // No margins, so the holder and whatever styling its SafeMode property selects reach the
    // window's edges.
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("SafeMode", true);
    outer->addWidget(holder);
    auto* column = new QVBoxLayout(holder);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(4);

    auto* title = new QLabel(tr("Safe Mode"), holder);
    title->setObjectName(QStringLiteral("label_2"));
    title->setAlignment(Qt::AlignCenter);
    title->setProperty("Section", true);
    column->addWidget(title);
    column->addWidget(divider("line_2", holder));
    // Kept in a member because the constructor decides whether it is shown.
    crashLabel_ = information(
        "crashLabel",
        tr("Lumivane has crashed repeatedly, and so has launched in Safe Mode. If you continue to experience "
           "difficulty, contact support (select \"Support\" from the \"Help\" menu).  Please include the Reference "
           "Number from Crash History (select \"Crash History\" from the \"Help\" menu)."),
        holder);
    column->addWidget(crashLabel_);
    column->addWidget(information("label_4",
                                  tr("In Safe Mode, GPU usage is temporarily disabled, and bookmarks are held in "
                                     "quarantine until you choose to Restore or Remove them."),
                                  holder));
    column->addWidget(divider("line_4", holder));
    gpuCheckBox_ = new QCheckBox(tr("Enable GPUs"), holder);
    gpuCheckBox_->setObjectName(QStringLiteral("gpuCheckBox"));
    column->addWidget(gpuCheckBox_);

    auto* scroll = new QScrollArea(holder);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setMinimumHeight(60);
    // Lets the contents follow the width of the scroll area instead of keeping their own size.
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget(scroll);
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* contentsColumn = new QVBoxLayout(contents);
    contentsColumn->setObjectName(QStringLiteral("verticalLayout_3"));
    contentsColumn->setSpacing(0);
    contentsColumn->setContentsMargins(8, 0, 8, 0);
    // Only an empty holder is made here. The constructor adds one box for each device through
    // deviceLayout_ and takes this widget from it as their parent.
    auto* deviceHolder = new QWidget(contents);
    deviceHolder->setObjectName(QStringLiteral("deviceHolder"));
    deviceLayout_ = new QVBoxLayout(deviceHolder);
    deviceLayout_->setObjectName(QStringLiteral("deviceLayout"));
    deviceLayout_->setSpacing(0);
    deviceLayout_->setContentsMargins(0, 0, 0, 0);
    contentsColumn->addWidget(deviceHolder);
    // The stretch takes up the spare height, so a few device boxes stay together at the top.
    contentsColumn->addStretch();
    // Done once the contents have their layout, which QScrollArea expects to be in place by then;
    // the scroll area now owns the widget.
    scroll->setWidget(contents);
    column->addWidget(scroll);
    column->addStretch();
    column->addWidget(divider("line_3", holder));

    auto* quarantineTitle = new QLabel(tr("Quarantined Bookmarks:"), holder);
    quarantineTitle->setObjectName(QStringLiteral("label_3"));
    column->addWidget(quarantineTitle);
    listWidget_ = new QListWidget(holder);
    listWidget_->setObjectName(QStringLiteral("listWidget"));
    listWidget_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Cuts long paths at the front, so that the folder's own name at the end stays readable.
    listWidget_->setTextElideMode(Qt::ElideLeft);
    column->addWidget(listWidget_);
    auto* listButtons = new QWidget(holder);
    listButtons->setObjectName(QStringLiteral("widget_2"));
    auto* listRow = new QHBoxLayout(listButtons);
    listRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    listRow->setSpacing(0);
    listRow->setContentsMargins(0, 0, 0, 0);
    restoreButton_ = listButton("restoreButton", tr("Restore"), tr("Add selected bookmark back to the Folders panel"),
                                listButtons);
    removeButton_ = listButton("removeButton", tr("Remove"),
                               tr("Permanently remove selected bookmark from the Folders panel"), listButtons);
    listRow->addWidget(restoreButton_);
    // The stretch pushes Restore to the left edge and Remove to the right, well apart from each
    // other.
    listRow->addStretch();
    listRow->addWidget(removeButton_);
    column->addWidget(listButtons);
    column->addStretch();
    column->addWidget(divider("line", holder));

    auto* logRow = new QWidget(holder);
    logRow->setObjectName(QStringLiteral("widget"));
    auto* logLayout = new QHBoxLayout(logRow);
    logLayout->setObjectName(QStringLiteral("horizontalLayout"));
    logLayout->setSpacing(4);
    logLayout->setContentsMargins(0, 0, 0, 0);
    auto* logTitle = new QLabel(tr("Log File:"), logRow);
    logTitle->setObjectName(QStringLiteral("label"));
    logLayout->addWidget(logTitle);
    // Left empty here; the constructor fills in the log path with the platform's separators.
    logPathLabel_ = new QLabel(logRow);
    logPathLabel_->setObjectName(QStringLiteral("logPathLabel"));
    logLayout->addWidget(logPathLabel_);
    showInShellButton_ = new QToolButton(logRow);
    showInShellButton_->setObjectName(QStringLiteral("showInShellToolButton"));
    // One icon holds all three pictures, and the button picks one by its state: disabled, under
    // the mouse or neither.
    QIcon arrow;
    arrow.addFile(QStringLiteral(":/res/RightArrow_Normal.png"), QSize(), QIcon::Normal);
    arrow.addFile(QStringLiteral(":/res/RightArrow_Disabled.png"), QSize(), QIcon::Disabled);
    arrow.addFile(QStringLiteral(":/res/RightArrow_Hover.png"), QSize(), QIcon::Active);
    showInShellButton_->setIcon(arrow);
    logLayout->addWidget(showInShellButton_);
    logLayout->addStretch();
    column->addWidget(logRow);
}
