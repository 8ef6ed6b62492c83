/*
 * Shows a table of background services and their states, polled through their accessors rather
 * than pushed by them. activities() gathers the rows, refresh() rebuilds the table from them, and
 * a timer repeats this between showEvent and hideEvent. reportLines() polls the same sources for a
 * longer text, which report() adds to the log and puts on the clipboard. The exporter and the spot
 * finder are asked through callbacks in function-level statics, shared by all instances. The
 * performance label works differently: it follows the signals of a PerformanceReporter.
 */
#include "BackgroundActivityDialog.h"

#include "BackgroundComputation.h"
#include "BackgroundComputationManager.h"
#include "DBManager.h"
#include "FileManager.h"
#include "FileSystemWatcher.h"
#include "LogToConsole.h"
#include "LvPushButton.h"
#include "MediaCache.h"
#include "NativeSettings.h"
#include "PerformanceReporter.h"
#include "Scanner.h"
#include "SidecarUpdater.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QTextEdit>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// The callback lives in a function-level static, built on first use, so it can be set before any
// dialog exists. Until then the function is empty.
std::function<bool()>& exportingQuery()
{
    static std::function<bool()> query;
    return query;
}

std::function<bool()>& spotFinderQuery()
{
    static std::function<bool()> query;
    return query;
}

// An unset callback reads as not exporting. It is tested first because calling an empty
// std::function throws.
bool isExporting()
{
    return exportingQuery() && exportingQuery()();
}

// An unset callback reads as idle here too, but is also logged. The static flag limits that to one
// line per process, since the refresh timer leads here every three seconds.
bool isSpotFinderSearching()
{
    if (spotFinderQuery())
        return spotFinderQuery()();
    static bool told = false;
    if (!told) {
        told = true;
        LogToConsole(QStringLiteral("BackgroundActivityDialog: no spot finder is known; it reads as idle"));
    }
    return false;
}

// A service's name, one-line state and detail lines.
struct ServiceState
{
    QString name;
    QString state;
    QStringList details;
};

// Asks each service afresh on every call, so the result is a snapshot. The braces fill name, state
// and details in the order ServiceState declares them; the list order becomes the order of the
// table rows and of the report's sections.
QList<ServiceState> services()
{
    return {
        {Scanner::stateName(), Scanner::stateText(), Scanner::stateDetails()},
        {DBManager::stateName(), DBManager::state(), DBManager::details()},
        {SidecarUpdater::stateName(), SidecarUpdater::stateText(), SidecarUpdater::stateDetails()},
        {Brackenfold::FileSystemWatcher::activityName(), Brackenfold::FileSystemWatcher::activityStatus(),
         Brackenfold::FileSystemWatcher::activityDetails()},
        {FileManager::activityTitle(), FileManager::activityStatus(), FileManager::activityDetails()},
    };
}

} // namespace

BackgroundActivityDialog::BackgroundActivityDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    // Has to come first: it sets the object name that serves as the settings group below and
    // creates splitter_, whose state is restored here.
    buildForm();
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setInterval(3000);
    // The timer is connected but not started; showEvent starts it, so a dialog that was never
    // shown polls nothing.
    connect(refreshTimer_, &QTimer::timeout, this, &BackgroundActivityDialog::refresh);
    QSettings settings;
    settings.beginGroup(objectName());
    // With nothing stored the byte array is empty, restoreGeometry() rejects it and the size set
    // in buildForm() stays.
    restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    // Without a stored state, the sizes 1 and 0 give the table the whole height and collapse the
    // log until report() opens it.
    if (settings.contains(QStringLiteral("splitterSizes")))
        splitter_->restoreState(settings.value(QStringLiteral("splitterSizes")).toByteArray());
    else
        splitter_->setSizes({1, 0});
}

BackgroundActivityDialog::~BackgroundActivityDialog()
{
    // The child widgets still exist at this point, as the base class destructors delete them
    // later, so splitter_ can be read. Group and keys must match those the constructor reads.
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("splitterSizes"), splitter_->saveState());
}

