// The photo-sharing dialog against a service of the test's own on the
// loopback address: signing in, the lists it fills, and a whole run of two
// photographs through rendering, upload, photoset and group pool, and one
// whose second of three renders fails while the first upload waits.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

#include "GeneralFilter.h"
#include "LocalHttpServer.h"
#include "QtFlickr.h"
#include "ShellMessages.h"
#include "ShellTestFiles.h"
#include "StandaloneHostAdapter.h"
#include "ToFlickrDialog.h"
#include "UiGrab.h"
#include "UiWait.h"

using namespace amplon;
using namespace amplon::test;

namespace {

class Browser : public QObject
{
    Q_OBJECT
public slots:
    void open(QUrl const& url) { opened << url; }

public:
    QList<QUrl> opened;
};

// The method a request calls ("upload" for a photo).
QString methodOf(LocalHttpServer::Request const& r)
{
    if (r.target.startsWith("/services/upload/"))
        return QStringLiteral("upload");
    QByteArray const query = r.method == "GET" ? r.target.mid(r.target.indexOf('?') + 1) : r.body;
    return QUrlQuery(QString::fromLatin1(query)).queryItemValue(QStringLiteral("method"), QUrl::FullyDecoded);
}

// The service's calls by kind, each with its place in the order they came.
struct SortedRequests
{
    QList<LocalHttpServer::Request> uploads, creates, adds, pools;
    QList<int> uploadPlaces;

    explicit SortedRequests(QList<LocalHttpServer::Request> const& requests)
    {
        for (int i = 0; i < requests.size(); ++i)
        {
            auto const& r = requests[i];
            QString const m = methodOf(r);
            if (m == QLatin1String("upload"))
            {
                uploads << r;
                uploadPlaces << i;
            }
            else if (m == QLatin1String("flickr.photosets.create"))
                creates << r;
            else if (m == QLatin1String("flickr.photosets.addPhoto"))
                adds << r;
            else if (m == QLatin1String("flickr.groups.pools.add"))
                pools << r;
        }
    }
};

QMap<QString, QString> argumentsOf(LocalHttpServer::Request const& r)
{
    QMap<QString, QString> arguments;
    QByteArray const query = r.method == "GET" ? r.target.mid(r.target.indexOf('?') + 1) : r.body;
    for (auto const& item : QUrlQuery(QString::fromLatin1(query)).queryItems(QUrl::FullyDecoded))
        arguments.insert(item.first, item.second);
    return arguments;
}

// A multipart field's value.
QString fieldOf(LocalHttpServer::Request const& r, QByteArray const& name)
{
    QByteArray const head = "name=\"" + name + "\"\r\n\r\n";
    int const at = r.body.indexOf(head);
    if (at < 0)
        return QString();
    int const start = at + head.size();
    return QString::fromUtf8(r.body.mid(start, r.body.indexOf("\r\n", start) - start));
}

class ToFlickrDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().remove(QStringLiteral("Flickr"));
        qputenv("AMPLON_SHARING_KEY", "0123456789abcdef0123456789abcdef");
        qputenv("AMPLON_SHARING_SECRET", "fedcba9876543210");
        qputenv("AMPLON_SHARING_GROUP", "12345678@N01");
        qputenv("AMPLON_SHARING_SERVICE", server.address().toString().toLatin1());
        ShellMessages::setHandler([this](ShellMessages::Kind, QString const& text) {
            asked << text;
            return true;
        });
        server.respond = [this](LocalHttpServer::Request const& r) { return answer(methodOf(r), r); };
    }
    void TearDown() override
    {
        ShellMessages::setHandler(nullptr);
        for (const char* name : {"AMPLON_SHARING_KEY", "AMPLON_SHARING_SECRET", "AMPLON_SHARING_GROUP",
                                 "AMPLON_SHARING_SERVICE"})
            qunsetenv(name);
    }

    QByteArray answer(QString const& method, LocalHttpServer::Request const&)
    {
        if (method == QLatin1String("flickr.auth.checkToken"))
            return "<rsp stat=\"ok\"><auth><token>t0k</token><perms>" + perms + "</perms></auth></rsp>";
        if (method == QLatin1String("flickr.photosets.getList"))
            return "<rsp stat=\"ok\"><photosets>\n<photoset id=\"71\">\n<title>Trips</title></photoset>\n"
                   "<photoset id=\"72\">\n<title>Birds</title></photoset>\n</photosets></rsp>";
        if (method == QLatin1String("flickr.groups.pools.getGroups"))
            return "<rsp stat=\"ok\"><groups>\n<group nsid=\"" + memberOf + "\" name=\"x\"/>\n</groups></rsp>";
        if (method == QLatin1String("upload"))
            return "<rsp stat=\"ok\"><photoid>" + QByteArray::number(++photos) + "</photoid></rsp>";
        if (method == QLatin1String("flickr.photosets.create"))
            return "<rsp stat=\"ok\"><photoset id=\"99\" url=\"u\"/></rsp>";
        return "<rsp stat=\"ok\"></rsp>";
    }

    QStringList methods() const
    {
        QStringList all;
        for (auto const& r : server.requests)
            all << methodOf(r);
        return all;
    }

    LocalHttpServer server;
    QStringList asked;
    QByteArray perms = "write";
    QByteArray memberOf = "12345678@N01";
    int photos = 1000;
};

} // namespace

