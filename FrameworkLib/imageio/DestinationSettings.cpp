/*
 * Keeps where output files go and what happens afterwards, as one JSON object plus an owned list
 * of subfolder levels. Getters read json_ without checking it, so construction and setJson run
 * normalizeJson, which drops unusable entries and fills in defaults. Setters built on setValue
 * signal only a real change, and changes in a level are passed on as dataChanged.
 * destinationDirectory, nextBackupDirectory and runCompletionAction turn the settings into paths
 * and actions, while validate checks them first and may ask the user. Prompted values serve one
 * run and are removed by clearPromptedValues.
 */
#include "DestinationSettings.h"

#include "AppLauncher.h"
#include "ChooseApplication.h"
#include "FileNamingSettings.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "PlatformHelpers.h"
#include "ShowInShell.h"
#include "SafeFileName.h"
#include "Util.h"
#include "WholeLocalPath.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <atomic>
#include <mutex>

namespace {

// Keys of json_. Apart from kSubdirectories and kPromptedPath, each has a branch in normalizeJson;
// a new key needs one too, or it is removed when settings are loaded.
const QString kBaseLocation = QStringLiteral("baseLocation");
const QString kStandardLocation = QStringLiteral("standardLocation");
const QString kDestinationPath = QStringLiteral("destinationPath");
const QString kCompletionAction = QStringLiteral("completionAction");
const QString kCompletionApp = QStringLiteral("completionApp");
const QString kCompletionURL = QStringLiteral("completionURL");
const QString kBackupCopies = QStringLiteral("backupCopies");
const QString kBackupDirectory = QStringLiteral("backupDirectory");
const QString kConvertToDng = QStringLiteral("convertToDng");
const QString kSubdirectories = QStringLiteral("subdirectories");
const QString kPromptedPath = QStringLiteral("promptedDestinationPath");

// The lists keep the order and labels of the choices, and the sets hold the same numbers for the
// membership tests in normalizeJson.
struct Tables
{
    QList<QPair<int, QString>> standardLocations;
    QSet<int> standardValues;
    QList<QPair<int, QString>> completionActions;
    QSet<int> actionValues;
};

// Looks texts up in the "QObject" context while trD uses "DestinationSettings". A text moved from
// one helper to the other loses its translation unless the catalogue is changed as well.
QString trQ(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

QString trD(const char* text)
{
    return QCoreApplication::translate("DestinationSettings", text);
}

const Tables& tables()
{
    static Tables t;
    static std::once_flag built;
    // The labels are translated once, at the first call, and keep that language. Since the
    // constructor already calls tables, translators have to be installed before the first
    // DestinationSettings is made. Other threads wait here until the lists are filled.
    std::call_once(built, [] {
        t.standardLocations = {{QStandardPaths::PicturesLocation, trQ("Pictures")},
                               {QStandardPaths::DesktopLocation, trQ("Desktop")},
                               {QStandardPaths::DocumentsLocation, trQ("Documents")},
                               {QStandardPaths::DownloadLocation, trQ("Downloads")},
                               {QStandardPaths::HomeLocation, trQ("Home")}};
        t.completionActions = {{0, trQ("No Action")},
                               {1, trQ("Reveal In File Manager")},
                               {2, trQ("Open With Application...")},
                               {3, trQ("Open URL...")}};
        for (const auto& row : t.standardLocations)
            t.standardValues.insert(row.first);
        for (const auto& row : t.completionActions)
            t.actionValues.insert(row.first);
    });
    return t;
}

// Atomic because settings may be used in several threads, so the hook can be read in one while it
// is set in another.
std::atomic<DestinationSettings::Warner> warner{nullptr};

void warn(QWidget* parent, const QString& title, const QString& text)
{
    // The log line is written in every case. A Warner, when set, then takes the place of the
    // dialog; with neither a Warner nor a parent, the log is the sole trace.
    LogToConsole(QStringLiteral("%1: %2").arg(title, text));
    if (DestinationSettings::Warner w = warner.load())
        w(parent, title, text);
    else if (parent)
        LvMessageBox::warning(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

QString firstStandardPath(int location)
{
    const QStringList paths = QStandardPaths::standardLocations(QStandardPaths::StandardLocation(location));
    // Qt may know no folder for a location; the empty string then stands for none.
    return paths.isEmpty() ? QString() : paths.first();
}

// Qt takes a ":" name for one of its resources, absolute though no folder of
// the disk: a stored folder or program must be a whole local path.
bool isLocalPath(const QString& path)
{
    return isWholeLocalPath(path.toUtf8().toStdString());
}

bool isAbsolutePath(const QJsonValue& value)
{
    return value.isString() && isLocalPath(value.toString());
}

} // namespace

DestinationSettings::DestinationSettings(QObject* parent)
    : QObject(parent)
{
    tables();
    // With json_ empty, this yields the standard location Pictures, no completion action, no
    // backup copies and no DNG conversion.
    normalizeJson();
}

// Like the levels it copies, a copy takes no parent: the original's may
// live in another thread.
DestinationSettings::DestinationSettings(const DestinationSettings& other)
    : QObject(nullptr)
    , json_(other.json_)
    , locale_(other.locale_)
    , generator_(other.generator_)
{
    copyLevelsFrom(other);
}

DestinationSettings& DestinationSettings::operator=(const DestinationSettings& other)
{
    // Assigning an object to itself would otherwise delete the very levels about to be copied.
    if (this == &other)
        return *this;
    // Sent while the old levels still exist, so listeners can let go of their pointers before
    // qDeleteAll frees them. reset follows once the new levels are in place.
    emit aboutToBeReset();
    json_ = other.json_;
    generator_ = other.generator_;
    qDeleteAll(subdirectories_);
    subdirectories_.clear();
    copyLevelsFrom(other);
    emit reset();
    emit dataChanged();
    return *this;
}

DestinationSettings::~DestinationSettings() = default;

void DestinationSettings::setWarner(Warner w)
{
    warner.store(w);
}

// Each level is duplicated, so the two objects share none and each frees its own through the
// QObject parent. No signal is sent for the added levels; operator= announces them with reset.
void DestinationSettings::copyLevelsFrom(const DestinationSettings& other)
{
    for (const FileNamingSettings* level : other.subdirectories_) {
        auto* copy = new FileNamingSettings(*level);
        copy->setParent(this);
        connect(copy, &FileNamingSettings::dataChanged, this, &DestinationSettings::dataChanged);
        subdirectories_.append(copy);
    }
}

bool DestinationSettings::setValue(const QString& key, const QJsonValue& value)
{
    // A missing key reads as an undefined value, which differs from any real one, so a first
    // setting counts as a change. On false the setters return without a signal, which also stops a
    // control that both sets and follows a value from looping.
    if (json_.value(key) == value)
        return false;
    json_.insert(key, value);
    return true;
}

DestinationSettings::DestinationBaseLocation DestinationSettings::baseLocation() const
{
    // The number is cast without a check; normalizeJson has already removed stored values outside
    // the enum.
    return DestinationBaseLocation(json_.value(kBaseLocation).toInt());
}

void DestinationSettings::setBaseLocation(DestinationBaseLocation location)
{
    if (!setValue(kBaseLocation, int(location)))
        return;
    emit baseLocationChanged(location);
    // A folder chosen earlier has no meaning for a standard location and is cleared.
    // setDestinationPath then sends dataChanged itself, so each change of location sends it once,
    // whichever branch runs.
    if (location == DestinationStandardLocation && !destinationPath().isEmpty())
        setDestinationPath(QString());
    else
        emit dataChanged();
}

QStandardPaths::StandardLocation DestinationSettings::standardLocation() const
{
    return QStandardPaths::StandardLocation(json_.value(kStandardLocation).toInt());
}

void DestinationSettings::setStandardLocation(QStandardPaths::StandardLocation location)
{
    if (!setValue(kStandardLocation, int(location)))
        return;
    emit standardLocationChanged(location);
    emit dataChanged();
}

QString DestinationSettings::destinationPath() const
{
    return json_.value(kDestinationPath).toString();
}

void DestinationSettings::setDestinationPath(const QString& path)
{
    if (!setValue(kDestinationPath, path))
        return;
    emit destinationPathChanged(path);
    emit dataChanged();
}

DestinationSettings::DestinationCompletionAction DestinationSettings::completionAction() const
{
    return DestinationCompletionAction(json_.value(kCompletionAction).toInt());
}

void DestinationSettings::setCompletionAction(DestinationCompletionAction action)
{
    if (!setValue(kCompletionAction, int(action)))
        return;
    emit completionActionChanged(action);
    emit dataChanged();
}

QString DestinationSettings::completionApp() const
{
    return json_.value(kCompletionApp).toString();
}

void DestinationSettings::setCompletionApp(const QString& app)
{
    if (!setValue(kCompletionApp, app))
        return;
    emit completionAppChanged(app);
    emit dataChanged();
}

QString DestinationSettings::completionURL() const
{
    return json_.value(kCompletionURL).toString();
}

void DestinationSettings::setCompletionURL(const QString& url)
{
    if (!setValue(kCompletionURL, url))
        return;
    emit completionURLChanged(url);
    emit dataChanged();
}

bool DestinationSettings::backupCopies() const
{
    return json_.value(kBackupCopies).toBool();
}

void DestinationSettings::setBackupCopies(bool backupCopies)
{
    if (!setValue(kBackupCopies, backupCopies))
        return;
    emit backupCopiesChanged(backupCopies);
    emit dataChanged();
}

QString DestinationSettings::backupDirectory() const
{
    return json_.value(kBackupDirectory).toString();
}

void DestinationSettings::setBackupDirectory(const QString& directory)
{
    if (!setValue(kBackupDirectory, directory))
        return;
    emit backupDirectoryChanged(directory);
    emit dataChanged();
}

bool DestinationSettings::convertToDng() const
{
    return json_.value(kConvertToDng).toBool();
}

void DestinationSettings::setConvertToDng(bool convertToDng)
{
    if (!setValue(kConvertToDng, convertToDng))
        return;
    emit convertToDngChanged(convertToDng);
    emit dataChanged();
}

QString DestinationSettings::promptedDestinationPath() const
{
    return json_.value(kPromptedPath).toString();
}

void DestinationSettings::setPromptedDestinationPath(const QString& path)
{
    // Stored without a signal, as this is the answer for one run and not a setting: toJson leaves
    // it out and clearPromptedValues removes it.
    json_.insert(kPromptedPath, path);
}

// Shared by appendSubdirectory and setJson; the latter needs the returned level to fill it in. The
// level is in the list before subdirectoryAppended is sent, so a listener already finds it there.
FileNamingSettings* DestinationSettings::addLevel()
{
    auto* level = new FileNamingSettings(this);
    level->setSequenceGenerator(generator_);
    connect(level, &FileNamingSettings::dataChanged, this, &DestinationSettings::dataChanged);
    subdirectories_.append(level);
    emit subdirectoryAppended();
    emit dataChanged();
    return level;
}

void DestinationSettings::appendSubdirectory()
{
    addLevel();
}

void DestinationSettings::removeSubdirectory(int index)
{
    if (index < 0 || index >= subdirectories_.size())
        return;
    // The level leaves the list before it is deleted, so slots on subdirectoryRemoved see the
    // shortened list and no dangling pointer. An index out of range was refused above without a
    // signal.
    FileNamingSettings* level = subdirectories_.takeAt(index);
    // Cut before the delete, so that a signal from the dying level is not passed on; the one
    // dataChanged of this call comes at the end.
    disconnect(level, &FileNamingSettings::dataChanged, this, &DestinationSettings::dataChanged);
    delete level;
    emit subdirectoryRemoved(index);
    emit dataChanged();
}

void DestinationSettings::toJson(QJsonObject& out) const
{
    out = json_;
    out.remove(kPromptedPath);
    // The levels live as objects and not in json_, so they are written from the list. With no
    // level the key still appears, holding an empty array.
    QJsonArray levels;
    for (const FileNamingSettings* level : subdirectories_)
        levels.append(level->toJson());
    out.insert(kSubdirectories, levels);
}

void DestinationSettings::setJson(const QJsonObject& json)
{
    json_ = json;
    // Stored levels become FileNamingSettings objects, and their key is then taken out, so that
    // json_ does not hold a second copy that would grow stale when a level is edited.
    if (json_.contains(kSubdirectories)) {
        for (const QJsonValue& value : json_.value(kSubdirectories).toArray())
            addLevel()->setJson(value.toObject());
        json_.remove(kSubdirectories);
    }
    normalizeJson();
}

void DestinationSettings::normalizeJson()
{
    const Tables& t = tables();
    // The loop removes entries from json_, so it walks over a separate list of its keys.
    const QStringList keys = json_.keys();
    for (const QString& key : keys) {
        QJsonValue value = json_.value(key);
        // The folder chooser once stored the disk's root as "//".
        if (key == kDestinationPath && value == QJsonValue(QStringLiteral("//"))) {
            value = QStringLiteral("/");
            json_.insert(key, value);
        }
        // An unknown key matches no branch below, keeps this false and is removed.
        bool keep = false;
        // The unsigned cast tests both ends at once: 0 to 3 pass, while -1, which is also the
        // fallback of toInt, becomes 4294967295 and fails. The last comparison refuses a fraction
        // such as 2.5.
        if (key == kBaseLocation)
            keep = value.isDouble() && unsigned(value.toInt(-1)) < 4u && value.toDouble() == value.toInt();
        else if (key == kStandardLocation)
            keep = value.isDouble() && t.standardValues.contains(value.toInt(-1));
        else if (key == kCompletionAction)
            keep = value.isDouble() && t.actionValues.contains(value.toInt(-1));
        else if (key == kDestinationPath || key == kCompletionApp || key == kBackupDirectory)
            keep = isAbsolutePath(value);
        else if (key == kCompletionURL)
            keep = value.isString() && isValidCompletionURL(value.toString());
        else if (key == kBackupCopies || key == kConvertToDng)
            keep = value.isBool();
        if (!keep)
            json_.remove(key);
    }
    // Defaults follow the removal, so a bad value and a missing one end up alike. The base
    // location comes first because the default of the destination path depends on it.
    if (!json_.contains(kBaseLocation))
        json_.insert(kBaseLocation, int(DestinationStandardLocation));
    if (!json_.contains(kStandardLocation))
        json_.insert(kStandardLocation, int(QStandardPaths::PicturesLocation));
    // A chosen folder that was unusable is replaced by Pictures, so that location keeps a folder
    // to write to; for the others the path is simply empty.
    if (!json_.contains(kDestinationPath))
        json_.insert(kDestinationPath, baseLocation() == DestinationOtherLocation
                                           ? firstStandardPath(QStandardPaths::PicturesLocation)
                                           : QString());
    if (!json_.contains(kCompletionAction))
        json_.insert(kCompletionAction, int(DestinationNoAction));
    // An action cannot stay without its target. An open-URL action stored with an ftp URL, for
    // instance, loses the URL in the loop above and becomes no action here.
    if ((completionAction() == DestinationOpenURLAction && !json_.contains(kCompletionURL))
        || (completionAction() == DestinationOpenWithAction && !json_.contains(kCompletionApp)))
        json_.insert(kCompletionAction, int(DestinationNoAction));
    // Backups need a folder: without one the flag is removed, and the next test puts it back as
    // false.
    if (!json_.contains(kBackupDirectory))
        json_.remove(kBackupCopies);
    if (!json_.contains(kBackupCopies))
        json_.insert(kBackupCopies, false);
    if (!json_.contains(kConvertToDng))
        json_.insert(kConvertToDng, false);
}

QString DestinationSettings::subdirectoryPath(const QString& originalBase, const ImageMediaItem& item) const
{
    QStringList names;
    for (const FileNamingSettings* level : subdirectories_) {
        const QString name = level->composeBaseName(originalBase, item, true);
        // A level whose name comes out empty is left out, so the joined path has no doubled slash
        // and the next level moves up one folder.
        if (name.isEmpty())
            continue;
        // A level is one folder inside the one above it, never "." or "..".
        names.append(SafeFileName::capped(SafeFileName::plainName(name)));
    }
    return names.join(QLatin1Char('/'));
}

QString DestinationSettings::destinationDirectory(const QString& sourceFolder, const QString& originalBase,
                                                  const ImageMediaItem& item) const
{
    QString base;
    switch (baseLocation()) {
    case DestinationOriginalLocation:
        base = sourceFolder;
        break;
    case DestinationStandardLocation:
        base = firstStandardPath(standardLocation());
        break;
    case DestinationOtherLocation:
        base = destinationPath();
        break;
    case DestinationPromptedLocation:
        base = promptedDestinationPath();
        break;
    default:
        break;
    }
    const QString chain = subdirectoryPath(originalBase, item);
    // Base "/p" and chain "A/B" give "/p/A/B"; without levels the base is returned as it is, with
    // no slash added. The folder is not created here.
    return chain.isEmpty() ? base : base + QLatin1Char('/') + chain;
}

QString DestinationSettings::description() const
{
    QString text;
    if (baseLocation() == DestinationOriginalLocation) {
        text = trD("Same folder");
    } else {
        const QString folder =
            baseLocation() == DestinationStandardLocation ? firstStandardPath(standardLocation()) : destinationPath();
        // Takes the last element of the path, with or without a closing slash: "/a/b/" gives "b".
        // The root "/" has no such element, so the whole path is shown instead.
        static const QRegularExpression last(QStringLiteral("/([^/]+)/?$"));
        const QString element = last.match(folder).captured(1);
        text = element.isEmpty() ? folder : element;
    }
    // Opening with an application and opening a URL are both described as "open".
    if (completionAction() != DestinationNoAction)
        text += QStringLiteral(", ") + (completionAction() == DestinationShowAction ? trD("show") : trD("open"));
    // The setters let the flag be on while no directory is set, so both are tested before a backup
    // is mentioned.
    if (backupCopies() && !backupDirectory().isEmpty())
        text += QStringLiteral(", with backup");
    if (convertToDng())
        text += QStringLiteral(", convert to DNG");
    return text;
}

QString DestinationSettings::nextBackupDirectory(QWidget* parent) const
{
    const QString directory = backupDirectory();
    const QString title = trD("No backup directory");
    const QFileInfo info(directory);
    // The tests go from the general to the particular, so that the first one to fail gives the
    // fitting message. Each failure returns an empty string, which the caller has to take as "no
    // backup folder".
    if (directory.isEmpty()) {
        warn(parent, title, trD("Backup directory was not specified"));
        return QString();
    }
    if (!isValidBackupDirectory(directory) || !info.exists()) {
        warn(parent, title, trD("Backup directory '%1' does not exist").arg(directory));
        return QString();
    }
    if (!info.isDir()) {
        warn(parent, title, trD("Backup directory '%1' is not a directory").arg(directory));
        return QString();
    }
    if (!isDirectoryWritable(info)) {
        warn(parent, title, trD("Backup directory '%1' is not writable").arg(directory));
        return QString();
    }
    // The "%1" left in the pattern is for the number. arg is later applied to this pattern alone,
    // before the directory is put in front, so a "%1" in the directory's own name is not touched.
    const QString pattern = trD("Backup ") + locale_.toString(QDate::currentDate(), QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(" (%1)");
    const QDir dir(directory);
    // The first free number is taken, gaps included: with (1) and (3) present the result is (2).
    // The name is not reserved, so a second call before the folder is created returns the same
    // one.
    for (int n = 1;; ++n) {
        const QString candidate = dir.absoluteFilePath(pattern.arg(n));
        // exists follows links and reports false for one whose target is gone; the second test
        // keeps such a name from being taken as free.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

void DestinationSettings::runCompletionAction(const QStringList& paths) const
{
    switch (completionAction()) {
    case DestinationShowAction:
        showInShell(paths);
        break;
    case DestinationOpenWithAction:
        // The setter stores what it is given, so the path is checked again before a program is
        // started. A failed start is logged and goes no further, as this method returns nothing.
        if (isValidCompletionApp(completionApp()) && !AppLauncher::openEach(completionApp(), paths))
            LogToConsole(QStringLiteral("Completion: %1 could not be started").arg(completionApp()));
        break;
    case DestinationOpenURLAction:
        // Checked again for the same reason as the application; anything but an http or https URL
        // is silently passed over.
        if (isValidCompletionURL(completionURL()))
            QDesktopServices::openUrl(QUrl::fromUserInput(completionURL()));
        break;
    default:
        break;
    }
}

bool DestinationSettings::validate(const QString& prefix, bool checkCompletion, QWidget* parent)
{
    // Only a folder the user chose is tested here; the original, standard and prompted locations
    // pass without a look at the disk.
    if (baseLocation() == DestinationOtherLocation) {
        const QFileInfo info(destinationPath());
        if (!isLocalPath(destinationPath()) || !info.isDir()) {
            warn(parent, trD("Destination"), prefix + trD("The destination folder does not exist"));
            return false;
        }
        if (!isDirectoryWritable(info)) {
            warn(parent, trD("Destination"), prefix + trD("The destination folder is read-only"));
            return false;
        }
    }
    // With checkCompletion false, the completion settings are left out and just the destination
    // and the subfolder levels are judged.
    if (checkCompletion && completionAction() == DestinationOpenURLAction && !isValidCompletionURL(completionURL())) {
        warn(parent, trD("Completion URL"),
             prefix + (completionURL().isEmpty() ? trD("The completion URL is empty!")
                                                  : trD("The completion URL is not valid!")));
        return false;
    }
    if (checkCompletion && completionAction() == DestinationOpenWithAction) {
        if (!isValidCompletionApp(completionApp())) {
            warn(parent, trD("Completion Application"),
                 prefix + (completionApp().isEmpty() ? trD("The completion application is empty!")
                                                      : trD("The completion application is not valid!")));
            return false;
        }
        if (!QFile::exists(completionApp())) {
            const QString title = trD("Completion Application");
            const QString text = prefix + trD("The completion application could not be found!");
            // Logged directly instead of through warn, because the dialog below offers choices and
            // a plain warning would come on top of it.
            LogToConsole(QStringLiteral("%1: %2").arg(title, text));
            // Without a user interface nobody can be asked: the run does not start.
            if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
                return false;
            LvMessageBox box(QMessageBox::Warning, title, text);
            box.setInformativeText(trD("You can Ignore it, or Find the application on disk."));
            QPushButton* find = box.addButton(trD("Find"), QMessageBox::RejectRole);
            QPushButton* ignore = box.addButton(trD("Ignore"), QMessageBox::DestructiveRole);
            QPushButton* cancel = box.addButton(trD("Cancel"), QMessageBox::AcceptRole);
            // Cancel is the default, so pressing Return in haste changes no setting and the run
            // does not start.
            box.setDefaultButton(cancel);
            box.exec();
            // The answer is told by which button was clicked, not by its role or by the result of
            // exec.
            if (box.clickedButton() == ignore) {
                // This changes the setting itself and signals it, so the question does not come
                // back at the next run.
                setCompletionAction(DestinationNoAction);
                return true;
            }
            if (box.clickedButton() == find) {
                const QString chosen = chooseApplication();
                // Leaving the chooser without a choice counts as a cancel: the old application
                // stays and the run does not start.
                if (chosen.isEmpty())
                    return false;
                setCompletionApp(chosen);
                return true;
            }
            return false;
        }
    }
    // qAsConst keeps the loop from detaching the list, which would copy it if it were shared.
    for (FileNamingSettings* level : qAsConst(subdirectories_)) {
        // The prefix grows on the way down, so a level's message says that it concerns a
        // subfolder. The first level to fail ends the check.
        if (!level->validate(prefix + trD("Subfolder: "), true, parent))
            return false;
    }
    return true;
}

// Answers for the subfolder names alone. Whether the destination itself has to be asked for is
// told by baseLocation.
bool DestinationSettings::needsPrompting() const
{
    for (const FileNamingSettings* level : subdirectories_) {
        if (level->needsPrompting())
            return true;
    }
    return false;
}

// One level that needs metadata is enough; with no levels the answer is false.
bool DestinationSettings::needsMetadata() const
{
    for (const FileNamingSettings* level : subdirectories_) {
        if (level->needsMetadata())
            return true;
    }
    return false;
}

// Drops the answers given for one run, in the levels as well as here. Afterwards
// promptedDestinationPath returns an empty string until it is set again.
void DestinationSettings::clearPromptedValues()
{
    for (FileNamingSettings* level : qAsConst(subdirectories_))
        level->clearPromptedText();
    json_.remove(kPromptedPath);
}

QList<QPair<int, QString>> DestinationSettings::standardLocations()
{
    return tables().standardLocations;
}

QList<QPair<int, QString>> DestinationSettings::completionActions()
{
    return tables().completionActions;
}

bool DestinationSettings::isValidCompletionApp(const QString& path)
{
    return isLocalPath(path);
}

bool DestinationSettings::isValidBackupDirectory(const QString& path)
{
    return isLocalPath(path);
}

bool DestinationSettings::isValidCompletionURL(const QString& text)
{
    // fromUserInput adds http to a bare host name, so text without a scheme can pass, and it turns
    // an absolute path into a file URL. The scheme test then refuses that and others such as ftp,
    // so openUrl is not handed a local file.
    const QUrl url = QUrl::fromUserInput(text);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !text.trimmed().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
