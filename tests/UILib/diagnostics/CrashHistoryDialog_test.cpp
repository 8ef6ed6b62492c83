// The crash history dialog over a real crash handler and report folder,
// driven by mouse clicks; message boxes are answered in the user's place.
#include "CrashHistoryDialog.h"

#include "CrashHandler.h"
#include "LvMessageBox.h"
#include "ProductFolders.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test gets an empty report folder and a new crash handler. Message boxes are answered from
// the member answer, while their texts and default buttons are collected for the test to check.
class CrashHistoryDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Old reports and the handler's settings go before create(), so that the handler starts
        // without reports or an upload choice from an earlier test.
        QDir(reports()).removeRecursively();
        QFile::remove(defaultProductDataFolder() + QStringLiteral("CrashHandler.ini"));
        QDir().mkpath(reports());
        ASSERT_NE(CrashHandler::create(), nullptr);
        LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            boxes.append(box.windowTitle() + QStringLiteral(": ") + box.text());
            if (box.defaultButton())
                defaults.append(box.defaultButton()->text());
            for (QAbstractButton* button : box.buttons()) {
                // Labels are compared without the mnemonic mark, so "&Yes" matches the answer
                // "Yes". text() returns a copy, and the button keeps its label.
                if (button->text().remove(QLatin1Char('&')) == answer) {
                    button->click();
                    return;
                }
            }
            // With no matching button, as when answer is empty, the box is closed with -1 so that
            // it does not wait for a user.
            box.done(-1);
        });
    }
    void TearDown() override
    {
        // The answerer holds the fixture's this pointer, so it is dropped before the fixture goes
        // away.
        LvMessageBox::setAnswerer({});
        CrashHandler::destroy();
        QDir(reports()).removeRecursively();
    }

    static QString reports() { return defaultProductDataFolder() + QStringLiteral("crashpad"); }

    // Writes one report as JSON, with times in seconds since the epoch. An empty response stands
    // for a report never uploaded: uploaded is false and lastAttempt 0. Otherwise the attempt lies
    // 60 seconds after the creation.
    static void addRecord(qint64 created, const QString& response = QString())
    {
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QFile record(reports() + QLatin1Char('/') + uuid + QStringLiteral(".json"));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        QString escaped = response;
        // The response is itself JSON kept inside a JSON string, so its quotes are escaped:
        // {"crash_id":12345} is written as {\"crash_id\":12345}.
        escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        // Each arg() fills the lowest numbered marker left, so the response goes in last, when a
        // percent sign in it can no longer be taken for a marker.
        record.write(QStringLiteral("{\"uuid\":\"%1\",\"created\":%2,\"uploaded\":%3,\"lastAttempt\":%4,"
                                    "\"response\":\"%5\"}")
                         .arg(uuid)
                         .arg(created)
                         .arg(response.isEmpty() ? QStringLiteral("false") : QStringLiteral("true"))
                         .arg(response.isEmpty() ? 0 : created + 60)
                         .arg(escaped)
                         .toUtf8());
    }

    static void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    }

    QStringList boxes;
    QStringList defaults;
    QString answer;
};

