// The Debug menu's tools for the makers of profile packs: base DCPs, the
// import of camera and lens profiles into the factory databases, a dump of
// the lens profiles and the packaging of single profiles. The folders used
// last are kept in the group "Debug" of the application's own settings.
#include "FilterWindow.h"

#include "BackgroundComputation.h"
#include "BaseCameraProfiles.h"
#include "BaseGraphicsApplication.h"
#include "CameraProfileManager.h"
#include "ExtendedMessageBox.h"
#include "FolderPairDialog.h"
#include "LensProfile.h"
#include "LensProfileManager.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"

#include <QDebug>
#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace {

// Runs the profile tools, most of them along one path: ask for folders, find the manager, give the
// long work to BackgroundComputation and report in its second callback. Results pass from the work
// to the report through a shared_ptr that both lambdas hold. The window is held by a QPointer,
// because it may be gone when the work ends. A cancelled dialog or a missing manager ends a tool
// early, without profileToolFinished. The packaging tools call their manager directly instead.
CameraProfileManager* cameraProfiles()
{
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    CameraProfileManager* manager = app ? app->cameraProfileManager() : nullptr;
    if (!manager)
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: no camera profile manager for the profile tool"));
    return manager;
}

// A missing application object and a missing manager both give null and one warning, so callers
// only test the result and return without logging again.
LensProfileManager* lensProfiles()
{
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    LensProfileManager* manager = app ? app->lensProfileManager() : nullptr;
    if (!manager)
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: no lens profile manager for the profile tool"));
    return manager;
}

// A folder chosen starting from the one stored under the key (or the
// fallback), stored back when one was chosen; empty when cancelled.
QString chooseRememberedFolder(const QString& key, QStandardPaths::StandardLocation fallback, const QString& caption)
{
    QSettings settings;
    // The fallback counts only while nothing is stored under the key. value(0) gives an empty
    // string when the platform lists no such location, where indexing the empty list would fail.
    const QString start = settings.value(key, QStandardPaths::standardLocations(fallback).value(0)).toString();
    const QString folder = FolderPairDialog::chooseFolder(caption, start);
    // A cancelled choice leaves the stored folder as it was, so the next call starts from the same
    // place.
    if (!folder.isEmpty())
        settings.setValue(key, folder);
    return folder;
}

} // namespace

void FilterWindow::createBaseDCPs()
{
    FolderPairDialog dialog(QStringLiteral("Create Base DCPs"),
                            { QStringLiteral("Source Directory"), QStringLiteral("SourceDir"),
                              QStringLiteral("Choose Source Directory") },
                            { QStringLiteral("Output Directory"), QStringLiteral("OutputDir"),
                              QStringLiteral("Choose Output Directory") });
    if (!dialog.choose())
        return;
    // The numbers follow the order in which the folders were given to the dialog: 0 is the source,
    // 1 the output. The strings are copied into the work, which therefore doesn't need the dialog
    // any more.
    const QString sources = dialog.folder(0);
    const QString output = dialog.folder(1);
    QPointer<FilterWindow> window(this);
    // first holds the number of source files, second the number of profiles written; both lambdas
    // share the pair, so it lives until the last of them is gone.
    auto counts = std::make_shared<QPair<int, int>>(0, 0);
    BackgroundComputation::start(
        QStringLiteral("createBaseDCPs"),
        [sources, output, counts](int) {
            // Counted before anything is generated, so files written into the same folder can't
            // raise the number. Only files directly in the folder count, not those in subfolders.
            counts->first = QDir(sources).entryList({ QStringLiteral("*.dcp") }, QDir::Files).size();
            counts->second = generateBaseCameraProfiles(sources, output);
        },
        [window, counts](int) {
            // Logged before the window is tested, so the outcome is on record even if the window
            // was closed. With 12 sources and 11 profiles written the log says "11 of 12", and the
            // window shows a warning instead of "Done".
            LogToConsole(QStringLiteral("FilterWindow: %1 of %2 base DCPs written").arg(counts->second).arg(counts->first));
            if (!window)
                return;
            // A source left unwritten is said, not covered by "Done".
            if (counts->second == counts->first)
                LvMessageBox::information(window, QStringLiteral("Create Base DCPs"), QStringLiteral("Done"));
            else
                LvMessageBox::warning(window, QStringLiteral("Create Base DCPs"),
                                      QStringLiteral("%1 of %2 base DCPs written")
                                          .arg(counts->second)
                                          .arg(counts->first));
            emit window->profileToolFinished(QStringLiteral("createBaseDCPs"));
        },
        {});
}

void FilterWindow::ImportCameraProfiles()
{
    FolderPairDialog dialog(QStringLiteral("Import Camera Profiles"),
                            { QStringLiteral(".cameraProfile Directory"), QStringLiteral("CameraProfileDir"),
                              QStringLiteral("Choose Camera Profile Directory") },
                            { QStringLiteral(".dcp Directory"), QStringLiteral("DCPDir"),
                              QStringLiteral("Choose DCP Directory") });
    if (!dialog.choose())
        return;
    // Looked up after the dialog, so cancelling doesn't log a warning about a missing manager.
    CameraProfileManager* manager = cameraProfiles();
    if (!manager)
        return;
    const QString profiles = dialog.folder(0);
    const QString dcps = dialog.folder(1);
    // The work captures the manager as a plain pointer, so the manager must outlive it; only the
    // window is guarded against going away.
    QPointer<FilterWindow> window(this);
    auto rejected = std::make_shared<int>(0);
    // The database is rebuilt from files, after any running load.
    BackgroundComputation::start(
        QStringLiteral("ImportCameraProfiles"),
        [manager, profiles, dcps, rejected](int) { *rejected = manager->rebuildFactoryDatabase(profiles, dcps); },
        [window, rejected](int) {
            // The number of rejected files goes to the log alone; no message box appears for this
            // tool.
            LogToConsole(QStringLiteral("FilterWindow: camera profiles imported, %1 rejected").arg(*rejected));
            if (window)
                emit window->profileToolFinished(QStringLiteral("ImportCameraProfiles"));
        },
        {});
}

