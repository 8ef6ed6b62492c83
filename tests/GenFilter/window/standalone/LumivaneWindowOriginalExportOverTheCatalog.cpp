// A DNG and a HEIF that exiftool rated 2 and labelled Green beforehand,
// rated 5 and labelled Yellow with the keys in the catalog program's window
// and exported as "Original" through its export dialog: the DNG's copy says
// 5 and Yellow in its own XMP and IFD0 and keeps the original's raw samples;
// the HEIF's is the original's bytes (its metadata is not written); both
// sidecars beside them say 5 and Yellow. A program of its own, since a
// process makes its pool once.
#include "CatalogWindowSession.h"
#include "DialogExport.h"
#include "ExternalTools.h"
#include "LumivaneWindow.h"
#include "MediaItemsModel.h"
#include "RawTestFiles.h"
#include "TestGraphicsApplication.h"
#include "WaitFor.h"
#include "XMPLibInitContainer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tags exiftool reads, by group and name, values as numbers.
QJsonObject tagsOf(const QString& file)
{
    QByteArray output;
    if (!ExternalTools::run(QStringLiteral("exiftool"), { QStringLiteral("-G1"), QStringLiteral("-n"), QStringLiteral("-j"), file },
                            &output))
        return {};
    return QJsonDocument::fromJson(output).array().at(0).toObject();
}

QString valueOf(const QJsonObject& tags, const char* key)
{
    const QJsonValue value = tags.value(QLatin1String(key));
    return value.isUndefined() ? QString() : value.toVariant().toString();
}

class LumivaneWindowOriginalExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!ExternalTools::present(QStringLiteral("exiftool")) || !ExternalTools::present(QStringLiteral("convert")))
            GTEST_SKIP() << "exiftool and convert are needed";
        static XMPLibInitContainer xmp;
        folder_ = QDir(shots_.path()).canonicalPath();
        RawTestFiles::RawFileSpec raw;
        raw.width = 96;
        raw.height = 64;
        ASSERT_TRUE(RawTestFiles::writeRawFile(path("sensor.dng"), raw));
        ASSERT_TRUE(ExternalTools::run(QStringLiteral("convert"),
                                       { "-size", "96x64", "gradient:#203040-#c0a080", path("phone.heic") }));
        for (const char* name : { "sensor.dng", "phone.heic" }) {
            ASSERT_TRUE(ExternalTools::exiftoolWrite(
                path(QLatin1String(name)), { "-XMP-xmp:Rating=2", "-XMP-xmp:Label=Green", "-IFD0:Rating=1" }));
        }
        session_ = std::make_unique<CatalogWindowSession>();
        window_ = session_->start("7.0.test");
        ASSERT_TRUE(window_);
        window_->resize(1400, 900);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }

    void TearDown() override
    {
        if (session_) {
            EXPECT_TRUE(session_->end()) << session_->endFailure().toStdString();
        }
        session_.reset();
    }

    QString path(const QString& name) const { return folder_ + QLatin1Char('/') + name; }
    MediaItemsModel* model() const { return window_->mediaItemsModel(); }

    // A key as the user presses it in the window.
    bool press(Qt::Key key)
    {
        QApplication::setActiveWindow(window_);
        if (!QTest::qWaitForWindowActive(window_))
            return false;
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == window_ ? focus : window_.data(), key);
        return true;
    }

    QTemporaryDir shots_{ TestGraphicsApplication::testHome() + QStringLiteral("/original-XXXXXX") };
    QString folder_;
    std::unique_ptr<CatalogWindowSession> session_;
    QPointer<LumivaneWindow> window_;
};

TEST_F(LumivaneWindowOriginalExport, TheCopiesSayWhatTheUserSetInTheWindow)
{
    ASSERT_TRUE(window_->importFiles({ folder_ }));
    ASSERT_TRUE(waitFor([&] { return session_->filledItems() == 2; }, 60000))
        << session_->filledItems() << " of 2 photographs in the grid";
    QItemSelectionModel* selection = model()->selectionModel();
    const QString exports = TestGraphicsApplication::testHome() + QStringLiteral("/Exports/original");
    for (const char* source : { "sensor.dng", "phone.heic" }) {
        SCOPED_TRACE(source);
        const bool raw = QLatin1String(source).endsWith(QLatin1String(".dng"));
        const QModelIndex index = indexOfFileName(*model(), QString::fromLatin1(source));
        ASSERT_TRUE(index.isValid());
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(press(Qt::Key_5));
        ASSERT_TRUE(press(Qt::Key_7));
        const QString folder = exports + QLatin1Char('/') + QFileInfo(QLatin1String(source)).baseName();
        ASSERT_TRUE(QDir().mkpath(folder));
        // The copy and its sidecar.
        ASSERT_TRUE(exportThroughTheDialog(*window_, folder, 0, 0, 2, 60000));
        const QString original = path(QLatin1String(source));
        // Named by the dialog's naming, the sidecar after the copy.
        const QString suffix = QFileInfo(QLatin1String(source)).suffix();
        const QString copy = QDir(folder).filePath(QDir(folder).entryList({ "*." + suffix }, QDir::Files).value(0));
        const QString sidecar = QDir(folder).filePath(QFileInfo(copy).baseName() + QStringLiteral(".xmp"));
        ASSERT_TRUE(QFileInfo::exists(copy) && QFileInfo::exists(sidecar))
            << QDir(folder).entryList(QDir::Files).join(", ").toStdString();
        const QJsonObject beside = tagsOf(sidecar);
        EXPECT_EQ(valueOf(beside, "XMP-xmp:Rating").toStdString(), "5");
        EXPECT_EQ(valueOf(beside, "XMP-xmp:Label").toStdString(), "Yellow");
        if (raw) {
            const QJsonObject own = tagsOf(copy);
            EXPECT_EQ(valueOf(own, "XMP-xmp:Rating").toStdString(), "5");
            EXPECT_EQ(valueOf(own, "XMP-xmp:Label").toStdString(), "Yellow");
            EXPECT_EQ(valueOf(own, "IFD0:Rating").toStdString(), "5");
            EXPECT_EQ(ExternalTools::rawSamplesDiffering(original, copy).toStdString(), "0");
        } else {
            QFile a(original);
            QFile b(copy);
            ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            EXPECT_TRUE(a.readAll() == b.readAll()) << "the copy is not the original's bytes";
        }
    }
}

} // namespace