TEST_F(CrashHistoryDialogTest, ListsNewestFirstOnceAndClearsUnlessTheAnswerIsNo)
{
    // One reading of the clock serves the records and the expected texts, so a minute that passes
    // during the test changes nothing. The older record is written first, the opposite of the
    // order expected in the table.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    addRecord(now - 7200);
    addRecord(now - 60, QStringLiteral("{\"crash_id\":12345}"));
    CrashHistoryDialog dialog(nullptr, true);
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    auto* clear = dialog.findChild<QPushButton*>(QStringLiteral("clearButton"));
    ASSERT_NE(table, nullptr);

    dialog.show();
    ASSERT_EQ(table->rowCount(), 2);
    const QLocale locale;
    EXPECT_EQ(table->item(0, 0)->text(), locale.toString(QDateTime::fromSecsSinceEpoch(now - 60), QLocale::ShortFormat));
    // Created at now - 60 and attempted 60 seconds later, which is now.
    EXPECT_EQ(table->item(0, 1)->text(), locale.toString(QDateTime::fromSecsSinceEpoch(now), QLocale::ShortFormat));
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("12345"));
    EXPECT_EQ(table->item(1, 1)->text(), QString()) << "never uploaded";
    EXPECT_EQ(table->item(1, 2)->text(), QString());
    EXPECT_TRUE(clear->isEnabled());

    dialog.hide();
    // Hiding empties the table, so the next show can fill it again without doubling the rows.
    EXPECT_EQ(table->rowCount(), 0);
    dialog.show();
    EXPECT_EQ(table->rowCount(), 2) << "shown again, the rows come once";

    answer = QStringLiteral("No");
    click(clear);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("Confirm Deletion: Delete all crash history: are you sure?"));
    // The fixture stores default labels as they are, so the mnemonic mark is part of this text,
    // unlike in answer.
    EXPECT_EQ(defaults.value(0), QStringLiteral("&Yes")) << "Return confirms the Clear the user pressed";
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(CrashHandler::instance()->crashHistory().size(), 2);

    answer = QStringLiteral("Yes");
    click(clear);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_TRUE(CrashHandler::instance()->crashHistory().isEmpty());
    // Showing the dialog again reads the history anew, so rows removed from the table alone would
    // come back here.
    dialog.hide();
    dialog.show();
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_FALSE(clear->isEnabled());
}

TEST_F(CrashHistoryDialogTest, TheUploadChoiceIsStoredAndAsksForARestartByLaunch)
{
    // A standalone dialog offers the restart now or later; otherwise there is only OK. Only
    // "Restart Now" may emit restartRequested.
    struct Case {
        bool standalone;
        const char* answer;
        QStringList expectedButtons;
        int restarts;
    };
    const Case cases[] = {
        {true, "Restart Later", {QStringLiteral("Restart Now"), QStringLiteral("Restart Later")}, 0},
        {true, "Restart Now", {QStringLiteral("Restart Now"), QStringLiteral("Restart Later")}, 1},
        {false, "OK", {QStringLiteral("OK")}, 0},
    };
    for (const Case& c : cases) {
        CrashHistoryDialog dialog(nullptr, c.standalone);
        QSignalSpy restarts(&dialog, &CrashHistoryDialog::restartRequested);
        QStringList buttons;
        // Takes the place of the fixture's answerer. It refers to locals of this pass of the loop,
        // so each pass installs its own before anything can open a box.
        LvMessageBox::setAnswerer([&](LvMessageBox& box) {
            buttons.clear();
            for (QAbstractButton* button : box.buttons())
                buttons.append(button->text().remove(QLatin1Char('&')));
            EXPECT_EQ(box.text(), QStringLiteral("You must restart for this change to take effect"));
            if (c.standalone) {
                EXPECT_EQ(box.defaultButton()->text(), QStringLiteral("Restart Later"));
            }
            for (QAbstractButton* button : box.buttons())
                if (button->text().remove(QLatin1Char('&')) == QLatin1String(c.answer))
                    button->click();
        });
        dialog.show();
        auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("autoUploadCheckBox"));
        // Each case flips the stored choice and the next one starts from the result, so the state
        // is read here and not assumed: from off, the three cases end on, off, on.
        const bool before = CrashHandler::instance()->uploadEnabled();
        EXPECT_EQ(box->isChecked(), before);
        click(box);
        // The order in which a box lists its buttons does not matter here, so they are put in the
        // expected order. An unexpected label has index -1, sorts to the front and fails the
        // comparison.
        std::sort(buttons.begin(), buttons.end(), [&](const QString& a, const QString& b) {
            return c.expectedButtons.indexOf(a) < c.expectedButtons.indexOf(b);
        });
        EXPECT_EQ(buttons, c.expectedButtons) << c.answer;
        EXPECT_EQ(restarts.count(), c.restarts) << c.answer;
        // The choice is kept whatever the answer was, "Restart Later" included; the answer decides
        // only about the restart.
        EXPECT_EQ(CrashHandler::instance()->uploadEnabled(), !before) << "stored at once";
        dialog.hide();
        dialog.show();
        EXPECT_EQ(box->isChecked(), !before);
    }
}

} // namespace
