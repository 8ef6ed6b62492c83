/*
 * Turns each *.r1o file in an earlier version's folder into a setting file under the user's folder
 * for the filter's mode, and gathers a rich-text report. importFolders runs importFolder for each
 * name into one shared Outcome. importFolder lays a file's values over baseValues, has the filter
 * upgrade them, works out name and category and writes only where no target exists. A file that
 * fails is noted and the loop goes on. The "imported" mark lives in the preferences; a run does
 * not set it, so the caller has to call markImported.
 */
#include "SettingsImport.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include "ParameterKeys.h"
#include "ProductIdentity.h"
#include "SettingFiles.h"
#include "SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace amplon {

namespace {

QString const kImportedKey = QStringLiteral("FilterDialog/User Settings Imported");

// A setting is a few kilobytes; anything far larger is no setting of ours.
constexpr qint64 kLargestSettingFile = 4 * 1024 * 1024;

// The report is the preferences dialog's text.
QString tr(char const* text)
{
    return QCoreApplication::translate("PreferencesDialog", text);
}

} // namespace

SettingsImport::SettingsImport(std::shared_ptr<Filter> f, bool already, QString factory, QString user)
    : filter(std::move(f)), alreadyImported(already), factoryFolder(std::move(factory)), userFolder(std::move(user))
{
}

bool SettingsImport::imported()
{
    return QSettings().value(kImportedKey, false).toBool();
}

void SettingsImport::markImported()
{
    QSettings().setValue(kImportedKey, true);
}

SettingsImport::Outcome SettingsImport::importFolders(QStringList const& folderNames) const
{
    Outcome outcome;
    for (QString const& name : folderNames)
        importFolder(name, outcome);
    return outcome;
}

// Falls back to the filter's own defaults when no built-in folder is given or its default preset
// cannot be read. The filter is not checked here; importFolder does that before it calls.
FilterParameters SettingsImport::baseValues() const
{
    // What an old setting does not say is taken from the built-in default.
    FilterParameters base;
    filter->setDefaultParameters(base);
    if (factoryFolder.isEmpty())
        return base;
    // Read into a copy, so a read that fails part way cannot spoil the base returned below.
    FilterParameters withDefault = base;
    QString const path = SettingFiles::settingFilePath(QString(), ProductIdentity::factoryDefaultPresetName(),
                                                       factoryFolder, filter->filterName());
    if (QFileInfo(path).isFile() && SettingsFile::readSettingsFileParameters(path, withDefault))
        return withDefault;
    return base;
}

