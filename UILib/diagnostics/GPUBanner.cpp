/*
 * A strip of buttons and checkable menus switches GPU devices and their algorithms through the
 * GPUManager. The menus are built once, and their actions carry the ids that the trigger handlers
 * pass to the manager. The manager's change signals lead back to syncControls, which sets check
 * marks and button text from the manager's state rather than from the click. That method finds
 * actions by position, so it depends on the order in which the menus were filled: devices first,
 * then a separator, None and All.
 */
#include "GPUBanner.h"

#include "DebugConsole.h"
#include "GPUManager.h"
#include "LogToConsole.h"
#include "LvPushButton.h"
#include "MediaCache.h"
#include "SystemTraceViewer.h"
#include "TaskTracker.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QSettings>
#include <QVariant>
#include <QtDebug>

namespace {

// Negative, so that they cannot be mistaken for a device index, which is stored in the same data
// field and starts at 0.
constexpr int kNone = -2;
constexpr int kAll = -1;

// One function shared by all banners. It is looked up at the click, so a dialog installed after a
// banner was built still reaches it.
std::function<void(GPUManager*)>& optionsDialog()
{
    static std::function<void(GPUManager*)> run;
    return run;
}

// Times the step when task timing is on.
template <class Step>
void timed(const QString& task, Step step)
{
    // Read once, so a started task is also finished if the step itself changes whether timing is
    // on.
    const bool timing = TaskTracker::isEnabled();
    if (timing)
        TaskTracker::instance()->startTask(task);
    step();
    if (timing)
        TaskTracker::instance()->finishTask(task);
}

} // namespace

// The other constructor has filled the row by now, which puts this button at the end. The tool
// button does not take ownership of the menu, so the caller must keep it alive.
GPUBanner::GPUBanner(GPUManager* manager, QMenu* menu) : GPUBanner(manager)
{
    if (!menu)
        return;
    auto* menuButton = new QToolButton(this);
    menuButton->setObjectName(QStringLiteral("debugMenuButton"));
    menuButton->setMenu(menu);
    menuButton->setText(menu->title());
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setAutoRaise(true);
    rowLayout()->addWidget(menuButton);
}

GPUBanner::GPUBanner(GPUManager* manager)
    : Banner(QStringLiteral("gpuBanner"))
    , manager_(manager)
    , devicesButton_(new LvPushButton(tr("Devices"), this))
    , devicesMenu_(new QMenu(this))
    , algorithmsButton_(new LvPushButton(tr("Algorithms"), this))
    , algorithmsMenu_(new QMenu(this))
{
    rowLayout()->setContentsMargins(0, 4, 0, 4);
    buildMenus();
    auto* options = new LvPushButton(tr("Options"), this);
    options->setObjectName(QStringLiteral("optionsButton"));
    connect(options, &QPushButton::clicked, this, [this] {
        if (optionsDialog())
            optionsDialog()(manager_);
        else
            LogToConsole(QStringLiteral("GPUBanner: the GPU options dialog is not part of this build"));
    });
    rowLayout()->addWidget(options);
    devicesButton_->setObjectName(QStringLiteral("devicesButton"));
    devicesButton_->setProperty("Picklist", true);
    devicesButton_->setMenu(devicesMenu_);
    rowLayout()->addWidget(devicesButton_);
    rowLayout()->addSpacing(12);
    algorithmsButton_->setObjectName(QStringLiteral("algorithmsButton"));
    algorithmsButton_->setProperty("Picklist", true);
    algorithmsButton_->setMenu(algorithmsMenu_);
    rowLayout()->addWidget(algorithmsButton_);
    rowLayout()->addStretch();
    // Read only here: a changed setting shows up in the next banner that is built.
    if (QSettings().value(QStringLiteral("Debug/GPUBannerToolSet1"), false).toBool())
        addToolSet();
    auto* clear = new LvPushButton(tr("Clear RAM Cache"), this);
    clear->setObjectName(QStringLiteral("clearRamCacheButton"));
    connect(clear, &QPushButton::clicked, this,
            [] { timed(QStringLiteral("Clear RAM Cache"), [] { MediaCache::instance()->clearRamCache(); }); });
    rowLayout()->addWidget(clear);
    auto* trace = new LvPushButton(QStringLiteral("ST"), this);
    trace->setObjectName(QStringLiteral("systemTraceButton"));
    connect(trace, &QPushButton::clicked, this, [] { SystemTraceViewer::instance()->show(); });
    rowLayout()->addWidget(trace);
    // Without a manager the strip still works as a row of buttons; the devices menu then holds
    // just None and All.
    if (manager_) {
        connect(manager_, &GPUManager::deviceEnabledChanged, this, &GPUBanner::syncControls);
        connect(manager_, &GPUManager::algorithmEnabledChanged, this, &GPUBanner::syncControls);
    }
}

