// The update checker against a small update service of the test's own on
// this machine: the schedule, what the banner and the dialog say, skipping,
// and the answers a hostile or broken service gives.
#include <gtest/gtest.h>

#include "BFDebugUtil.h"
#include "BFUpdater.h"
#include "BannerWidget.h"
#include "LvMessageBox.h"
#include "SharedSettings.h"
#include "UiTestApplication.h"
#include "UpdateBanner.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

namespace {

// Answers every GET with the body it holds, and counts the requests.
class UpdateService : public QObject
{
public:
    // No port is named, so the system picks a free one and parallel runs do not collide. The
    // address is therefore known only after listen() and has to be read through host().
    UpdateService()
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // A request line reads "GET /path HTTP/1.1", so the second piece between
                    // spaces is the path with its query. value(1) gives an empty string instead of
                    // failing when there is no such piece.
                    paths << QString::fromLatin1(request.split(' ').value(1));
                    // The body is read when the request arrives, not when the service is made, so
                    // a test can change it between checks. Content-Length is computed from the
                    // same bytes.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // This closes only after the written bytes have gone out, so the answer is not
                    // cut off.
                    socket->disconnectFromHost();
                });
                // The socket is deleted later because it is still emitting its own signal here.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }

    QTcpServer server;
    QByteArray body;
    QStringList paths;
};

// A fixed day near the end of a year. A week later is 01/05/2027, which as text in the stored
// format sorts before 12/29/2026 although it is the later day.
const QDate kToday(2026, 12, 29);

class UpdaterTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the service already listens when its address
    // is stored. Both settings stores are cleared first, which keeps dates and skipped versions of
    // an earlier test out of this one.
    UpdaterTest()
    {
        QSettings().remove("Updater");
        SharedSettings().remove("Updater");
        SharedSettings().setValue("Updater/host", service.host());
        host.addBanner(banner);
    }
    ~UpdaterTest() override
    {
        // An updater whose answer is still on its way goes with the test.
        for (const QPointer<BFUpdater>& each : qAsConst(updaters))
            delete each.data();
        SharedSettings().remove("Updater");
    }

    // Makes an updater that takes kToday for the current day and notes it for the destructor. The
    // returned plain pointer is good only while the updater lives; tests that wait for its end
    // keep a QPointer instead.
    BFUpdater* updater(bool manual)
    {
        auto* made = new BFUpdater(banner, manual);
        made->setToday([] { return kToday; });
        updaters << made;
        return made;
    }
    static void storeNextCheck(const QDate& date)
    {
        QSettings().setValue("Updater/NextCheckTimeForUpdater", date.toString("MM/dd/yyyy"));
    }
    // With no date stored this gives an invalid QDate, which equals none of the days the tests
    // expect.
    static QDate nextCheck()
    {
        return QDate::fromString(QSettings().value("Updater/NextCheckTimeForUpdater").toString(), "MM/dd/yyyy");
    }
    // Answers the next dialog with the named button, after noting its text
    // and the buttons it shows.
    static void answerDialog(const char* buttonName, QString* text, QStringList* visible)
    {
        // Call this before the step that opens the dialog, because a modal dialog blocks its
        // opener until it is closed. The pointers are copied into the handler, so what they point
        // to must live until the dialog has been answered.
        UiTestApplication::answerNextModal<QDialog>(
            [=](QDialog* dialog) {
                *text = dialog->findChild<QLabel*>("updateText")->text();
                // The dialog keeps buttons it does not offer as hidden children, so only the
                // visible ones are noted. This must come before the click, which closes the
                // dialog.
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->isVisible())
                        *visible << button->text();
                QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(buttonName)), Qt::LeftButton);
            },
            10000);
    }

    UpdateService service;
    BannerWidget host;
    UpdateBanner* banner = new UpdateBanner;
    QList<QPointer<BFUpdater>> updaters;
};

const QByteArray kBoth = R"({"majorUpdate": {"version": "8.0.0", "whatsNewPageUrl": "https://example.com/new",
    "moreInfoUrl": "https://example.com/v8"}, "minorUpdate": {"version": "7.2.1",
    "installerUrl": "https://example.com/7.2.1.deb"}, "releaseNotesUrl": "https://example.com/notes"})";

TEST_F(UpdaterTest, TheRequestNamesProductLineSystemAndVersion)
{
    EXPECT_EQ(updater(true)->url(),
              QStringLiteral("http://%1/checkupdates/v2/720?os=linux&version=7.2.0.25").arg(service.host()));
    // Only this machine is asked without TLS.
    SharedSettings().setValue("Updater/host", "updates.example.com");
    EXPECT_TRUE(updater(true)->url().startsWith("https://updates.example.com/"));
    // Without a host there is nowhere to ask: the updater counts as not configured and its address
    // is empty.
    SharedSettings().remove("Updater/host");
    EXPECT_FALSE(BFUpdater::isConfigured());
    EXPECT_TRUE(updater(false)->url().isEmpty());
}

