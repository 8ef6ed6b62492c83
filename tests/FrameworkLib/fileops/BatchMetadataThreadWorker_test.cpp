// The sidecars a card copy writes for its copies.
#include "BFXmpPathInfo.h"
#include "BatchMetadataThreadWorker.h"
#include "FileBatch.h"
#include "FileManager.h"
#include "IngestMetadata.h"
#include "IngestProgressAbortDelegate.h"
#include "MediaParams.h"
#include "MediaParamsHistory.h"
#include "MetaDataIO.h"
#include "SettingsManager.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "XMPLibInitContainer.h"
#include "XmpValues.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The collection that marks the latest card copy. The worker is handed it apart from the user's
// metadata, so it is expected in a sidecar even when nothing else is to be changed.
const VirtualPath kLastCopy(VirtualPath::CollectionScheme, QStringList{"Last Copy From Card"});

// Answers a path whether or not a sidecar is there, so it also serves to check that none was
// written.
QString sidecarOf(const QString& copy)
{
    return BFXmpPathInfo::xmpPathForVersion(FilePathString(copy), BFXmpPathInfo::XmpVersion7).toString();
}

// One XMP value of a sidecar as text ("" when absent); arrays as their items
// joined with ";".
QString xmpValue(const QString& sidecar, const char* key)
{
    const MetaDataIO::ImagePtr image = MetaDataIO::OpenExiv(sidecar);
    // A missing sidecar gets a text of its own. Were it "", the checks that a key is absent would
    // pass when the worker had written nothing.
    if (!image)
        return QStringLiteral("<no sidecar>");
    const Exiv2::XmpData& xmp = image->xmpData();
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it == xmp.end())
        return QString();
    // A value that yields no array items falls through to its plain text below.
    const QStringList items = XmpArrayItems(*it);
    if (!items.isEmpty())
        return items.join(';');
    return QString::fromStdString(it->toString());
}

// Gives each test a card folder with one real JPEG and a job that names its copy. The copy is not
// made here, so tests that run the metadata worker alone find sidecars without photographs beside
// them.
class BatchMetadataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static, so the XMP library is set up by the first test and stays up for the rest of the
        // process.
        static XMPLibInitContainer xmp;
        ASSERT_TRUE(dir.isValid());
        card = dir.path() + "/card/";
        out = dir.path() + "/out/";
        QDir().mkpath(card);
        QDir().mkpath(out);
        // Needs ImageMagick and exiftool. A tool that cannot be started gives a nonzero result and
        // fails the set-up. The 30 x 20 size and the artist are looked up again in the sidecar.
        ASSERT_EQ(QProcess::execute("convert", {"-size", "30x20", "xc:#aa3322", card + "IMG_1.JPG"}), 0);
        ASSERT_EQ(QProcess::execute("exiftool", {"-q", "-overwrite_original", "-Artist=Card Owner",
                                                 card + "IMG_1.JPG"}),
                  0);
        jobs << FileCopyEntry{QFileInfo(card + "IMG_1.JPG"), out + "Trip_0001.jpg"};
    }

    // Runs before the fixture's members are destroyed, so the global instance does not keep
    // pointing at a library that is gone.
    void TearDown() override { SettingsManager::setInstance(nullptr); }

    // A preset library holding presets of these names; answers their keys.
    QStringList installPresets(const QStringList& names)
    {
        const QString factory = dir.path() + "/factory/Lumivane";
        const QString user = dir.path() + "/user/Lumivane";
        QDir().mkpath(factory);
        QDir().mkpath(user);
        QStringList keys;
        for (const QString& name : names) {
            // Each preset is a real edit file in the user folder. Its key is built from the path
            // inside that folder, with the leading slash, not from the full path.
            MediaParams edit;
            edit.setValue(MediaParams::stringToKey("Expo"), 0.5);
            edit.setSettingInfo(name, "Looks", QString());
            EXPECT_TRUE(edit.saveToFile(user + "/" + name + ".r1o", "Lumivane"));
            keys << SettingsManager::settingKey("/" + name + ".r1o", true, false);
        }
        // The order matters: the presets are on disk before the library is made, and its verifying
        // has ended before it is installed, so a worker looking up a key does not race it.
        library = std::make_unique<SettingsManager>(factory, user);
        EXPECT_TRUE(waitFor([this] { return !library->isVerifying(); }));
        SettingsManager::setInstance(library.get());
        return keys;
    }

    // The fields are filled in even when alter is false, which lets a test show that they are then
    // ignored.
    std::shared_ptr<IngestMetadata> metadata(bool alter)
    {
        auto m = std::make_shared<IngestMetadata>();
        m->alterMetadata = alter;
        m->copyright = "(c) 2026 Ana";
        m->name = "Ana Lima";
        m->title = "Harbour";
        m->keywords << VirtualPath(VirtualPath::KeywordScheme, QStringList{"Places", "Porto"});
        m->collections << VirtualPath(VirtualPath::CollectionScheme, QStringList{"Trips"});
        return m;
    }

    // Runs one worker to its end and answers the files it reported as having no metadata. The
    // signals are connected before the start so that none is missed, and the worker is not deleted
    // here because startDetached takes it over.
    QStringList run(const std::shared_ptr<IngestMetadata>& m)
    {
        auto* worker = new BatchMetadataThreadWorker(nullptr, jobs, m, kLastCopy);
        QStringList missing;
        bool finished = false;
        QObject::connect(worker, &BatchMetadataThreadWorker::NoMetadataForFile,
                         [&missing](const QString& file) { missing << file; });
        QObject::connect(worker, &FileOp::finished, [&finished] { finished = true; });
        FileManager::startDetached(worker);
        EXPECT_TRUE(waitFor([&finished] { return finished; }));
        return missing;
    }

    QTemporaryDir dir;
    QString card;
    QString out;
    FileCopyList jobs;
    std::unique_ptr<SettingsManager> library;
};

