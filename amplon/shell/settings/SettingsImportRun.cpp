#include "SettingsImportRun.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <atomic>
#include <exception>

#include "GeneralFilter.h"
#include "ProductIdentity.h"

namespace amplon {

namespace {

// One import at a time in the process: two would both find a target
// missing and write it. Cleared by the job itself when it ends, also after
// whoever started it went.
std::atomic<bool> importUnderway{false};

} // namespace

SettingsImportRun::SettingsImportRun(QWidget* reportParent, QObject* parent) : QObject(parent), reportParent(reportParent)
{
}

SettingsImportRun::~SettingsImportRun()
{
    // An import still running finishes on the pool; only its report and
    // its cursor go with this.
    if (watcher)
        QApplication::restoreOverrideCursor();
}

bool SettingsImportRun::underway()
{
    return importUnderway.load();
}

bool SettingsImportRun::start()
{
    if (watcher)
        return true;
    GeneralFilter* general = GeneralFilter::instance();
    if (!general || !general->filter)
    {
        qWarning() << "The previous version's settings cannot be imported: there is no general filter.";
        emit finished();
        return false;
    }
    if (importUnderway.exchange(true))
    {
        qInfo() << "The previous version's settings are being imported already.";
        emit finished();
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The job holds all it reads: the filter is shared, the folders are
    // found there.
    std::shared_ptr<Filter> const filter = general->filter;
    bool const alreadyImported = SettingsImport::imported();
    QStringList const folders = filter->settingsFolderNames();
    watcher = new QFutureWatcher<SettingsImport::Outcome>(this);
    connect(watcher, &QFutureWatcher<SettingsImport::Outcome>::finished, this, [this] {
        SettingsImport::Outcome const outcome = watcher->result();
        watcher->deleteLater();
        watcher = nullptr;
        QApplication::restoreOverrideCursor();
        ended(outcome);
    });
    watcher->setFuture(QtConcurrent::run([filter, alreadyImported, folders] {
        struct Ending
        {
            ~Ending() { importUnderway.store(false); }
        } const ending;
        try
        {
            SettingsImport const import(filter, alreadyImported, GeneralFilter::factorySettingsBase(),
                                        GeneralFilter::userSettingsBase());
            SettingsImport::Outcome const outcome = import.importFolders(folders);
            // Written here: the settings file's write would hold the GUI
            // thread. Every run that got through its folders counts, also
            // one that could not write: its report said so, and Import in
            // the preferences runs it again.
            SettingsImport::markImported();
            return outcome;
        }
        catch (std::exception const& e)
        {
            qWarning() << "The previous version's settings were not imported:" << e.what();
            return SettingsImport::Outcome();
        }
    }));
    return true;
}

void SettingsImportRun::ended(SettingsImport::Outcome const& outcome)
{
    QPointer<SettingsImportRun> const self(this);
    if (!outcome.report.isEmpty())
        showReport(outcome.report);
    if (!self)
        return;
    if (outcome.added)
        emit newUserSettingsAdded();
    emit finished();
}

void SettingsImportRun::showReport(QString const& report)
{
    QPointer<QDialog> box = new QDialog(reportParent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    box->setWindowTitle(ProductIdentity::productFamilyName());
    auto* layout = new QVBoxLayout(box);
    auto* ok = new QPushButton(tr("OK"), box);
    layout->addWidget(ok, 0, Qt::AlignRight);
    auto* text = new QTextBrowser(box);
    text->setObjectName(QStringLiteral("importReport"));
    text->setReadOnly(true);
    text->setHtml(report);
    text->setMinimumWidth(450);
    text->setMinimumHeight(300);
    layout->addWidget(text);
    connect(ok, &QPushButton::clicked, box, &QDialog::accept);
    box->exec();
    // Whoever it was shown over, and the box with it, may have gone while
    // the box was up.
    delete box;
}

} // namespace amplon
