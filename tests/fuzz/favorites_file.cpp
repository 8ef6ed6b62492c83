// An earlier version's favourites file: whatever the bytes, every line kept
// names a setting that was brought in or a factory setting inside the
// factory folder, and nothing else.
#include "CarriedFavorites.h"
#include "FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    const QHash<QString, QString> renamed{ { QStringLiteral("Warm.r1o"), QStringLiteral("Portraits__Warm.r1o") } };
    bool askedOutside = false;
    const QStringList kept = carriedFavorites(
        text, renamed, [](QString& path) { path.replace(QStringLiteral("Old"), QStringLiteral("New")); },
        [&askedOutside](const QString& path) {
            // "..+" or "a..b" is a name inside the folder; only a ".." step leaves it.
            askedOutside = askedOutside || path.startsWith(QLatin1Char('/'))
                           || path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
            return !path.contains(QLatin1Char('x'));
        });
    if (askedOutside)
        std::abort();
    // A user setting is carried only from its key as written, "</Warm.r1o".
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    for (const QString& line : kept) {
        const bool user = line == QStringLiteral("</Portraits__Warm.r1o") && lines.contains(QStringLiteral("</Warm.r1o"));
        const bool factory = line.startsWith(QStringLiteral(">/")) && !line.contains(QLatin1Char('x'))
                             && !line.contains(QLatin1Char('\n'));
        if (!user && !factory)
            std::abort();
    }
    return 0;
}