TEST_F(BatchMetadataTest, WithoutChangesTheSidecarKeepsTheSourceAndAddsTheCopyCollection)
{
    installPresets({"Warm"});
    auto m = metadata(false);
    // The preset is real and installed, so the empty renderparams below comes from alterMetadata
    // being false and not from a failed lookup.
    m->presets << SettingsManager::settingKey("/Warm.r1o", true, false);
    EXPECT_TRUE(run(m).isEmpty());
    const QString sidecar = sidecarOf(out + "Trip_0001.jpg");
    EXPECT_EQ(xmpValue(sidecar, "Xmp.dc.creator"), "Card Owner");
    // Equal to the one path, so the "Trips" collection of the metadata must not have been added.
    EXPECT_EQ(xmpValue(sidecar, "Xmp.brackenfoldlumivane.virtualpaths"), kLastCopy.toString());
    EXPECT_EQ(xmpValue(sidecar, "Xmp.brackenfoldlumivane.dimension_x"), "30");
    EXPECT_EQ(xmpValue(sidecar, "Xmp.brackenfoldlumivane.dimension_y"), "20");
    EXPECT_EQ(xmpValue(sidecar, "Xmp.dc.title"), "");
    EXPECT_EQ(xmpValue(sidecar, "Xmp.brackenfoldlumivane.renderparams"), "");
    EXPECT_FALSE(QFileInfo::exists(out + "Trip_0001.jpg")); // the copy itself is not this worker's
}

TEST_F(BatchMetadataTest, OnePresetBecomesTheEditAndTheChangesAreWritten)
{
    const QStringList keys = installPresets({"Warm"});
    auto m = metadata(true);
    m->presets << keys.first();
    EXPECT_TRUE(run(m).isEmpty());
    const QString sidecar = sidecarOf(out + "Trip_0001.jpg");
    EXPECT_TRUE(xmpValue(sidecar, "Xmp.dc.title").contains("Harbour"));
    EXPECT_EQ(xmpValue(sidecar, "Xmp.dc.rights").contains("(c) 2026 Ana"), true);
    EXPECT_TRUE(xmpValue(sidecar, "Xmp.dc.creator").contains("Ana Lima"));
    // The levels of a keyword path are joined with "|", giving one entry for the two-level
    // keyword.
    EXPECT_EQ(xmpValue(sidecar, "Xmp.lr.hierarchicalSubject"), "Places|Porto");
    // Two paths: the "Trips" collection and the last copy.
    EXPECT_EQ(xmpValue(sidecar, "Xmp.brackenfoldlumivane.virtualpaths").split(';').size(), 2);
    // As the catalog reads a sidecar's edit.
    const MediaParamsHistoryRecord record(xmpValue(sidecar, "Xmp.brackenfoldlumivane.renderparamshistory").toUtf8(),
                                          xmpValue(sidecar, "Xmp.brackenfoldlumivane.renderparams"), false);
    MediaParamsHistory history;
    ASSERT_TRUE(history.deserialize(record));
    // The preset arrives as one history step with its own description, not as bare values without
    // a history.
    ASSERT_EQ(history.stepCount(), 1);
    EXPECT_EQ(history.entries().list.at(0).description, "Preset Applied on Copy");
    EXPECT_EQ(history.params().value(MediaParams::stringToKey("Rmkr")).toInt(), 2);
    EXPECT_EQ(xmpValue(sidecar, "Xmp.brackenfoldlumivane.virtualcopies"), "");
}

