#include "CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace amplon {

namespace {

void Collect(QStringList& list, QString const& folder, QSet<QString>& seen)
{
    QDir const dir(folder);
    if (!dir.exists())
        return;
    // A link that leads back into a folder being collected is not followed
    // again.
    QString const canonical = QFileInfo(folder).canonicalFilePath();
    if (seen.contains(canonical))
        return;
    seen.insert(canonical);
    QStringList const filters{QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")};
    for (QFileInfo const& file : dir.entryInfoList(filters, QDir::Files, QDir::Unsorted))
        list.append(file.absoluteFilePath());
    for (QFileInfo const& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted))
        Collect(list, sub.absoluteFilePath(), seen);
}

} // namespace

QStringList CommandLine::supportedExtensions()
{
    return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"), QStringLiteral("tiff")};
}

QString CommandLine::usage()
{
    return QStringLiteral("usage: amplon3 [-f:IMAGE] [-s:SETTINGS] [-no-ui] [IMAGE.jpg|IMAGE.tif|FOLDER ...]\n"
                          "       amplon3 -server:CHANNEL -clientpid:PID\n"
                          "       amplon3 --help");
}

void CommandLine::CollectImagesInFolder(QStringList& list, QString const& folder)
{
    QSet<QString> seen;
    Collect(list, folder, seen);
}

QStringList CommandLine::ImagesIn(QStringList const& paths, QString& wrongFormat)
{
    QStringList images;
    QStringList const extensions = supportedExtensions();
    for (QString const& path : paths)
    {
        QFileInfo const info(path);
        if (info.isDir())
            CollectImagesInFolder(images, path);
        else if (extensions.contains(info.suffix().toLower()))
            images.append(path);
        else
            wrongFormat += info.fileName() + QLatin1Char('\n');
    }
    return images;
}

QString CommandLine::addPath(QString const& path)
{
    QFileInfo const info(path);
    if (path.isEmpty() || !info.exists())
        return QStringLiteral("no such file or folder: %1").arg(path);
    if (info.isDir())
        CollectImagesInFolder(files, path);
    else if (supportedExtensions().contains(info.suffix().toLower()))
        files.append(path);
    else
        wrongFormat += info.fileName() + QLatin1Char('\n');
    return QString();
}

CommandLine CommandLine::Parse(QStringList const& arguments)
{
    CommandLine line;
    auto reject = [&line](QString const& why) {
        line.accepted = false;
        line.rejection = why;
        return line;
    };
    for (QString const& argument : arguments)
    {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            line.helpRequested = true;
        else if (argument.startsWith(QLatin1String("-f:")))
            // Taken as it stands: an image that cannot be read is named when
            // it is loaded.
            line.files.append(argument.mid(3));
        else if (argument.startsWith(QLatin1String("-s:")))
            line.settingsFiles.append(argument.mid(3));
        else if (argument.startsWith(QLatin1String("-no-ui")))
            line.uiEnabled = false;
        else if (argument.startsWith(QLatin1String("-server:")))
        {
            line.channelName = argument.mid(8);
            if (line.channelName.isEmpty())
                return reject(QStringLiteral("-server: needs a channel name"));
            line.uiEnabled = false;
            line.serverMode = true;
        }
        else if (argument.startsWith(QLatin1String("-clientpid:")))
        {
            bool ok = false;
            line.clientPid = argument.mid(11).toInt(&ok, 10);
            // Process ids 0 and below name process groups: the peer's death
            // would never be seen.
            if (!ok || line.clientPid <= 0)
                return reject(QStringLiteral("-clientpid: needs a decimal process id, not '%1'").arg(argument.mid(11)));
            line.uiEnabled = false;
            line.serverMode = true;
        }
        else
        {
            QString const why = line.addPath(argument);
            if (!why.isEmpty())
                return reject(why);
        }
    }
    if (line.helpRequested)
        return line;
    // The server talks to one plug-in over a channel named for it, and
    // watches that one process: a channel without a process (or one without
    // a name) would serve nobody, or whoever opened it, for ever.
    if (line.serverMode && (line.channelName.isEmpty() || line.clientPid == 0))
        return reject(line.channelName.isEmpty() ? QStringLiteral("-clientpid: needs -server:CHANNEL beside it")
                                                 : QStringLiteral("-server: needs -clientpid:PID beside it"));
    if (line.settingsFiles.size() > 1 && line.settingsFiles.size() != line.files.size())
        return reject(QStringLiteral("%1 settings files for %2 images").arg(line.settingsFiles.size()).arg(line.files.size()));
    if (!line.wrongFormat.isEmpty() && line.files.isEmpty())
    {
        line.accepted = false;
        line.rejection = QStringLiteral("no JPEG or TIFF file to work on");
    }
    return line;
}

} // namespace amplon