// Adds to outcome and never resets it, so added stays true once one folder has brought in a
// setting. Without a filter nothing is changed.
void SettingsImport::importFolder(QString const& folderName, Outcome& outcome) const
{
    if (!filter)
        return;
    QString const modeName = filter->filterName();
    FilterParameters const base = baseValues();
    QDir const source(filter->previousVersionFolder(folderName));
    QStringList const names =
        source.exists() ? source.entryList({QStringLiteral("*.r1o")}, QDir::Files, QDir::Name) : QStringList();
    QString const targetFolder = userFolder + QLatin1Char('/') + modeName;
    QString failed;
    QString upgraded;
    bool folderMissing = false;
    for (QString const& name : names)
    {
        QString const entry = QLatin1Char(' ') + name.toHtmlEscaped() + QStringLiteral("<br>");
        // Tried only when there is a file to import, so no folder is made for a user without old
        // settings. The empty base must be caught first: the target would otherwise be a slash and
        // the mode name, at the root of the file system.
        if (userFolder.isEmpty() || !QDir().mkpath(targetFolder))
        {
            folderMissing = true;
            failed += entry;
            continue;
        }
        // The old file is only read: it stays where it is, whatever happens.
        // It is the user's own file of the earlier version: read only as a
        // regular file of the user's own, never through a link.
        QString const path = source.filePath(name);
        // O_NONBLOCK keeps the open from waiting on a pipe. The checks use fstat on the open
        // descriptor, so they describe the very file that is read afterwards.
        int const fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat info;
        bool const own = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
        QFile file;
        // The size may be looked at only after own is known to be true, since info is filled in
        // only then. A file of exactly 4194304 bytes still passes, one byte more does not.
        if (!own || info.st_size > kLargestSettingFile ||
            !file.open(fd, QIODevice::ReadOnly | QIODevice::Text, QFileDevice::AutoCloseHandle))
        {
            // After a successful open QFile closes the descriptor itself; here it would leak with
            // each refused file.
            if (fd >= 0 && !file.isOpen())
                ::close(fd);
            if (!own)
                qInfo().noquote() << "The previous version's setting" << path
                                  << "is not a file of this user's own; it was not read.";
            failed += entry;
            continue;
        }
        QString const text = QString::fromUtf8(file.readAll());
        file.close();
        // A fresh copy for each file, so values read from one setting do not carry over into the
        // next.
        FilterParameters values = base;
        QString messages;
        bool const ok = filter->readSettingsText(text, values, messages);
        filter->upgradeImportedSettings(values, folderName);
        if (!ok)
        {
            qInfo().noquote() << "The previous version's setting" << path << "was not imported:" << messages.trimmed();
            failed += entry;
            continue;
        }
        QString const locale = QLocale::system().name();
        QVariantMap const settingNames = values.value(keys::SettingNames).toMap();
        QString settingName = settingNames.value(locale).toString();
        QString category = values.value(keys::SettingCategories).toMap().value(locale).toString();
        // A setting saved in another language keeps the name it shows in
        // the lists, rather than a hidden file of no name.
        if (!settingNames.contains(locale))
        {
            // Resolved on a copy: the texts found serve only to build the target path, while the
            // written values keep their language maps.
            FilterParameters shown = values;
            if (SettingsFile::resolveSettingTexts(shown))
            {
                settingName = shown.value(keys::SettingName).toString();
                category = shown.value(keys::SettingCategory).toString();
            }
        }
        QString const target = SettingFiles::settingFilePath(category, settingName, userFolder, modeName);
        QFileInfo const existing(target);
        // exists() follows links and calls a link to nothing missing, hence the second test. A
        // setting already there goes into neither list of the report.
        if (existing.exists() || existing.isSymLink())
            continue;
        // Name and category come from the old file's text, so the finished path is checked before
        // anything is written to it.
        if (!SettingFiles::isInsideFolder(target, targetFolder))
        {
            failed += entry;
            continue;
        }
        // A setting that cannot be written is named in the report; the
        // import still counts as done, or it would report it at every start.
        if (SettingsFile::writeSettingsFile(target, values, modeName))
            upgraded += entry;
        else
        {
            qWarning().noquote() << "The imported setting" << target << "could not be written.";
            failed += entry;
        }
    }
    if (folderMissing)
    {
        qWarning().noquote() << "The previous version's settings were not imported: the folder" << targetFolder
                             << "could not be made.";
    }

    QString const heading = tr("<p style=\"font-size : large;\">Results for folder \"%1\":</p>").arg(folderName.toHtmlEscaped());
    QString& report = outcome.report;
    if (!failed.isEmpty())
    {
        report += heading;
        report += alreadyImported
                      ? tr("<p style=\"font-size : large;\">The following settings could not be upgraded:</p><br>%1<br>").arg(failed)
                      : tr("<p style=\"font-size : large;\">The automated settings upgrader failed on the following settings:</p><br>%1<br>")
                            .arg(failed);
        if (folderMissing)
            report += tr("<p style=\"font-size : large;\">The settings folder \"%1\" could not be created.</p>")
                          .arg(QDir::toNativeSeparators(targetFolder).toHtmlEscaped());
    }
    // A first run with neither failures nor upgrades leaves the report as it was; a repeated run
    // says that nothing new was found.
    if (!upgraded.isEmpty())
    {
        report += heading;
        report += alreadyImported
                      ? tr("<p style=\"font-size : large;\">The following settings were upgraded successfully:</p><br>%1<br>")
                            .arg(upgraded)
                      : tr("<p style=\"font-size : large;\">The following settings were automatically upgraded:</p><br>%1<br>")
                            .arg(upgraded);
        outcome.added = true;
    }
    else if (alreadyImported)
    {
        report += heading;
        report += tr("<p style=\"font-size : large;\">No new settings were found.</p>");
    }
}

} // namespace amplon
