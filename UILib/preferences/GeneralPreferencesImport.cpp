// The General page's import of the presets, favourites and partial presets
// of an earlier version into the current user folder.
#include "GeneralPreferences.h"

#include "CarriedFavorites.h"
#include "CheckedSaveFile.h"
#include "EditParameterKeys.h"
#include "Filter.h"
#include "IGeneralFilter.h"
#include "ImportResultsDialog.h"
#include "LogToConsole.h"
#include "MediaParams.h"
#include "OwnFile.h"
#include "ParameterRegistry.h"
#include "SettingsManager.h"
#include "SharedSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

namespace {

const QString kImportedKey = QStringLiteral("FilterDialog/User Settings Imported");
const QString kFavorites = QStringLiteral("Fav.dat");

// The whole-edit filter that reads and writes the settings, and the
// service that knows the folders; null when the program has none.
std::shared_ptr<Filter> importFilter(IGeneralFilter*& service)
{
    service = IGeneralFilter::current();
    return service ? service->filter() : nullptr;
}

bool wasRequested()
{
    return SharedSettings().value(kImportedKey, false).toBool();
}

// The newest earlier folder of that name that exists, or empty.
QString sourceFolder(const Filter& filter, const QString& folderName)
{
    for (const QString& candidate : filter.PreviousVersionFolders(folderName))
        if (QFileInfo(candidate).isDir())
            return candidate;
    return QString();
}

QFileInfoList filesIn(const QString& folder, const QStringList& patterns)
{
    if (folder.isEmpty())
        return {};
    // Name filters match regardless of case unless told otherwise.
    return QDir(folder).entryInfoList(patterns, QDir::Files, QDir::Name);
}

// One line of a report list: the name as text, never as markup.
QString entry(const QString& name)
{
    return QLatin1Char(' ') + name.toHtmlEscaped() + QStringLiteral("<br>");
}

QString beforeFirstDot(const QString& fileName)
{
    return fileName.section(QLatin1Char('.'), 0, 0);
}

QString paragraph(const QString& text, bool large)
{
    return large ? QStringLiteral("<p style=\"font-size : large;\">%1</p>").arg(text)
                 : QStringLiteral("<p>%1</p>").arg(text);
}

// Written beside the target and renamed over it: a crash leaves the old
// favourites or the new ones, never half of them.
bool writeLines(const QString& path, const QStringList& lines)
{
    CheckedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    for (const QString& line : lines)
        out << line << '\n';
    out.flush();
    return file.commit();
}

// An earlier version's own file, opened only as the user's own regular
// file, never through a link or as another user's file (told in the log).
bool openEarlierFile(QFile& file, QIODevice::OpenMode mode)
{
    const QString path = file.fileName();
    QString why;
    if (OwnFile::open(file, mode, &why))
        return true;
    LogToConsole(QStringLiteral("[Warning] - GeneralPreferences: %1").arg(OwnFile::refusal(path, why)));
    return false;
}

bool copyWhole(const QString& from, const QString& to)
{
    QFile in(from);
    if (!openEarlierFile(in, QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    CheckedSaveFile out(to);
    if (in.error() != QFileDevice::NoError || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace

void GeneralPreferences::doUpdate()
{
    IGeneralFilter* service = nullptr;
    const std::shared_ptr<Filter> filter = importFilter(service);
    if (!filter) {
        LogToConsole(QStringLiteral("[Warning] - GeneralPreferences: no whole-edit filter to read an earlier "
                                    "version's presets with; nothing was imported"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString results;
    bool added = false;
    for (const QString& folderName : filter->FilterNames())
        added = updateSettingsFolder(folderName, results) || added;
    for (const QString& category : filter->PresetGroupNames())
        added = updatePartialPresetFolder(category, results) || added;
    SharedSettings().setValue(kImportedKey, true);
    QApplication::restoreOverrideCursor();

    if (!results.isEmpty() && launch_.showImportReport) {
        launch_.showImportReport(results);
    } else if (!results.isEmpty()) {
        ImportResultsDialog dialog(results, this);
        dialog.exec();
    }
    if (added)
        emit newUserSettingsAdded();
}

bool GeneralPreferences::updateSettingsFolder(const QString& folderName, QString& results)
{
    IGeneralFilter* service = nullptr;
    const std::shared_ptr<Filter> filter = importFilter(service);
    if (!filter)
        return false;
    const bool requested = wasRequested();
    MediaParams defaults;
    filter->resetToDefaults(defaults);
    const QString filterName = filter->FilterName();
    const QString destination = service->userContentFolder() + QLatin1Char('/') + filterName;
    const QString source = sourceFolder(*filter, folderName);

    QString succeeded, failed;
    QHash<QString, QString> renamed;
    for (const QFileInfo& file : filesIn(source, { QStringLiteral("*.r1o") })) {
        const QString fileName = file.fileName();
        if (QFileInfo::exists(destination + QLatin1Char('/') + fileName))
            continue;
        QDir().mkpath(destination);
        QFile in(file.absoluteFilePath());
        if (!openEarlierFile(in, QIODevice::ReadOnly | QIODevice::Text)) {
            failed += entry(beforeFirstDot(fileName));
            continue;
        }
        const QString text = QString::fromUtf8(in.readAll());
        const QString stem = file.completeBaseName();
        MediaParams params = defaults;
        QString name, errors;
        if (!filter->ReadPreviousVersionSettings(text, name, params, errors)) {
            LogToConsole(QStringLiteral("[Warning] - GeneralPreferences: %1 not imported: %2")
                             .arg(file.absoluteFilePath(), errors.trimmed()));
            failed += entry(stem);
            continue;
        }
        params.setCurrentLayer(0);
        // A setting that names itself goes under that name; one that does
        // not (the name left at the default) keeps the file's name, which
        // already holds its category and name.
        const QVariant settingName = params.value(EditKey::SettingName);
        const QVariant category = params.value(EditKey::SettingCategory);
        const bool named = settingName != defaults.value(EditKey::SettingName)
                           || category != defaults.value(EditKey::SettingCategory);
        const QString targetName = named && !settingName.toString().trimmed().isEmpty()
                                       ? SettingsManager::presetFileName(category.toString(), settingName.toString())
                                       : fileName;
        const QString target = destination + QLatin1Char('/') + targetName;
        // A preset of that name already here may have been edited since an
        // earlier import: it is kept as it is.
        if (QFileInfo::exists(target))
            continue;
        if (params.saveToFile(target, filterName)) {
            succeeded += entry(stem);
            renamed.insert(fileName, targetName);
        } else {
            failed += entry(stem);
        }
    }

    const QString favorites = destination + QLatin1Char('/') + kFavorites;
    QFile from(source + QLatin1Char('/') + kFavorites);
    if (!source.isEmpty() && QFileInfo(favorites).size() == 0 && QFileInfo::exists(from.fileName())
        && openEarlierFile(from, QIODevice::ReadOnly | QIODevice::Text)) {
        const QString factoryFolder = service->sharedDataFolder() + QLatin1Char('/') + filterName + QLatin1Char('/');
        const bool hasFactory = !service->sharedDataFolder().isEmpty();
        const QStringList kept = carriedFavorites(
            QString::fromUtf8(from.readAll()), renamed, [&filter](QString& path) { filter->ApplyPresetRenames(path); },
            [&](const QString& path) { return hasFactory && QFileInfo(factoryFolder + path).isFile(); });
        if (!kept.isEmpty()) {
            QDir().mkpath(destination);
            if (writeLines(favorites, kept)) {
                for (const QString& line : kept)
                    succeeded += tr("Added favorite %1").arg(line.mid(2).toHtmlEscaped()) + QStringLiteral("<br>");
            }
        }
    }

    appendUpdateReport(results, folderName, succeeded, failed, requested);
    return !succeeded.isEmpty();
}

bool GeneralPreferences::updatePartialPresetFolder(const QString& category, QString& results)
{
    IGeneralFilter* service = nullptr;
    const std::shared_ptr<Filter> filter = importFilter(service);
    if (!filter)
        return false;
    const bool requested = wasRequested();
    const QString destination = service->userContentFolder() + QLatin1Char('/') + category;
    const QString source = sourceFolder(*filter, category);
    QString succeeded, failed;
    const QStringList patterns{ QStringLiteral("*.r1o"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                QStringLiteral("*.tif"), QStringLiteral("*.tiff"), QStringLiteral("*.png") };
    for (const QFileInfo& file : filesIn(source, patterns)) {
        const QString name = file.fileName();
        const QString base = beforeFirstDot(name);
        QDir().mkpath(destination);
        const QString target = destination + QLatin1Char('/') + name;
        if (file.suffix() != QLatin1String("r1o")) {
            // The preset's picture: brought along, not reported.
            if (!QFileInfo::exists(target))
                copyWhole(file.absoluteFilePath(), target);
            continue;
        }
        QFile in(file.absoluteFilePath());
        if (!openEarlierFile(in, QIODevice::ReadOnly | QIODevice::Text)) {
            failed += entry(base);
            continue;
        }
        const QString text = QString::fromUtf8(in.readAll());
        // Only what the preset sets, completed below where its kind asks.
        // Read first and completed after: the preset's own values win, and
        // what is taken out stays out.
        MediaParams params;
        QString filterName, errors;
        if (!filter->ReadPreviousVersionSettings(text, filterName, params, errors)) {
            LogToConsole(QStringLiteral("[Warning] - GeneralPreferences: %1 not imported: %2")
                             .arg(file.absoluteFilePath(), errors.trimmed()));
            failed += entry(base);
            continue;
        }
        // A brush preset is a whole brush effect, every parameter of it set,
        // and never carries the strokes it was made with.
        if (category == QLatin1String("BrushEffect")) {
            params.fillMissingWithDefaults();
            params.removeValueFromAllLayers(fourCharCode("BRst"));
        }
        completeWithGroupDefaults(category, params);
        if (QFileInfo::exists(target))
            continue;
        if (params.saveToFile(target, filterName.isEmpty() ? filter->FilterName() : filterName))
            succeeded += entry(base);
        else
            failed += entry(base);
    }
    appendUpdateReport(results, category, succeeded, failed, requested);
    return !succeeded.isEmpty();
}

void GeneralPreferences::completeWithGroupDefaults(const QString& category, MediaParams& params) const
{
    QList<int> keys;
    if (!launch_.presetGroupKeys || !launch_.presetGroupKeys(category, keys))
        return;
    // The split-toning box's filter mode is the edit's, not the preset's.
    if (category == QLatin1String("SplitToning"))
        keys.removeAll(fourCharCode("FiMO"));
    const ParameterRegistry& registry = ParameterRegistry::instance();
    const MediaParams::Layer current = params.currentLayer();
    for (int key : qAsConst(keys))
        if (!current.values.contains(key) && !params.global().values.contains(key))
            params.setValue(key, registry.defaultValue(key));
}

void GeneralPreferences::appendUpdateReport(QString& results, const QString& folderName, const QString& succeeded,
                                            const QString& failed, bool requested)
{
    const QString header = paragraph(tr("Results for folder \"%1\":").arg(folderName.toHtmlEscaped()), true);
    auto list = [](const QString& title, const QString& entries) {
        return paragraph(title, true) + QStringLiteral("<br>") + entries + QStringLiteral("<br>");
    };
    if (!failed.isEmpty())
        results += header
                   + list(requested ? tr("The following settings could not be upgraded:")
                                    : tr("The automated settings upgrader failed on the following settings:"),
                          failed);
    if (!succeeded.isEmpty())
        results += header
                   + list(requested ? tr("The following settings were upgraded successfully:")
                                    : tr("The following settings were automatically upgraded:"),
                          succeeded);
    else if (requested)
        results += header + paragraph(tr("No new settings were found."), true);
}