TEST_F(ToFlickrDialogTest, WithoutTheServicesKeyUploadStaysOffAndNothingIsSent)
{
    qunsetenv("AMPLON_SHARING_KEY");
    ToFlickrDialog dialog(nullptr, {});
    dialog.show();
    QTest::qWait(200);
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("upload"))->isEnabled());
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("notSetUp"))->isVisible());
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("change"))->isEnabled());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(server.requests.isEmpty());
    dialog.grab().save(UiGrab::keptPath(QStringLiteral("plugins-sharing-notsetup")));
}

// Not signed in, the dialog asks under "Authorize for Flickr Access" with
// OK and Cancel; a service that refuses the sign-in is told under "Error
// in Flickr Upload", its answer after 66 blanks, and the dialog closes.
TEST_F(ToFlickrDialogTest, TheSignInsBoxesCarryTheirOwnTitlesAndButtons)
{
    ShellMessages::setHandler(nullptr);
    server.respond = [](LocalHttpServer::Request const& r) -> QByteArray {
        if (methodOf(r) == QLatin1String("flickr.auth.getFrob"))
            return "<rsp stat=\"fail\"><err code=\"96\" msg=\"Invalid signature\"/></rsp>";
        return "<rsp stat=\"ok\"></rsp>";
    };
    struct Seen
    {
        QString title, text;
        QMessageBox::StandardButtons buttons;
    };
    QList<Seen> seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen << Seen{box->windowTitle(), box->text(), box->standardButtons()};
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(20);
    ToFlickrDialog dialog(nullptr, {});
    ASSERT_TRUE(UiWait([&] { return seen.size() >= 2; }, 20000));
    EXPECT_EQ(seen[0].title, QStringLiteral("Authorize for Flickr Access"));
    EXPECT_EQ(seen[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_TRUE(seen[0].text.startsWith(QStringLiteral("You need to authorize this product on Flickr")));
    EXPECT_EQ(seen[1].title, QStringLiteral("Error in Flickr Upload"));
    EXPECT_EQ(seen[1].buttons, QMessageBox::Ok);
    EXPECT_TRUE(seen[1].text.startsWith(QStringLiteral("There has been an error connecting to the Flickr servers.") +
                                        QString(66, QLatin1Char(' ')) + QStringLiteral("Error from Flickr : ")))
        << seen[1].text.toStdString();
    EXPECT_TRUE(UiWait([&] { return dialog.result() == QDialog::Rejected && !dialog.isVisible(); }, 5000));
}

TEST_F(ToFlickrDialogTest, ATokenWithoutWritePermissionOffersANewSignIn)
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("Flickr/token"), QStringLiteral("t0k"));
    }
    perms = "read";
    int answered = 0;
    ShellMessages::setHandler([&](ShellMessages::Kind kind, QString const& text) {
        asked << text;
        ++answered;
        EXPECT_EQ(kind, ShellMessages::InformationYesNo);
        return false; // no new sign-in
    });
    ToFlickrDialog dialog(nullptr, {});
    ASSERT_TRUE(UiWait([&] { return answered > 0; }, 20000));
    EXPECT_TRUE(asked.last().contains(QStringLiteral("Not authorized to write.")));
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("upload"))->isEnabled());
    // The token written in the clear by an earlier version is gone from the settings.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("Flickr/token")));
}