void BackgroundActivityDialog::setExportingQuery(std::function<bool()> exporting)
{
    exportingQuery() = std::move(exporting);
}

void BackgroundActivityDialog::setSpotFinderQuery(std::function<bool()> searching)
{
    spotFinderQuery() = std::move(searching);
}

void BackgroundActivityDialog::buildForm()
{
    setObjectName(QStringLiteral("BackgroundActivityDialog"));
    setProperty("BackgroundActivityDialog", true);
    setWindowTitle(tr("Background Activity"));
    resize(404, 490);
    setMinimumSize(400, 300);
    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(8, 8, 8, 8);

    exitDelayedWidget_ = new QWidget(this);
    exitDelayedWidget_->setObjectName(QStringLiteral("exitDelayedWidget"));
    auto* exitColumn = new QVBoxLayout(exitDelayedWidget_);
    exitColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    exitColumn->setSpacing(0);
    exitColumn->setContentsMargins(0, 0, 0, 12);
    auto* slow = new QLabel(tr("Lumivane is taking a while to exit."), exitDelayedWidget_);
    slow->setObjectName(QStringLiteral("label"));
    slow->setAlignment(Qt::AlignCenter);
    exitColumn->addWidget(slow);
    auto* linkRow = new QWidget(exitDelayedWidget_);
    linkRow->setObjectName(QStringLiteral("widget_2"));
    auto* linkLayout = new QHBoxLayout(linkRow);
    linkLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    linkLayout->setSpacing(0);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    linkLayout->addStretch();
    auto* see = new QLabel(tr("For more information, see:"), linkRow);
    see->setObjectName(QStringLiteral("label_2"));
    linkLayout->addWidget(see);
    auto* article = new QToolButton(linkRow);
    article->setObjectName(QStringLiteral("supportArticleButton"));
    article->setAutoRaise(true);
    article->setProperty("Link", true);
    article->setText(tr("delayed exit support article"));
    // The address passes through tr(), so a translation can supply a page of its own.
    connect(article, &QToolButton::clicked, this, [] {
        QDesktopServices::openUrl(QUrl(tr("https://support.lumivane.com/articles/delayed-exit")));
    });
    linkLayout->addWidget(article);
    linkLayout->addStretch();
    exitColumn->addWidget(linkRow);
    // Hidden, the notice takes no room in the column; setExitDelayed(true) brings it up above the
    // table.
    exitDelayedWidget_->hide();
    column->addWidget(exitDelayedWidget_);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("splitter"));
    // Lets a pane shrink to zero height, which the initial sizes and the test for a closed log in
    // report() depend on.
    splitter_->setChildrenCollapsible(true);
    table_ = new QTableWidget(0, 2, splitter_);
    table_->setObjectName(QStringLiteral("tableWidget"));
    table_->setHorizontalHeaderItem(0, new QTableWidgetItem(tr("Task")));
    table_->setHorizontalHeaderItem(1, new QTableWidgetItem(tr("Status")));
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setMinimumSectionSize(150);
    table_->horizontalHeader()->setDefaultSectionSize(150);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    log_ = new QTextEdit(splitter_);
    log_->setObjectName(QStringLiteral("log"));
    log_->setReadOnly(true);
    log_->setAcceptRichText(false);
    // This order fixes the splitter indexes: 0 is the table, 1 the log. The constructor and
    // report() rely on it.
    splitter_->addWidget(table_);
    splitter_->addWidget(log_);
    column->addWidget(splitter_, 1);
    column->addSpacing(8);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("widget"));
    auto* row = new QHBoxLayout(buttons);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    auto* reportButton = new LvPushButton(tr("Report"), buttons);
    reportButton->setObjectName(QStringLiteral("reportButton"));
    reportButton->setFlat(true);
    row->addWidget(reportButton);
    mediaCacheStatusLabel_ = new QLabel(buttons);
    mediaCacheStatusLabel_->setObjectName(QStringLiteral("mediaCacheStatusLabel"));
    row->addWidget(mediaCacheStatusLabel_);
    row->addStretch();
    performanceLabel_ = new QLabel(buttons);
    performanceLabel_->setObjectName(QStringLiteral("performanceReportingLabel"));
    // Stays hidden until setPerformanceReporter() gets a reporter that is enabled.
    performanceLabel_->hide();
    row->addWidget(performanceLabel_);
    auto* close = new LvPushButton(tr("Close"), buttons);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFlat(true);
    close->setDefault(true);
    row->addWidget(close);
    column->addWidget(buttons);
    connect(reportButton, &QPushButton::clicked, this, &BackgroundActivityDialog::report);
    // Close only hides the dialog, so the log keeps its text for the next show; hideEvent then
    // stops the timer and emits closed().
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
}