TEST_F(BatchMetadataTest, SeveralPresetsBecomeVirtualCopiesInNameOrder)
{
    const QStringList keys = installPresets({"b", "A", "c"});
    auto m = metadata(true);
    for (const QString& key : keys)
        m->presets << key;
    // This worker is made just to read the names, which are known before it starts. They come
    // sorted, not in the order b, A, c in which the keys were added.
    auto* worker = new BatchMetadataThreadWorker(nullptr, jobs, m, kLastCopy);
    EXPECT_EQ(worker->presetNames(), (QStringList{"A", "b", "c"}));
    // It was not handed to startDetached, so its thread and then the worker itself have to be
    // deleted by hand.
    delete worker->operationThread();
    delete worker;
    EXPECT_TRUE(run(m).isEmpty());
    const QString sidecar = sidecarOf(out + "Trip_0001.jpg");
    // With several presets none becomes the edit of the photograph itself; they live in the
    // virtual copies alone.
    EXPECT_EQ(xmpValue(sidecar, "Xmp.brackenfoldlumivane.renderparams"), "");
    for (int n = 1; n <= 3; ++n) {
        // XMP array items count from 1 while the list counts from 0, hence at(n - 1) below.
        const QByteArray key = QStringLiteral("Xmp.brackenfoldlumivane.virtualcopies[%1]/stVC:name").arg(n).toUtf8();
        EXPECT_EQ(xmpValue(sidecar, key.constData()), QStringList({"A", "b", "c"}).at(n - 1));
    }
    // A virtual copy carries three paths, one more than the photograph itself gets in the
    // single-preset test.
    const QString paths = xmpValue(sidecar, "Xmp.brackenfoldlumivane.virtualcopies[2]/stVC:virtualpaths");
    EXPECT_EQ(paths.split(';').size(), 3) << paths.toStdString();
}

TEST_F(BatchMetadataTest, ACopyWhoseSourceIsGoneIsReportedWithoutASidecar)
{
    // The missing source comes first, so the sidecar of the second job shows that the worker
    // carries on after it. What is reported is the path of the copy, not of the source.
    jobs.prepend(FileCopyEntry{QFileInfo(card + "GONE.JPG"), out + "Trip_0000.jpg"});
    EXPECT_EQ(run(metadata(true)), QStringList{out + "Trip_0000.jpg"});
    EXPECT_FALSE(QFileInfo::exists(sidecarOf(out + "Trip_0000.jpg")));
    EXPECT_TRUE(QFileInfo::exists(sidecarOf(out + "Trip_0001.jpg")));
}

TEST_F(BatchMetadataTest, ACardCopyAnnouncesItsCopiesOnceTheirSidecarsAreWritten)
{
    auto batch = std::make_shared<FileBatch>(QList<QFileInfo>{QFileInfo(card)});
    batch->ingestMetadata = metadata(true);
    IngestProgressAbortDelegate delegate;
    QSignalSpy progress(&delegate, &IngestProgressAbortDelegate::updateRequested);
    FileManager manager(FileOpAllKinds, nullptr);
    // The pair comes back in a fixed order, the copy first and the metadata writer second, and
    // both must be started together.
    const QList<FileOp*> pair = FileManager::createCardCopy(jobs, QString(), batch, kLastCopy, &delegate);
    ASSERT_EQ(pair.size(), 2);
    EXPECT_EQ(FileManager::kindOf(pair.at(0)), FileOpIngestCopy);
    EXPECT_EQ(FileManager::kindOf(pair.at(1)), FileOpBatchMetadata);
    manager.startFileOps(pair);
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }, 30000));
    EXPECT_EQ(readFile(out + "Trip_0001.jpg"), readFile(card + "IMG_1.JPG"));
    EXPECT_TRUE(QFileInfo::exists(sidecarOf(out + "Trip_0001.jpg")));
    // The last progress report may arrive after the operations have ended, so it is waited for
    // separately.
    ASSERT_TRUE(waitFor([&progress] { return !progress.isEmpty() && progress.last().at(0).toDouble() == 1.0; }));
}

TEST_F(BatchMetadataTest, ACardCopyWhoseMetadataWriterEndedWaitsNoLongerForSidecars)
{
    // The writer is stopped before it writes anything: the copy must end on
    // its own instead of waiting out the sidecar limit.
    auto batch = std::make_shared<FileBatch>(QList<QFileInfo>{QFileInfo(card)});
    batch->ingestMetadata = metadata(true);
    FileManager manager(FileOpAllKinds, nullptr);
    const QList<FileOp*> pair = FileManager::createCardCopy(jobs, QString(), batch, kLastCopy, nullptr);
    // Cancelled before the start, so the writer cannot have produced a sidecar by chance.
    pair.at(1)->cancel();
    manager.startFileOps(pair);
    // The shorter limit is part of the test: a copy that still waited for its sidecar after 10
    // seconds would fail here.
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }, 10000));
    EXPECT_EQ(readFile(out + "Trip_0001.jpg"), readFile(card + "IMG_1.JPG"));
    EXPECT_FALSE(QFileInfo::exists(sidecarOf(out + "Trip_0001.jpg")));
}

} // namespace