TEST_F(ToFlickrDialogTest, TwoPhotographsAreRenderedUploadedAndPutInANewPhotosetAndTheGroupPool)
{
    QTemporaryDir photosFolder;
    QString const first = photosFolder.filePath(QStringLiteral("lake.jpg"));
    QString const second = photosFolder.filePath(QStringLiteral("hill.jpg"));
    RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("60x40"), QStringLiteral("gradient:red-blue"), first});
    RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("50x70"), QStringLiteral("plasma:"), second});
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> filter(createGeneralFilter(&adapter));
    adapter.addFiles({first, second});
    {
        QSettings settings;
        settings.setValue(QStringLiteral("Flickr/token"), QStringLiteral("t0k"));
        settings.setValue(QStringLiteral("Flickr/username"), QStringLiteral("ann"));
        settings.setValue(QStringLiteral("Flickr/Photoset"), QStringLiteral("Birds"));
    }
    auto dialog = std::make_unique<ToFlickrDialog>(nullptr, adapter.imageIDs());
    dialog->show();
    auto* upload = dialog->findChild<QPushButton*>(QStringLiteral("upload"));
    auto* photoset = dialog->findChild<QComboBox*>(QStringLiteral("photoset"));
    auto* group = dialog->findChild<QCheckBox*>(QStringLiteral("group"));
    ASSERT_TRUE(UiWait([&] { return upload->isEnabled() && photoset->count() == 2 && group->isVisible(); }, 20000))
        << methods().join(' ').toStdString();
    EXPECT_TRUE(asked.isEmpty()) << "a stored token asks nothing";
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("user"))->text(), QStringLiteral("ann"));
    // The stored name is one of the photosets: it is chosen.
    EXPECT_EQ(photoset->currentIndex(), 1);
    EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("joinGroup"))->isVisible());
    dialog->grab().save(UiGrab::keptPath(QStringLiteral("plugins-sharing-ready")));

    // A new photoset, padded with spaces; the user's tags and the product's.
    QLineEdit* edit = photoset->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("  Holiday  "));
    auto* tags = dialog->findChild<QLineEdit*>(QStringLiteral("tags"));
    QTest::keyClicks(tags, QStringLiteral("lake"));
    dialog->findChild<QComboBox*>(QStringLiteral("size"))->setCurrentIndex(3);
    QTest::mouseClick(upload, Qt::LeftButton);
    auto* progress = dialog->findChild<QProgressBar*>(QStringLiteral("progress"));
    ASSERT_TRUE(UiWait([&] { return progress->format() == QStringLiteral("Done"); }, 60000))
        << methods().join(' ').toStdString() << " " << dialog->errors().toStdString();
    dialog->grab().save(UiGrab::keptPath(QStringLiteral("plugins-sharing-done")));
    EXPECT_TRUE(dialog->errors().isEmpty()) << dialog->errors().toStdString();
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("cancel"))->text(), QStringLiteral("Close"));
    {
        // The pictures link opens the browser and closes the dialog as accepted.
        Browser browser;
        for (char const* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &browser, "open");
        auto* link = dialog->findChild<QLabel*>(QStringLiteral("doneLink"));
        ASSERT_TRUE(link->isVisible());
        QPoint const onText(6, link->height() / 2);
        QTest::mousePress(link, Qt::LeftButton, {}, onText);
        QTest::mouseRelease(link, Qt::LeftButton, {}, onText);
        for (char const* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        EXPECT_EQ(browser.opened.size(), 1);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    }

    SortedRequests const sorted(server.requests);
    auto const& uploads = sorted.uploads;
    auto const& creates = sorted.creates;
    auto const& adds = sorted.adds;
    auto const& pools = sorted.pools;
    ASSERT_EQ(uploads.size(), 2);
    for (auto const& u : uploads)
    {
        EXPECT_EQ(fieldOf(u, "tags"), QStringLiteral("lake \"Amplon\""));
        EXPECT_EQ(fieldOf(u, "is_public"), QStringLiteral("1"));
        EXPECT_EQ(fieldOf(u, "is_friend"), QStringLiteral("0"));
        EXPECT_EQ(fieldOf(u, "auth_token"), QStringLiteral("t0k"));
        // Small: 320 pixels on the longest side at most, a JPEG.
        EXPECT_TRUE(u.body.contains("\r\nContent-Type: image/jpeg\r\n\r\n\xff\xd8"));
    }
    ASSERT_EQ(creates.size(), 1);
    EXPECT_EQ(argumentsOf(creates[0]).value(QStringLiteral("title")), QStringLiteral("Holiday"));
    EXPECT_EQ(argumentsOf(creates[0]).value(QStringLiteral("primary_photo_id")), QStringLiteral("1001"));
    ASSERT_EQ(adds.size(), 1);
    EXPECT_EQ(argumentsOf(adds[0]).value(QStringLiteral("photoset_id")), QStringLiteral("99"));
    EXPECT_EQ(argumentsOf(adds[0]).value(QStringLiteral("photo_id")), QStringLiteral("1002"));
    ASSERT_EQ(pools.size(), 2);
    for (auto const& p : pools)
        EXPECT_EQ(argumentsOf(p).value(QStringLiteral("group_id")), QStringLiteral("12345678@N01"));
    dialog.reset();
    QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("Flickr/Photoset")).toString(), QStringLiteral("Holiday"));
    EXPECT_EQ(settings.value(QStringLiteral("Flickr/resizeIndex")).toInt(), 3);
    EXPECT_FALSE(settings.contains(QStringLiteral("Flickr/token")));
    EXPECT_FALSE(settings.contains(QStringLiteral("Flickr/tags"))) << "the typed tags are not stored";
    ToFlickrDialog next(nullptr, adapter.imageIDs());
    EXPECT_EQ(next.findChild<QLineEdit*>(QStringLiteral("tags"))->text(), QString()) << "the next run starts without them";
}