void BackgroundActivityDialog::setExitDelayed(bool delayed)
{
    exitDelayedWidget_->setVisible(delayed);
}

// Counts of zero are left out of the text. A busy cache with 3 running and 2 queued entries gives
// "Processing, 3 working, 2 queued"; with nothing queued it ends after "3 working".
QString BackgroundActivityDialog::mediaCacheStatus() const
{
    MediaCache* cache = MediaCache::instance();
    if (!cache->isBusy())
        return tr("Idle");
    QString status = tr("Processing");
    if (const int running = cache->runningEntries().size())
        status += tr(", %1 working").arg(running);
    if (const int queued = cache->queuedEntries().size())
        status += tr(", %1 queued").arg(queued);
    return status;
}

// The media cache and the five services have a row whatever their state, so an idle program yields
// six rows. The other rows appear only while their work is running, which is why the row count
// changes between refreshes.
QList<QPair<QString, QString>> BackgroundActivityDialog::activities() const
{
    MediaCache* cache = MediaCache::instance();
    QList<QPair<QString, QString>> rows{{tr("Media Cache"), mediaCacheStatus()}};
    if (cache->isPruning())
        rows.append({tr("Cache Pruner"), tr("Running")});
    if (cache->isCompressing())
        rows.append({tr("Compressor"), tr("Running")});
    if (cache->isDiskPrecaching())
        rows.append({tr("Disk Caching"), tr("Running")});
    for (const ServiceState& service : services())
        rows.append({service.name, service.state});
    if (isSpotFinderSearching())
        rows.append({tr("Spot Finder"), tr("Processing")});
    if (isExporting())
        rows.append({tr("Exporter"), tr("Processing")});
    if (const int threads = BackgroundComputation::threadPool()->activeThreadCount())
        rows.append({tr("Background Thread Pool"), tr("Processing: %1 threads").arg(threads)});
    return rows;
}

void BackgroundActivityDialog::refresh()
{
    // Read on each refresh, so a change of the setting shows at the next tick without reopening
    // the dialog.
    const bool showStatus = QSettings().value(QStringLiteral("Debug/ShowMediaCacheStatus"), false).toBool();
    mediaCacheStatusLabel_->setText(showStatus ? QStringLiteral("MediaCache: %1").arg(mediaCacheStatus()) : QString());
    const QList<QPair<QString, QString>> rows = activities();
    // Rows go from the last to the first, so that a removal does not shift the index of those
    // still to be removed. The table owns its items and deletes them with the row.
    for (int row = table_->rowCount() - 1; row >= 0; --row)
        table_->removeRow(row);
    for (int row = 0; row < rows.size(); ++row) {
        // The row must exist before setItem() can place an item in it.
        table_->insertRow(row);
        table_->setItem(row, 0, new QTableWidgetItem(rows[row].first));
        table_->setItem(row, 1, new QTableWidgetItem(rows[row].second));
    }
}

