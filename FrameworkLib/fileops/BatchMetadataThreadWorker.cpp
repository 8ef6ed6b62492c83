/*
 * Writes one sidecar per copied file: opens the source with Exiv2, changes its metadata in memory
 * and saves the result under the sidecar name of the target. The constructor loads the chosen
 * presets into two parallel lists; execute() then takes the jobs one by one through
 * writeSidecar(). The number of presets that loaded decides where they go: one becomes the edit of
 * the file itself, two or more become virtual copies. A job that yields no sidecar is announced by
 * signal, and the run goes on with the next.
 */
#include "BatchMetadataThreadWorker.h"

#include "BFXmpPathInfo.h"
#include "CaptureDateTexts.h"
#include "CatalogFieldWriters.h"
#include "EditParameterKeys.h"
#include "FilePathString.h"
#include "ImageMediaItem.h"
#include "IngestMetadata.h"
#include "LogToConsole.h"
#include "MediaParamsHistory.h"
#include "MetaDataIO.h"
#include "PixelSizeAndOrientation.h"
#include "SettingEntry.h"
#include "SettingsManager.h"
#include "XmpValues.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

const char* const kHierarchicalSubjectKey = "Xmp.lr.hierarchicalSubject";
// The prefix is the program's own, so it has to be registered with Exiv2 before use; building a
// key with an unknown prefix throws.
const char* const kVirtualPathsKey = "Xmp.brackenfoldlumivane.virtualpaths";
const char* const kSubjectKey = "Xmp.dc.subject";

// The keyword paths as "level|level" entries, beside those already there.
void addHierarchicalSubjects(Exiv2::XmpData& xmp, const QSet<VirtualPath>& keywords)
{
    QStringList entries;
    const auto existing = xmp.findKey(Exiv2::XmpKey(kHierarchicalSubjectKey));
    if (existing != xmp.end())
        entries = XmpArrayItems(*existing);
    // A QSet has no stable order, so the new entries are sorted among themselves; those of the
    // file keep their places in front. With "Places|Rome" in the file and the keywords Places/Rome
    // and Animals/Cat, the result is "Places|Rome", "Animals|Cat".
    QStringList added;
    for (const VirtualPath& keyword : keywords)
        added << keyword.fragments().join(QLatin1Char('|'));
    added.sort();
    for (const QString& entry : qAsConst(added)) {
        if (!entries.contains(entry))
            entries << entry;
    }
    ReplaceXmpBag(xmp, kHierarchicalSubjectKey, entries);
}

// The last level of each keyword path among the flat keywords (dc:subject),
// beside the file's own: readers that look there find the keywords given
// on copy too.
void addKeywordLeaves(Exiv2::XmpData& xmp, const QSet<VirtualPath>& keywords)
{
    QStringList entries;
    const auto existing = xmp.findKey(Exiv2::XmpKey(kSubjectKey));
    if (existing != xmp.end())
        entries = XmpArrayItems(*existing);
    QStringList added;
    for (const VirtualPath& keyword : keywords) {
        const QStringList fragments = keyword.fragments();
        // Different paths can end in the same word: Places/Rome and Trips/Rome add "Rome" once.
        // The empty check comes first because last() needs a non-empty list.
        if (!fragments.isEmpty() && !entries.contains(fragments.last()) && !added.contains(fragments.last()))
            added << fragments.last();
    }
    // With nothing new the property stays exactly as the source had it.
    if (added.isEmpty())
        return;
    added.sort();
    ReplaceXmpBag(xmp, kSubjectKey, entries + added);
}

} // namespace

// A null `metadata` is replaced by a default one, so the other methods use metadata_ without a
// check. Otherwise the object is shared with the caller, not copied.
BatchMetadataThreadWorker::BatchMetadataThreadWorker(WatcherPtr watcher, const FileCopyList& jobs,
                                                     std::shared_ptr<IngestMetadata> metadata,
                                                     const VirtualPath& copyCollection)
    : FileOp(QStringLiteral("FOBatchMetadataThreadWorker"), new QThread, std::move(watcher))
    , jobs_(jobs)
    , metadata_(metadata ? std::move(metadata) : std::make_shared<IngestMetadata>())
    , copyCollection_(copyCollection)
{
    // Done during construction, so presetNames() can be asked before the run starts.
    preparePresets();
}