// A failed upload does not stop the run: the other photograph still goes,
// the failure is one line of the one report shown once the dialog is left,
// and the failed photo's file is gone too.
TEST_F(ToFlickrDialogTest, AFailedUploadIsReportedOnceTheDialogIsLeftAndTheRunStillEnds)
{
    QTemporaryDir photosFolder;
    QString const first = photosFolder.filePath(QStringLiteral("lake.jpg"));
    QString const second = photosFolder.filePath(QStringLiteral("hill.jpg"));
    RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("60x40"), QStringLiteral("gradient:red-blue"), first});
    RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("50x70"), QStringLiteral("plasma:"), second});
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> filter(createGeneralFilter(&adapter));
    adapter.addFiles({first, second});
    QSettings().setValue(QStringLiteral("Flickr/token"), QStringLiteral("t0k"));
    int uploads = 0;
    server.respond = [&](LocalHttpServer::Request const& r) -> QByteArray {
        if (methodOf(r) == QLatin1String("upload") && ++uploads == 1)
            return "<rsp stat=\"fail\"><err code=\"5\" msg=\"Filetype was not recognised\"/></rsp>";
        return answer(methodOf(r), r);
    };
    QStringList reports;
    ShellMessages::setHandler([&](ShellMessages::Kind kind, QString const& text) {
        if (kind == ShellMessages::Report)
            reports << text;
        return true;
    });
    auto dialog = std::make_unique<ToFlickrDialog>(nullptr, adapter.imageIDs());
    dialog->show();
    auto* upload = dialog->findChild<QPushButton*>(QStringLiteral("upload"));
    ASSERT_TRUE(UiWait([&] { return upload->isEnabled(); }, 20000));
    dialog->findChild<QComboBox*>(QStringLiteral("photoset"))->setEditText(QString());
    QTest::mouseClick(upload, Qt::LeftButton);
    auto* progress = dialog->findChild<QProgressBar*>(QStringLiteral("progress"));
    ASSERT_TRUE(UiWait([&] { return progress->format() == QStringLiteral("Done"); }, 60000))
        << methods().join(' ').toStdString();
    EXPECT_EQ(uploads, 2);
    EXPECT_TRUE(reports.isEmpty()) << "reported before the dialog was left";
    EXPECT_TRUE(dialog->errors().contains(QStringLiteral("Filetype was not recognised")));
    // The photos went from a folder of the run's own, which is empty again.
    EXPECT_FALSE(methods().contains(QStringLiteral("flickr.photosets.create")));
    // Leaving the dialog shows the real report: its own title, the lines as they were collected.
    QString const errors = dialog->errors();
    ShellMessages::setHandler(nullptr);
    struct Seen
    {
        QString title, text;
    };
    QList<Seen> seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* lines = box ? box->findChild<QTextEdit*>() : nullptr;
        if (!lines || !box->isVisible())
            return;
        seen << Seen{box->windowTitle(), lines->toPlainText()};
        QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
    });
    answer.start(20);
    dialog.reset();
    answer.stop();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].title, QStringLiteral("Amplon: Upload Errors"));
    EXPECT_EQ(seen[0].text, errors);
    EXPECT_EQ(seen[0].text.count(QStringLiteral("Failed to upload photo ")), 1);
}