QStringList BackgroundActivityDialog::reportLines() const
{
    MediaCache* cache = MediaCache::instance();
    // The two empty strings at the start set this report apart from the one above it in the log.
    QStringList lines{QString(), QString(),
                      QStringLiteral("[%1]").arg(locale_.toString(QDateTime::currentDateTime(), QLocale::LongFormat)),
                      QCoreApplication::applicationVersion(), QString(), tr("Media Cache")};
    if (cache->isBusy()) {
        lines << tr("Processing: %1").arg(cache->runningEntries().size());
        lines << cache->runningJobDescriptions();
        lines << tr("Queued: %1").arg(cache->queuedEntries().size());
        if (cache->isPruning())
            lines << tr("Pruner Running");
        if (cache->isCompressing())
            lines << tr("Slow Compressor Running");
        if (cache->isDiskPrecaching())
            lines << tr("Disk Caching Thread Running");
    } else {
        lines << tr("Idle");
    }
    // Each service gets a blank line, a "name - state" heading and then its detail lines, if it
    // has any.
    for (const ServiceState& service : services()) {
        lines << QString() << service.name + QStringLiteral(" - ") + service.state;
        lines << service.details;
    }
    lines << QString();
    // Unlike the table, the report states the spot finder, the exporter and the thread pool even
    // when they are idle.
    lines << tr("Spot Finder: %1").arg(isSpotFinderSearching() ? tr("Processing") : tr("Idle"));
    lines << tr("Exporter: %1").arg(isExporting() ? tr("Processing") : tr("Idle"));
    lines << tr("Background Thread Pool: %1 threads").arg(BackgroundComputation::threadPool()->activeThreadCount());
    lines << QStringLiteral("Background Computation Manager: %1")
                 .arg(BackgroundComputationManager::instance()->describeJobs());
    return lines;
}

void BackgroundActivityDialog::report()
{
    QList<int> sizes = splitter_->sizes();
    // Opens the log only when it is collapsed, so a height the user chose is kept. The space is
    // split without losing a pixel: a total of 401 gives the log 200 and the table 201.
    if (sizes.size() >= 2 && sizes[1] == 0) {
        const int total = sizes[0];
        sizes[1] = total / 2;
        sizes[0] = total - sizes[1];
        splitter_->setSizes(sizes);
    }
    const QString text = reportLines().join(QLatin1Char('\n'));
    // Reports pile up in the log, while the clipboard holds just the latest one.
    log_->append(text);
    QApplication::clipboard()->setText(text);
}

// Replaces the watched reporter; null stops watching. The label is visible only for an enabled
// reporter, and its text is set at once from the current state rather than at the next signal.
void BackgroundActivityDialog::setPerformanceReporter(PerformanceReporter* reporter)
{
    if (reporter_) {
        // The null signal and slot act as wildcards: every connection from the old reporter to
        // this dialog is dropped, so it can no longer change the label.
        disconnect(reporter_, nullptr, this, nullptr);
        performanceLabel_->hide();
        reporter_ = nullptr;
    }
    // Must be set before the slots are called below, as they read the activity name through
    // reporter_.
    reporter_ = reporter;
    if (!reporter)
        return;
    connect(reporter, &PerformanceReporter::activityStarted, this, &BackgroundActivityDialog::onActivityStarted);
    connect(reporter, &PerformanceReporter::activityFinished, this, &BackgroundActivityDialog::onActivityFinished);
    performanceLabel_->setVisible(reporter->isEnabled());
    if (reporter->isActive())
        onActivityStarted();
    else
        onActivityFinished();
}

void BackgroundActivityDialog::onActivityStarted()
{
    // reporter_ is a QPointer and turns null when the reporter is destroyed, hence the test before
    // use.
    if (reporter_)
        performanceLabel_->setText(QStringLiteral("%1 In Progress").arg(reporter_->activityName()));
}

void BackgroundActivityDialog::onActivityFinished()
{
    if (reporter_)
        performanceLabel_->setText(QStringLiteral("%1 Complete").arg(reporter_->activityName()));
}

void BackgroundActivityDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Fills the table at once; the first tick comes only after three seconds.
    refresh();
    refreshTimer_->start();
}

void BackgroundActivityDialog::hideEvent(QHideEvent* event)
{
    refreshTimer_->stop();
    QDialog::hideEvent(event);
    emit closed();
}
