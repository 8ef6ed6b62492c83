/*
 * Rebuilds a master's virtual copies from the XMP data of its sidecar. The datums are first sorted
 * by copy index in one pass; then each copy is made from the master, reset, and filled from its
 * own datums only. One budget of virtual paths is handed from copy to copy, so the order of
 * reading decides which copies get their paths when it runs short. An exception ends the reading
 * but keeps the copies already finished.
 */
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
    return firstXmp(xmp, key.constData()) != nullptr;
}

// The datums of each stored copy, by its index, gathered in one pass: a
// field is then looked up among its own copy's few datums and not among
// all of the sidecar's (Exiv2 looks keys up one by one).
struct StoredCopies
{
    QHash<int, Exiv2::XmpData> byIndex;
    bool beyondBound = false;

    // Copies 1, 2, ... up to the first missing one.
    int count() const
    {
        // Copies 1, 2 and 4 give 2: the gap at 3 ends the count, and copy 4 is gathered but not
        // read.
        int n = 0;
        while (n < kMostCopies && byIndex.contains(n + 1))
            ++n;
        return n;
    }
};

// Takes the index from the brackets behind the array's key: "[12]" puts the datum into copy 12.
// Nothing is gathered unless the array's own key is there too.
StoredCopies storedCopies(const Exiv2::XmpData& xmp)
{
    StoredCopies copies;
    if (xmp.empty() || !hasKey(xmp, QByteArray(VirtualCopiesKey)))
        return copies;
    const std::string prefix = std::string(VirtualCopiesKey) + '[';
    for (const Exiv2::Xmpdatum& datum : xmp) {
        const std::string key = datum.key();
        if (key.compare(0, prefix.size(), prefix) != 0)
            continue;
        size_t position = prefix.size();
        long index = 0;
        // Reading digits stops once the index passes the bound, so a long number cannot overflow:
        // 99999 stops at 9999 and is skipped, because a digit stands where the bracket must close.
        while (position < key.size() && key[position] >= '0' && key[position] <= '9' && index <= kMostCopies)
            index = index * 10 + (key[position++] - '0');
        if (position >= key.size() || key[position] != ']' || index < 1)
            continue;
        if (index > kMostCopies) {
            copies.beyondBound = true;
            continue;
        }
        copies.byIndex[int(index)].add(datum);
    }
    return copies;
}

// Fills copy from the fields of entry n. A field that is absent or refused leaves the copy's value
// as it was; pathsLeft is lowered by what this copy takes.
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
    // Out of range, a flag falls back to 0 while a rating goes to the nearest end: 7 gives flag 0
    // but rating 5.
    if (GetVirtualCopyInt(xmp, n, MPR_PickFlag, number))
        copy.setPickFlag(number >= 0 && number <= 2 ? number : 0);
    if (GetVirtualCopyInt(xmp, n, MPR_StarRating, number))
        copy.setStarRating(number < 1 ? 0 : number < 5 ? number : 5);

    QString params;
    QByteArray history;
    // The edit needs both its parameters and its history. It is loaded into a local object first,
    // so a record that does not deserialize leaves the copy's edit untouched.
    if (GetVirtualCopyString(xmp, n, MPR_RenderParams, params)
        && GetVirtualCopyRenderParamsHistory(xmp, n, history)) {
        MediaParamsHistory loaded;
        if (loaded.deserialize(MediaParamsHistoryRecord(QVariant(history), QVariant(params), false))) {
            copy.setHistory(loaded);
            copy.updateCropCache(0);
        }
    }

    if (GetVirtualCopyInt(xmp, n, MPR_Orientation, number)) {
        // The old orientation has to be read before it is overwritten, as only a change into or
        // out of a quarter turn swaps width and height. From 1 to 3 nothing swaps, and a square
        // has nothing to swap.
        const int old = copy.orientation();
        copy.setOrientation(number);
        if (isQuarterTurnOrientation(old) != isQuarterTurnOrientation(number)
            && copy.imageSize().width() != copy.imageSize().height())
            copy.setProperty(MPR_UncroppedSize, copy.imageSize().transposed());
    }

    VirtualPaths paths;
    // A copy may take at most 1000 paths, or fewer when less of the shared budget is left: with
    // 300 left, it reads 300. At 0 the copy keeps the paths it has.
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
        const StoredCopies stored = storedCopies(xmp);
        const int count = stored.count();
        if (count == kMostCopies && stored.beyondBound)
            LogToConsole(QStringLiteral("[Warning] - a sidecar holds more than %1 virtual copies; the others are "
                                        "not read")
                             .arg(kMostCopies));
        // Counting down puts the copy stored last at the front of the list and gives it the first
        // share of the path budget.
        for (int n = count; n >= 1; --n) {
            MediaItemPtr copy = master->virtualCopy(VirtualFileId());
            auto* image = dynamic_cast<ImageMediaItem*>(copy.get());
            if (!image || copy->isNull())
                break;
            // The reset comes before the reading, so that it cannot undo stored fields and a
            // missing field stays as the reset leaves it.
            copy->resetEdits();
            readCopy(stored.byIndex.value(n), n, *image, pathsLeft);
            // Appended only when fully read: a copy whose reading throws is left out.
            copies.append(copy);
        }
    } catch (...) {
        // Keep the copies read so far.
    }
    return copies;
}