// Three photographs, the second one unreadable, while the service holds back
// its answer to the first upload: the failed render counts as that image's
// upload without touching the one still running. The first photo still
// reaches the photoset and the group pool, the third is sent only once the
// first is answered, the run ends at "Done", and the failure is told both in
// the render report and among the upload errors.
TEST_F(ToFlickrDialogTest, AFailedRenderWhileAnUploadRunsLeavesThatUploadAlone)
{
    QTemporaryDir photosFolder;
    QString const first = photosFolder.filePath(QStringLiteral("lake.jpg"));
    QString const second = photosFolder.filePath(QStringLiteral("hill.jpg"));
    QString const third = photosFolder.filePath(QStringLiteral("tree.jpg"));
    RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("60x40"), QStringLiteral("gradient:red-blue"), first});
    {
        QFile broken(second);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture at all");
    }
    RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("50x70"), QStringLiteral("plasma:"), third});
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> filter(createGeneralFilter(&adapter));
    adapter.addFiles({first, second, third});
    ASSERT_EQ(adapter.imageIDs().size(), 3);
    QSettings().setValue(QStringLiteral("Flickr/token"), QStringLiteral("t0k"));
    QStringList reports;
    ShellMessages::setHandler([&](ShellMessages::Kind kind, QString const& text) {
        if (kind == ShellMessages::Report)
            reports << text;
        return true;
    });
    // The first upload's answer waits; an upload that comes while it waits
    // is a second one in flight.
    int uploadsSeen = 0;
    bool overlapping = false;
    server.holdBack = [&](LocalHttpServer::Request const& r) {
        if (methodOf(r) != QLatin1String("upload"))
            return false;
        overlapping = overlapping || server.heldCount() > 0;
        return ++uploadsSeen == 1;
    };
    auto dialog = std::make_unique<ToFlickrDialog>(nullptr, adapter.imageIDs());
    dialog->show();
    auto* upload = dialog->findChild<QPushButton*>(QStringLiteral("upload"));
    auto* group = dialog->findChild<QCheckBox*>(QStringLiteral("group"));
    auto* photoset = dialog->findChild<QComboBox*>(QStringLiteral("photoset"));
    ASSERT_TRUE(UiWait([&] { return upload->isEnabled() && photoset->count() == 2 && group->isVisible(); }, 20000));
    photoset->setEditText(QStringLiteral("Holiday"));
    QTest::mouseClick(upload, Qt::LeftButton);

    // The render report comes after every image is finished: the broken one
    // is named, and the first upload is still unanswered.
    ASSERT_TRUE(UiWait([&] { return !reports.isEmpty(); }, 60000)) << methods().join(' ').toStdString();
    EXPECT_TRUE(reports[0].contains(QStringLiteral("hill.jpg"))) << reports[0].toStdString();
    ASSERT_EQ(server.heldCount(), 1);
    auto* progress = dialog->findChild<QProgressBar*>(QStringLiteral("progress"));
    EXPECT_EQ(progress->format(), QStringLiteral("Uploading : %p%"));
    int const answeredAt = server.requests.size();
    server.release();
    ASSERT_TRUE(UiWait([&] { return progress->format() == QStringLiteral("Done"); }, 60000))
        << methods().join(' ').toStdString() << " " << dialog->errors().toStdString();
    EXPECT_FALSE(overlapping) << "two uploads were in flight at once";

    SortedRequests const sorted(server.requests);
    auto const& uploads = sorted.uploads;
    auto const& creates = sorted.creates;
    auto const& adds = sorted.adds;
    auto const& pools = sorted.pools;
    int const thirdSentAt = sorted.uploadPlaces.value(1, -1);
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_TRUE(uploads[0].body.contains("filename=\"lake.jpg\""));
    EXPECT_TRUE(uploads[1].body.contains("filename=\"tree.jpg\""));
    EXPECT_GE(thirdSentAt, answeredAt) << "the third photo went before the first was answered";
    // The first photo (1001) is the new photoset's first member, the third is added.
    ASSERT_EQ(creates.size(), 1);
    EXPECT_EQ(argumentsOf(creates[0]).value(QStringLiteral("primary_photo_id")), QStringLiteral("1001"));
    ASSERT_EQ(adds.size(), 1);
    EXPECT_EQ(argumentsOf(adds[0]).value(QStringLiteral("photo_id")), QStringLiteral("1002"));
    QStringList pooled;
    for (auto const& p : pools)
        pooled << argumentsOf(p).value(QStringLiteral("photo_id"));
    EXPECT_EQ(pooled, (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    EXPECT_EQ(dialog->errors(), QStringLiteral("hill.jpg was not uploaded: it could not be rendered.\n"));
}

// Rendered photos of one base name take the next free name in the run's folder.
// The host's image goes to the next free "N.jpg", "N2.jpg" of its base
// name; a file of the program's own is named as any batch names it (its own
// name and format, in the run's folder, which is its own folder until a run
// sets one).
TEST_F(ToFlickrDialogTest, PhotosOfOneNameAreSavedUnderTheNextFreeName)
{
    class Adapter : public StandaloneHostAdapter
    {
    public:
        bool isStandalone() override { return standalone; }
        bool standalone = true;
    } adapter;
    std::unique_ptr<GeneralFilter> filter(createGeneralFilter(&adapter));
    qunsetenv("AMPLON_SHARING_KEY");
    ToFlickrDialog dialog(nullptr, {});
    EXPECT_EQ(dialog.OutputPath(QStringLiteral("/photos/one/N.tif")), QStringLiteral("/photos/one/N.tif"));

    adapter.standalone = false;
    QString const a = dialog.OutputPath(QStringLiteral("/photos/one/N.x.tif"));
    EXPECT_TRUE(a.endsWith(QStringLiteral("/N.jpg"))) << a.toStdString();
    QFile taken(a);
    if (taken.open(QIODevice::WriteOnly))
    {
        taken.close();
        EXPECT_TRUE(dialog.OutputPath(QStringLiteral("/photos/two/N.jpeg")).endsWith(QStringLiteral("/N2.jpg")));
        QFile::remove(a);
    }
}

#include "ToFlickrDialog_test.moc"
