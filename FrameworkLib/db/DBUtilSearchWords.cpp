/*
 * Builds space-joined search strings from an item's metadata, its folder path and its file name.
 * Paths and file names go through DBSearchTokenizer, while metadata values are joined as they
 * stand.
 */
#include "DBUtil.h"

#include "DBSearchTokenizer.h"
#include "ImageMediaItem.h"
#include "LocalWallClock.h"

#include <QLocale>

namespace DBUtil {

QString folderPathWithSlash(const QString& folder)
{
    // An empty folder stays empty, since a lone slash would name the root; "a/b" becomes "a/b/"
    // and "a/b/" comes back unchanged.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QStringList searchAttributesStringList(const ImageMediaItem& item)
{
    const ImageMediaItemMetadata& m = item.metadata();
    // The 'g' format drops trailing zeros, so 50.0 gives "50" and 2.8 gives "2.8".
    auto number = [](double value) { return QString::number(value, 'g', 6); };
    QStringList words { m.copyright, m.contactName, m.contactAddress, m.contactEmail, m.cameraMake, m.cameraModel,
                        m.lensName, number(m.focalLength35mm), number(m.focalLength), m.exposureTime,
                        QString::number(m.iso), number(m.fNumber), m.cameraSerial };
    QDate date;
    QTime time;
    LocalWallClock::fromUtc(m.effectiveCaptureTime(), date, time);
    // The date goes in twice, so that several spellings match: in an English system locale the
    // long form of 5 March 2024 is "Tuesday 5 March 3 24 2024".
    words << QLocale().toString(date, QLocale::ShortFormat) << time.toString(Qt::TextDate)
          << QLocale::system().toString(date, QStringLiteral("dddd d MMMM M yy yyyy"));
    words << m.name << m.title << m.description;
    return words;
}

QString searchPathString(const QString& folder)
{
    return DBSearchTokenizer::tokenize(MPR_Path, folder).join(QLatin1Char(' '));
}

QString searchFileNameString(const QString& fileName)
{
    return DBSearchTokenizer::tokenize(MPR_FileName, fileName).join(QLatin1Char(' '));
}

QString searchAttributesString(const ImageMediaItem& item)
{
    return searchAttributesStringList(item).join(QLatin1Char(' '));
}

} // namespace DBUtil
