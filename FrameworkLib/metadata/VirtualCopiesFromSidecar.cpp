#include "VirtualCopiesFromSidecar.h"

#include "CameraLensHelpers.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MetadataLookup.h"
#include "OwnPropertyKeys.h"
#include "VirtualCopyFields.h"

#include <QHash>

#include <algorithm>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

// A sidecar holding more copies than this is not one the program wrote; the
// copies after the bound are not read.
constexpr int kMostCopies = 1000;
// What all copies of one sidecar may bring into the catalog's trees.
constexpr int kMostPathsOfAllCopies = 10000;

bool hasKey(const Exiv2::XmpData& xmp, const QByteArray& key)
{
    try {
        return xmp.findKey(Exiv2::XmpKey(key.toStdString())) != xmp.end();
    } catch (...) {
        return false;
    }
}

int storedCopyCount(const Exiv2::XmpData& xmp)
{
    if (xmp.empty() || !hasKey(xmp, QByteArray(VirtualCopiesKey)))
        return 0;
    int count = 0;
    while (count < kMostCopies && hasKey(xmp, VirtualCopyEntryKey(count + 1)))
        ++count;
    return count;
}

void readCopy(const Exiv2::XmpData& xmp, int n, ImageMediaItem& copy, int& pathsLeft)
{
    ImageMediaItemMetadata values = copy.metadata();
    QString text;
    if (GetVirtualCopyString(xmp, n, MPR_Name, text))
        values.name = text;
    if (GetVirtualCopyString(xmp, n, MPR_Title, text))
        values.title = text;
    if (GetVirtualCopyString(xmp, n, MPR_Description, text))
        values.description = text;
    if (GetVirtualCopyString(xmp, n, MPR_CopyrightString, text))
        values.copyright = text;
    if (GetVirtualCopyString(xmp, n, MPR_ContactName, text))
        values.contactName = text;
    if (GetVirtualCopyString(xmp, n, MPR_ContactAddress, text))
        values.contactAddress = text;
    if (GetVirtualCopyString(xmp, n, MPR_ContactEMail, text))
        values.contactEmail = text;
    QDateTime edited;
    if (GetVirtualCopyEditedCaptureTime(xmp, n, edited))
        values.editedCaptureTime = edited;
    copy.setMetadata(values);
    if (GetVirtualCopyString(xmp, n, MPR_ColorLabel, text))
        copy.setColorLabel(normalizedColorLabel(text));

    int number = 0;
    if (GetVirtualCopyInt(xmp, n, MPR_PickFlag, number))
        copy.setPickFlag(number >= 0 && number <= 2 ? number : 0);
    if (GetVirtualCopyInt(xmp, n, MPR_StarRating, number))
        copy.setStarRating(number < 1 ? 0 : number < 5 ? number : 5);

    QString params;
    QByteArray history;
    if (GetVirtualCopyString(xmp, n, MPR_RenderParams, params)
        && GetVirtualCopyRenderParamsHistory(xmp, n, history)) {
        MediaParamsHistory loaded;
        if (loaded.deserialize(MediaParamsHistoryRecord(QVariant(history), QVariant(params), false))) {
            copy.setHistory(loaded);
            copy.updateCropCache(0);
        }
    }

    if (GetVirtualCopyInt(xmp, n, MPR_Orientation, number)) {
        const int old = copy.orientation();
        copy.setOrientation(number);
        if (isQuarterTurnOrientation(old) != isQuarterTurnOrientation(number)
            && copy.imageSize().width() != copy.imageSize().height())
            copy.setProperty(MPR_UncroppedSize, copy.imageSize().transposed());
    }

    VirtualPaths paths;
    if (pathsLeft > 0 && GetVirtualCopyVirtualPaths(xmp, n, paths, std::min(pathsLeft, kMaxVirtualPathsRead))) {
        pathsLeft -= paths.toSet().size();
        copy.setVirtualPaths(paths);
    }
}

} // namespace

QString normalizedColorLabel(const QString& label)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("RED"), QStringLiteral("Red")},     {QStringLiteral("YELLOW"), QStringLiteral("Yellow")},
        {QStringLiteral("GREEN"), QStringLiteral("Green")}, {QStringLiteral("BLUE"), QStringLiteral("Blue")},
        {QStringLiteral("PURPLE"), QStringLiteral("Purple")},
    };
    return names.value(label.toUpper());
}

MediaList readVirtualCopies(const Exiv2::XmpData& xmp, const MediaItemPtr& master)
{
    MediaList copies;
    if (!master || master->isNull())
        return copies;
    int pathsLeft = kMostPathsOfAllCopies;
    try {
        const int count = storedCopyCount(xmp);
        if (count == kMostCopies && hasKey(xmp, VirtualCopyEntryKey(count + 1)))
            LogToConsole(QStringLiteral("[Warning] - a sidecar holds more than %1 virtual copies; the others are "
                                        "not read")
                             .arg(kMostCopies));
        for (int n = count; n >= 1; --n) {
            MediaItemPtr copy = master->virtualCopy(VirtualFileId());
            auto* image = dynamic_cast<ImageMediaItem*>(copy.get());
            if (!image || copy->isNull())
                break;
            copy->resetEdits();
            readCopy(xmp, n, *image, pathsLeft);
            copies.append(copy);
        }
    } catch (...) {
        // Keep the copies read so far.
    }
    return copies;
}