void BatchMetadataThreadWorker::preparePresets()
{
    SettingsManager* library = SettingsManager::instance();
    if (metadata_->presets.isEmpty())
        return;
    // The presets are dropped, but the sidecars are still written with the other changes.
    if (!library) {
        LogToConsole(QStringLiteral("Copy from card: no preset library; the presets are not applied"));
        return;
    }
    QList<QPair<QString, QString>> found; // name, key
    for (const QString& key : qAsConst(metadata_->presets)) {
        SettingEntry entry;
        if (library->findSetting(key, entry))
            found.append({entry.name, key});
    }
    // Names are compared without case and the key settles ties, which keeps the order of equally
    // named presets fixed: "Soft" with key b comes after "soft" with key a.
    std::sort(found.begin(), found.end(), [](const QPair<QString, QString>& a, const QPair<QString, QString>& b) {
        const int order = a.first.compare(b.first, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.second < b.second;
    });
    for (const auto& preset : qAsConst(found)) {
        MediaParams params;
        // A preset that fails to load enters neither list, so equal indexes keep meaning the same
        // preset. It also changes the outcome: of two chosen presets with one loaded, that one
        // becomes the edit and no virtual copy is made.
        if (!library->loadSetting(preset.second, params))
            continue;
        // Set before the history is built from the parameters, so that the history includes it.
        params.setValue(EditKey::ResetMarker, 2);
        const MediaParamsHistory history(params, QCoreApplication::translate("BatchMetadataThreadWorker",
                                                                             "Preset Applied on Copy"));
        presetNames_ << preset.first;
        presetHistories_ << history;
    }
}

void BatchMetadataThreadWorker::execute()
{
    for (const FileCopyEntry& job : qAsConst(jobs_)) {
        // Looked at between jobs only; a sidecar already begun is completed.
        if (isCanceled())
            return;
        if (!writeSidecar(job))
            emit NoMetadataForFile(job.targetPath);
    }
}

bool BatchMetadataThreadWorker::writeSidecar(const FileCopyEntry& job)
{
    const QString sourcePath = job.source.absoluteFilePath();
    const MetaDataIO::ImagePtr image = MetaDataIO::OpenExiv(sourcePath);
    if (!image) {
        processThreadEvents();
        return false;
    }
    if (!image->good())
        return false;
    try {
        Exiv2::XmpData& xmp = image->xmpData();
        Exiv2::ExifData& exif = image->exifData();
        Exiv2::IptcData& iptc = image->iptcData();
        const IngestMetadata& m = *metadata_;
        // When off, presets, texts and keywords are all skipped; dates, the copy collection and
        // the pixel size are still written.
        const bool alter = m.alterMetadata;
        // Read before any change, from the source's own values.
        const PixelSizeAndOrientation size = ReadPixelSizeAndOrientation(*image, sourcePath, nullptr);
        // The sidecar's XMP dates are the photograph's own, with the offset
        // its camera recorded beside each.
        CaptureDateTexts(exif, xmp).apply(exif, xmp);
        if (alter) {
            // Two or more presets are handled further down, where the edit of the file itself is
            // left alone.
            if (presetHistories_.size() == 1) {
                const MediaParamsHistoryRecord record = presetHistories_.first().serialize(false);
                WriteRenderParams(xmp, record.params);
                WriteRenderParamsHistory(xmp, record.history);
            }
            WriteCopyright(xmp, exif, iptc, m.copyright);
            WriteStandardAttributeText(xmp, exif, iptc, SA_Title, m.title);
            WriteStandardAttributeText(xmp, exif, iptc, SA_Description, m.description);
            WriteContactEmail(xmp, m.email);
            WriteContactAddress(xmp, m.address);
            // The creator goes to XMP and IPTC; the Exif artist stays the
            // source's, and the IPTC contact is the e-mail.
            const Exiv2::ExifKey artistKey("Exif.Image.Artist");
            const auto artist = exif.findKey(artistKey);
            const bool hadArtist = artist != exif.end();
            // Kept as text because WriteContactName() gets the Exif data too and may overwrite the
            // value. Afterwards the old artist is put back, or an entry that was not there before
            // is removed.
            const std::string sourceArtist = hadArtist ? artist->toString() : std::string();
            WriteContactName(xmp, exif, iptc, m.name);
            if (hadArtist) {
                exif[artistKey.key()] = sourceArtist;
            } else {
                const auto written = exif.findKey(artistKey);
                if (written != exif.end())
                    exif.erase(written);
            }
            WriteIptcContact(iptc, m.email);
            addHierarchicalSubjects(xmp, m.keywords);
            addKeywordLeaves(xmp, m.keywords);
        }
        QSet<VirtualPath> paths = alter ? m.collections : QSet<VirtualPath>();
        if (!copyCollection_.isNull())
            paths.insert(copyCollection_);
        // Unlike the keywords, the source's own entries are not read and merged first: the sidecar
        // lists just the collections of this copy.
        ReplaceXmpBag(xmp, kVirtualPathsKey, IngestMetadata::sortedTexts(paths));

        if (alter && presetHistories_.size() >= 2) {
            // Each virtual copy gets keywords and collections together as one set of paths, the
            // copy collection included.
            QSet<VirtualPath> copyPaths = m.keywords + m.collections;
            if (!copyCollection_.isNull())
                copyPaths.insert(copyCollection_);
            MediaList copies;
            // An orientation that NormaliseOrientation() rejects counts as 1, the upright one in
            // Exif.
            const int orientation = NormaliseOrientation(size.orientation) ? size.orientation : 1;
            for (int j = 0; j < presetHistories_.size(); ++j) {
                auto copy = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 0, orientation, QSize());
                ImageMediaItemMetadata values;
                values.name = presetNames_.at(j);
                values.title = m.title;
                values.description = m.description;
                values.copyright = m.copyright;
                values.contactName = m.name;
                values.contactAddress = m.address;
                values.contactEmail = m.email;
                copy->setMetadata(values);
                copy->setHistory(presetHistories_.at(j));
                copy->updateCropCache(0);
                copy->setVirtualPaths(VirtualPaths(copyPaths));
                copies << copy;
            }
            setVirtualCopies(xmp, copies);
        }
        // If either side is unknown, none of the four values is touched, so width and height
        // cannot come from different sources.
        if (size.width > 0 && size.height > 0) {
            exif["Exif.Image.ImageWidth"] = uint32_t(size.width);
            exif["Exif.Image.ImageLength"] = uint32_t(size.height);
            xmp["Xmp.brackenfoldlumivane.dimension_x"] = std::to_string(size.width);
            xmp["Xmp.brackenfoldlumivane.dimension_y"] = std::to_string(size.height);
        }
    } catch (const Exiv2::AnyError& e) {
        LogToConsole(QStringLiteral("Copy from card: the metadata of %1 could not be changed: %2")
                         .arg(sourcePath, QString::fromStdString(e.what())));
        // The metadata may be half changed here, but only in memory; returning now keeps it from
        // reaching a sidecar.
        return false;
    } catch (const std::exception& e) {
        LogToConsole(QStringLiteral("Copy from card: the metadata of %1 could not be changed: %2")
                         .arg(sourcePath, QString::fromStdString(e.what())));
        return false;
    }
    // Built from the target, not the source: the sidecar belongs to the copy.
    const QString sidecar =
        BFXmpPathInfo::xmpPathForVersion(FilePathString(QFileInfo(job.targetPath).absoluteFilePath()),
                                         BFXmpPathInfo::XmpVersion7)
            .toString();
    return MetaDataIO::CreateSideCarFromMetadata(image, QFileInfo(sidecar), watcher());
}