void GPUBanner::setOptionsDialog(std::function<void(GPUManager*)> run)
{
    optionsDialog() = std::move(run);
}

void GPUBanner::buildMenus()
{
    // A null manager counts as zero devices and zero algorithms, so the loops are skipped and the
    // fixed entries are still added.
    const int devices = manager_ ? manager_->deviceCount() : 0;
    const int algorithms = manager_ ? manager_->algorithmCount() : 0;
    for (int i = 0; i < devices; ++i) {
        const QString id = manager_->deviceId(i);
        QAction* device = devicesMenu_->addAction(manager_->deviceName(i));
        device->setCheckable(true);
        device->setData(i);
        // The id is what the trigger handler hands to the manager; the index in the data only
        // tells a device from None and All.
        device->setProperty("deviceId", id);
        connect(device, &QAction::triggered, this, &GPUBanner::onDeviceTriggered);
        // Submenu i belongs to device i and its action j to algorithm j. syncControls pairs them
        // by these positions, so an extra entry in between would shift the check marks.
        QMenu* submenu = algorithmsMenu_->addMenu(manager_->deviceName(i));
        for (int j = 0; j < algorithms; ++j) {
            const int algorithm = manager_->algorithmId(j);
            QAction* action = submenu->addAction(manager_->algorithmName(j));
            action->setCheckable(true);
            action->setData(j);
            action->setProperty("deviceId", id);
            action->setProperty("algorithmId", algorithm);
            // An algorithm the device does not support stays visible but cannot be clicked.
            action->setEnabled(manager_->isAlgorithmSupported(id, algorithm));
            connect(action, &QAction::triggered, this, &GPUBanner::onAlgorithmTriggered);
        }
    }
    devicesMenu_->addSeparator();
    // These two must stay the last entries, in this order, because syncControls takes them from
    // the end of the list.
    for (const auto& [text, data] : {std::pair<QString, int>{tr("None"), kNone}, {tr("All"), kAll}}) {
        QAction* action = devicesMenu_->addAction(text);
        action->setCheckable(true);
        action->setData(data);
        connect(action, &QAction::triggered, this, &GPUBanner::onDeviceTriggered);
    }
}

void GPUBanner::addToolSet()
{
    auto* threads = new QComboBox(this);
    threads->setObjectName(QStringLiteral("threadCountBox"));
    threads->setEditable(false);
    threads->addItem(tr("Ideal"));
    for (int count = 1; count <= 8; ++count)
        threads->addItem(QString::number(count));
    // The index equals the thread count, with 0 for Ideal. A stored 12 is cut to 8 and a negative
    // value to 0. The index is set before the connection below, so restoring it neither writes the
    // setting nor calls the cache.
    threads->setCurrentIndex(qBound(0, QSettings().value(QStringLiteral("Debug/threadCount"), 0).toInt(), 8));
    connect(threads, qOverload<int>(&QComboBox::currentIndexChanged), this, [](int index) {
        qDebug() << "GPUBanner: render thread count" << index;
        QSettings().setValue(QStringLiteral("Debug/threadCount"), index);
        MediaCache::renderThreadCount(true);
    });
    rowLayout()->addWidget(threads);
    renderScope_ = new QPushButton(this);
    renderScope_->setObjectName(QStringLiteral("renderScopeButton"));
    renderScope_->setCheckable(true);
    // What the cache does now; a click turns it and keeps the new value.
    showRenderScope(MediaCache::instance()->renderOnlyPreviewAndExport());
    connect(renderScope_, &QPushButton::clicked, this, [this] {
        MediaCache* cache = MediaCache::instance();
        // The new value comes from the cache and not from the button, which has already flipped
        // its own check mark when clicked arrives; showRenderScope then makes the button agree.
        const bool on = !cache->renderOnlyPreviewAndExport();
        cache->setRenderOnlyPreviewAndExport(on);
        QSettings().setValue(QStringLiteral("Debug/renderOnlyPreviewAndExport"), on);
        showRenderScope(on);
    });
    rowLayout()->addWidget(renderScope_);
    auto* console = new LvPushButton(tr("Console"), this);
    console->setObjectName(QStringLiteral("consoleButton"));
    connect(console, &QPushButton::clicked, this, [] { DebugConsole::showConsole(true, true); });
    rowLayout()->addWidget(console);
}