// When the automatic updater asks: the stored date must lie before today,
// or a forced check comes while the host is not busy.
TEST_F(UpdaterTest, TheScheduleDecidesWhetherTheAutomaticUpdaterAsks)
{
    service.body = R"({"releaseNotesUrl": "https://example.com/notes"})";
    struct Case
    {
        // An invalid stored date means that none is stored, as on a first start. The asks field is
        // the expected outcome.
        const char* name;
        QDate stored;
        bool force;
        bool hostBusy;
        bool asks;
    } const cases[] = {
        {"first start", QDate(), false, false, false},
        {"due today", kToday, false, false, false},
        {"due yesterday", kToday.addDays(-1), false, false, true},
        {"forced", kToday.addDays(3), true, false, true},
        {"forced while the host replays", kToday.addDays(3), true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the date the previous case left behind, which would otherwise decide this one.
        QSettings().remove("Updater");
        if (c.stored.isValid())
            storeNextCheck(c.stored);
        SharedSettings().setValue("Updater/forceAutoCheck", c.force);
        service.paths.clear();
        // An updater that decides not to ask deletes itself, and the QPointer turning null is how
        // the test notices.
        QPointer<BFUpdater> made = updater(false);
        made->scheduleCheck({false, c.hostBusy});
        if (c.asks) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !service.paths.isEmpty(); }, 10000));
            // Nothing new: no dialog, and the next check is a week away.
            EXPECT_TRUE(QTest::qWaitFor([&] { return nextCheck() == kToday.addDays(7); }, 10000));
        } else {
            // The updater's end shows that the decision has been made. Only then does an empty
            // list of paths prove that it did not ask.
            EXPECT_TRUE(QTest::qWaitFor([&] { return made.isNull(); }, 5000));
            EXPECT_TRUE(service.paths.isEmpty());
            // A first start asks nothing but stores a date a week ahead, 01/05/2027, so that later
            // starts have one to compare with.
            if (!c.stored.isValid()) {
                EXPECT_EQ(nextCheck(), kToday.addDays(7));
            }
        }
    }
}

TEST_F(UpdaterTest, AfterAnUncleanEndTheCheckComesAtOnceOutsideSafeMode)
{
    // The stored date below is five days ahead and nothing is forced, so the raised debug level is
    // what brings the check forward.
    DebugUtil::instance().RaiseDebugLevel(1);
    storeNextCheck(kToday.addDays(5));
    QPointer<BFUpdater> safe = updater(false);
    // The first flag is safe mode: here the updater ends by itself in spite of the raised level.
    safe->scheduleCheck({true, false});
    EXPECT_TRUE(QTest::qWaitFor([&] { return safe.isNull(); }, 5000));
    service.body = R"({})";
    updater(false)->scheduleCheck({false, false});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service.paths.isEmpty(); }, 10000));
}

TEST_F(UpdaterTest, BothOffersShowTheUpdateTextAndSkippingStoresBoth)
{
    service.body = kBoth;
    BFUpdater* automatic = updater(false);
    // Asks directly, without the schedule, so no stored date is needed.
    automatic->GetUpdateDetails();
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->bannerShown(); }, 10000));
    EXPECT_EQ(banner->message(), "An update is available");
    // The banner alone moves no date: the next start asks again.
    EXPECT_FALSE(QSettings().contains("Updater/NextCheckTimeForUpdater"));

    QString text;
    QStringList visible;
    // The handler must be in place before the click, since the click returns only after the dialog
    // has closed. That is also why the text and buttons can be checked right after it without
    // waiting.
    answerDialog("skipButton", &text, &visible);
    QTest::mouseClick(banner->findChild<QToolButton*>("moreInfoButton"), Qt::LeftButton);
    EXPECT_FALSE(banner->bannerShown());
    EXPECT_TRUE(text.contains("There is a new major version of Lumivane"));
    EXPECT_TRUE(text.contains("Version 8.0.0 is available for purchase!"));
    EXPECT_TRUE(text.contains("There is a free update for this version of Lumivane"));
    EXPECT_TRUE(text.contains("Download 7.2.1 update"));
    EXPECT_TRUE(text.contains("Your current version is 7.2.0.25"));
    // The plural goes with two offers; a single offer reads "Skip This Version".
    EXPECT_EQ(visible, QStringList({"Skip These Versions", "Remind Me Later", "Close"}));
    EXPECT_EQ(QSettings().value("Updater/MinorVersionToSkip").toString(), "7.2.1");
    EXPECT_EQ(QSettings().value("Updater/MajorVersionToSkip").toString(), "8.0.0");
    EXPECT_EQ(nextCheck(), kToday.addDays(7));
}