void FilterWindow::ImportLensProfiles()
{
    // The choice is remembered at once, even if no manager is found afterwards.
    const QString folder = chooseRememberedFolder(QStringLiteral("Debug/LensProfileDir"), QStandardPaths::HomeLocation,
                                                  QStringLiteral("Choose Lens Profile Directory"));
    if (folder.isEmpty())
        return;
    LensProfileManager* manager = lensProfiles();
    if (!manager)
        return;
    QPointer<FilterWindow> window(this);
    auto counts = std::make_shared<QPair<int, int>>(0, 0);
    BackgroundComputation::start(
        QStringLiteral("ImportLensProfiles"),
        [manager, folder, counts](int) {
            // The return value is the number of rejected files, not of imported ones.
            counts->first = manager->importLensProfiles(folder);
            QStringList models;
            // Asked after the import, so the number shown is what the manager lists by then, not a
            // count of the files read.
            manager->models(models);
            counts->second = models.size();
        },
        [window, counts](int) {
            if (!window)
                return;
            // Rejections don't replace the success message: with 3 files rejected and 40 models
            // listed, the warning about 3 comes first, then "40 models found".
            if (counts->first > 0)
                LvMessageBox::warning(window, tr("Rejected files"), tr("%1 files rejected").arg(counts->first));
            LvMessageBox::information(window, tr("Success"), tr("%1 models found").arg(counts->second));
            emit window->profileToolFinished(QStringLiteral("ImportLensProfiles"));
        },
        {});
}

void FilterWindow::DumpLensProfiles()
{
    LensProfileManager* manager = lensProfiles();
    if (!manager)
        return;
    QPointer<FilterWindow> window(this);
    BackgroundComputation::start(
        QStringLiteral("DumpLensProfiles"),
        [manager](int) {
            QStringList models;
            manager->models(models);
            for (const QString& model : qAsConst(models)) {
                // A new list for each model, so profiles of the model before can't appear under
                // this one.
                LensProfileList profiles;
                manager->lensProfilesForModel(model, profiles);
                for (const std::shared_ptr<const LensProfile>& profile : qAsConst(profiles)) {
                    // An empty profile pointer and a profile without lens data are both skipped,
                    // and the dump goes on with the next.
                    const XML::Lens* lens = profile ? profile->lens() : nullptr;
                    if (!lens)
                        continue;
                    // The English name is preferred, with the plain model name where there is
                    // none. noquote() keeps QDebug from adding quotes and escaping the line breaks
                    // of the XML below.
                    qDebug().noquote() << lens->modelForLang.value(QStringLiteral("en"), lens->model);
                    // Buffer and writer are made anew for each profile, so every dump holds just
                    // one lens. The writer fills the byte array with UTF-8, which is why it is
                    // read back with fromUtf8().
                    QByteArray xml;
                    QXmlStreamWriter writer(&xml);
                    writer.setAutoFormatting(true);
                    // One tab a level.
                    writer.setAutoFormattingIndent(-1);
                    lens->writeXml(writer);
                    qDebug().noquote() << QString::fromUtf8(xml);
                    qDebug().noquote() << QStringLiteral("---------------");
                }
            }
        },
        [window](int) {
            // There is no result to hand over, as the dump went to the debug output; the signal
            // only tells that it is finished.
            if (window)
                emit window->profileToolFinished(QStringLiteral("DumpLensProfiles"));
        },
        {});
}

void FilterWindow::PackageLensProfiles()
{
    // No BackgroundComputation is started and no profileToolFinished is emitted here; the manager
    // gets the window and does the rest.
    if (LensProfileManager* manager = lensProfiles())
        manager->packageLensProfile(this);
}

void FilterWindow::PackageCameraProfile()
{
    if (CameraProfileManager* manager = cameraProfiles())
        manager->packageCameraProfile(this);
}

void FilterWindow::checkCameraProfileMismatches()
{
    // This folder is remembered in the group "FilterDialog", apart from the "Debug" key of the
    // lens import, and starts at the desktop.
    const QString folder = chooseRememberedFolder(QStringLiteral("FilterDialog/cameraProfileDirectory"),
                                                  QStandardPaths::DesktopLocation,
                                                  QStringLiteral("Select Camera Profile Directory"));
    if (folder.isEmpty())
        return;
    QPointer<FilterWindow> window(this);
    // The search is a static function, so unlike the imports this tool needs no manager and works
    // without one.
    auto lines = std::make_shared<QStringList>();
    BackgroundComputation::start(
        QStringLiteral("CheckCameraProfileMismatches"),
        [folder, lines](int) { *lines = CameraProfileManager::findMismatches(folder); },
        [window, lines](int) {
            if (!window)
                return;
            // Also when there are none: the empty details say so.
            ExtendedMessageBox::warning(QStringLiteral("Mismatches"), QStringLiteral("Mismatches"),
                                        lines->join(QLatin1Char('\n')), window);
            // The name sent here starts with a small "c", the computation's own name with a
            // capital one; a receiver comparing names must use this spelling.
            emit window->profileToolFinished(QStringLiteral("checkCameraProfileMismatches"));
        },
        {});
}