void GPUBanner::showRenderScope(bool onlyPreviewAndExport)
{
    renderScope_->setChecked(onlyPreviewAndExport);
    renderScope_->setText(onlyPreviewAndExport ? QStringLiteral("OnlyPrev&Export") : QStringLiteral("RenderingAll"));
}

QString GPUBanner::devicesText() const
{
    return devicesButton_->text();
}

// Safe to call from the manager's signals: setChecked does not emit triggered, so the handlers
// that change the manager do not run again.
void GPUBanner::syncControls()
{
    const QList<QAction*> actions = devicesMenu_->actions();
    const int n = manager_ ? manager_->deviceCount() : 0;
    const int m = manager_ ? manager_->algorithmCount() : 0;
    const QList<QAction*> submenus = algorithmsMenu_->actions();
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const QString id = manager_->deviceId(i);
        const bool enabled = manager_->isDeviceEnabled(id);
        actions[i]->setChecked(enabled);
        if (enabled) {
            // The first enabled device names the button. That text survives the choices below when
            // one device is enabled out of one or two.
            if (k == 0)
                devicesButton_->setText(manager_->deviceName(i));
            ++k;
        }
        if (i < submenus.size() && submenus[i]->menu()) {
            const QList<QAction*> algorithms = submenus[i]->menu()->actions();
            for (int j = 0; j < m && j < algorithms.size(); ++j)
                algorithms[j]->setChecked(manager_->isAlgorithmEnabled(id, manager_->algorithmId(j)));
        }
    }
    // The separator, None and All are present even without devices, so the list has at least three
    // entries.
    QAction* none = actions[actions.size() - 2];
    QAction* all = actions.last();
    none->setChecked(k == 0);
    // With a single device, All stays unchecked and the button shows the device's name.
    all->setChecked(k > 0 && n >= 2 && k == n);
    // With three devices, none enabled reads None, one or two read Some and three read All. With
    // two devices, one enabled keeps its name and both read All.
    if (k == 0)
        devicesButton_->setText(tr("Devices: None"));
    else if (n >= 3 && k < n)
        devicesButton_->setText(tr("Devices: Some"));
    else if (n >= 2 && k == n)
        devicesButton_->setText(tr("Devices: All"));
}

void GPUBanner::onDeviceTriggered(bool)
{
    // sender() is null when the slot is called directly instead of through a signal; nothing
    // happens then.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !manager_)
        return;
    timed(QStringLiteral("Set GPU Devices"), [this, action] {
        const int data = action->data().toInt();
        if (data == kNone || data == kAll) {
            // None and All set every device in turn, whatever the check mark of the entry itself
            // says.
            for (int i = 0; i < manager_->deviceCount(); ++i)
                manager_->setDeviceEnabled(manager_->deviceId(i), data == kAll);
        } else {
            // Qt flips a checkable action before it emits triggered, so isChecked() is already the
            // wanted state.
            manager_->setDeviceEnabled(action->property("deviceId").toString(), action->isChecked());
        }
    });
}

void GPUBanner::onAlgorithmTriggered(bool)
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !manager_)
        return;
    manager_->setAlgorithmEnabled(action->property("deviceId").toString(), action->property("algorithmId").toInt(),
                                  action->isChecked());
}

// The constructor does not set check marks or the devices button's state text, so the first show
// fills them in.
void GPUBanner::showEvent(QShowEvent* event)
{
    Banner::showEvent(event);
    syncControls();
}