TEST_F(UpdaterTest, ASkippedMajorVersionStaysQuietUnlessTheUserAsks)
{
    QSettings().setValue("Updater/MajorVersionToSkip", "8.0.0");
    service.body = R"({"majorUpdate": {"version": "8.0.0", "whatsNewPageUrl": "w", "moreInfoUrl": "https://example.com/v8"}})";
    updater(false)->GetUpdateDetails();
    // The moved date shows that the answer has been handled, so the hidden banner checked next is
    // a decision and not merely an answer still to come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nextCheck() == kToday.addDays(7); }, 10000));
    EXPECT_FALSE(banner->bannerShown());

    QString text;
    QStringList visible;
    answerDialog("closeButton", &text, &visible);
    updater(true)->GetUpdateDetails();
    // A manual check opens its dialog only when the answer arrives, so the test waits for the
    // handler to have noted the buttons.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !visible.isEmpty(); }, 10000));
    EXPECT_TRUE(text.contains("Version 8.0.0 is available for purchase!"));
    EXPECT_TRUE(text.contains("href=\"https://example.com/v8\""));
    EXPECT_EQ(visible, QStringList({"Skip This Version", "Remind Me Later", "Close"}));
}

TEST_F(UpdaterTest, AnAnswerArrivingAfterTheBannerWentIsDroppedSafely)
{
    service.body = kBoth;
    QPointer<BFUpdater> automatic = updater(false);
    automatic->GetUpdateDetails();
    // The event loop has not run since the request was started, so the answer cannot have been
    // handled before the banner goes.
    delete banner;  // the window closed while the answer was on its way
    banner = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service.paths.isEmpty(); }, 10000));
    // The answer is read and dropped; nothing reaches the banner that went.
    QTest::qWait(300);
    // A dropped answer moves no date either, so it does not count as a finished check.
    EXPECT_FALSE(QSettings().contains("Updater/NextCheckTimeForUpdater"));
}

TEST_F(UpdaterTest, AManualCheckWithNothingNewSaysSoWithOnlyClose)
{
    service.body = R"({"releaseNotesUrl": "https://example.com/notes"})";
    QString text;
    QStringList visible;
    answerDialog("closeButton", &text, &visible);
    updater(true)->GetUpdateDetails();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !visible.isEmpty(); }, 10000));
    EXPECT_TRUE(text.contains("You have the latest version of Lumivane"));
    EXPECT_TRUE(text.contains("href=\"https://example.com/notes\""));
    // With no offer there is nothing to skip or to be reminded of.
    EXPECT_EQ(visible, QStringList({"Close"}));
}

// A minor update without release notes still links them, with no address;
// the service's texts are shown as text, never as markup.
TEST_F(UpdaterTest, TheServicesTextsAreEscaped)
{
    BFUpdater* manual = updater(true);
    // In the raw string the backslash belongs to the JSON, so the parsed address contains a real
    // quotation mark. Unescaped, it would end the href attribute early.
    QString answer = QString::fromUtf8(
        R"({"minorUpdate": {"version": "<b>7.2.1</b>", "installerUrl": "https://x.example/\"><script>"}})");
    UiTestApplication::answerNextModal<QDialog>(
        [](QDialog* dialog) { QTest::mouseClick(dialog->findChild<QPushButton*>("closeButton"), Qt::LeftButton); });
    // The answer is passed in directly, without the service. The updater is used again below, so
    // it must still exist when this call returns, even though its dialog has closed.
    manual->processResponse(answer);
    int shown = 0;
    const QString text = manual->dialogText(&shown);
    // Counts the offers in the text: only the minor update is present, so one.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(text.contains("Download &lt;b&gt;7.2.1&lt;/b&gt; update"));
    EXPECT_TRUE(text.contains("href=\"https://x.example/&quot;&gt;&lt;script&gt;\""));
    EXPECT_TRUE(text.contains("<a style=\"color: ") && text.contains("href=\"\">Read the release notes"));
    EXPECT_FALSE(text.contains("<script>"));
}

TEST_F(UpdaterTest, BrokenAnswersAreIgnoredAndAFailedManualCheckIsReported)
{
    // Not JSON, not an object, and far too long: the automatic updater stays silent.
    for (const QByteArray& body : {QByteArray("{\"minorUpdate\":"), QByteArray("[1,2]"),
                                   QByteArray(300 * 1024, ' ') + kBoth}) {
        service.body = body;
        service.paths.clear();
        updater(false)->GetUpdateDetails();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !service.paths.isEmpty(); }, 10000));
        // Nothing signals that an answer was ignored, so the test gives the updater time to show a
        // banner wrongly.
        QTest::qWait(200);
        EXPECT_FALSE(banner->bannerShown());
    }
    // A service that is gone: two days until the next try, and a manual
    // check says it failed.
    const QString gone = service.host();
    service.server.close();
    QString told;
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        told = box.text();
        box.done(QMessageBox::Ok);
    });
    SharedSettings().setValue("Updater/host", gone);
    updater(true)->GetUpdateDetails();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 10000));
    // The answerer refers to the local text above, so it is removed before that goes out of scope.
    LvMessageBox::setAnswerer({});
    EXPECT_EQ(told, "The update service could not be reached. Please try again later.");
    // A failed check is tried again sooner than an answered one: on 12/31/2026 instead of a week
    // later.
    EXPECT_EQ(nextCheck(), kToday.addDays(2));
}

} // namespace
