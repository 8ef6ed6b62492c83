// The background activity window over the program's real, idle services,
// and the performance reporter over a renderer stand-in.
#include <gtest/gtest.h>

#include "BackgroundActivityDialog.h"
#include "PerformanceReporter.h"
#include "SharedSettings.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>

namespace {

// Stands in for the thumbnail renderer: its busy signal and query.
class BusySource : public QObject
{
    Q_OBJECT

public:
    // Q_INVOKABLE makes the query callable by name through the meta-object, as a signal already
    // is.
    Q_INVOKABLE bool isBusy() const { return busy; }
    void setBusy(bool value)
    {
        // The flag is set before the signal goes out, so a slot that asks isBusy() gets the new
        // value. Equal values are not filtered: setting true twice emits twice.
        busy = value;
        emit busyChanged(value);
    }
    bool busy = false;

signals:
    void busyChanged(bool busy);
};

// The exporting query is static and the settings outlive a dialog, so both are reset before and
// after each test; otherwise one test's exporter or reporting type would show up in the next. The
// window's own geometry is cleared only at the start, which lets a test reopen the window and find
// it.
class BackgroundActivityTest : public ::testing::Test
{
protected:
    BackgroundActivityTest()
    {
        QSettings().remove("BackgroundActivityDialog");
        SharedSettings().remove("PerformanceReporter");
        BackgroundActivityDialog::setExportingQuery({});
    }
    ~BackgroundActivityTest() override
    {
        BackgroundActivityDialog::setExportingQuery({});
        SharedSettings().remove("PerformanceReporter");
    }
    // Gives each row as "name = state", for example "Media Cache = Idle". Both cells of a row must
    // hold an item.
    static QStringList rows(QTableWidget* table)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts << table->item(row, 0)->text() + " = " + table->item(row, 1)->text();
        return texts;
    }
};

TEST_F(BackgroundActivityTest, AnIdleProgramShowsTheCacheAndTheFiveServices)
{
    BackgroundActivityDialog dialog;
    dialog.show();
    auto* table = dialog.findChild<QTableWidget*>("tableWidget");
    const QStringList shown = rows(table);
    // This has to be an ASSERT: the indexes below reach 5 and need all six rows.
    ASSERT_EQ(shown.size(), 6) << shown.join(" | ").toStdString();
    EXPECT_EQ(shown[0], "Media Cache = Idle");
    EXPECT_TRUE(shown[2].startsWith("Database = "));
    EXPECT_TRUE(shown[4].startsWith("FileSystemWatcher = "));
    EXPECT_TRUE(shown[5].startsWith("File Manager = "));
    EXPECT_FALSE(dialog.findChild<QWidget*>("exitDelayedWidget")->isVisible());
    // The query is installed after the dialog was filled, so the explicit refresh() is what brings
    // the exporter's row in, at the end.
    BackgroundActivityDialog::setExportingQuery([] { return true; });
    dialog.refresh();
    EXPECT_EQ(rows(table).last(), "Exporter = Processing");
    dialog.setExitDelayed(true);
    EXPECT_TRUE(dialog.findChild<QWidget*>("exitDelayedWidget")->isVisible());
    UiGrab::of(dialog);
}

// The log starts closed; the first report gives it half the table's height,
// the second leaves the split alone and comes below the first.
TEST_F(BackgroundActivityTest, ReportOpensTheLogOnceAndCopiesWhatItWrote)
{
    BackgroundActivityDialog dialog;
    dialog.show();
    auto* splitter = dialog.findChild<QSplitter*>("splitter");
    // The splitter has no useful sizes until it has been laid out, and the height measured next is
    // the base for the checks after the click.
    QTRY_VERIFY(splitter->sizes().value(0) > 0);
    const int table = splitter->sizes().value(0);
    EXPECT_EQ(splitter->sizes().value(1), 0);
    auto* report = dialog.findChild<QPushButton*>("reportButton");
    QTest::mouseClick(report, Qt::LeftButton);
    const QList<int> opened = splitter->sizes();
    // The log takes its half from the table and the total stays: 300 and 0 become about 150 and
    // 150. Two pixels are allowed for rounding.
    EXPECT_NEAR(opened.value(1), table / 2, 2);
    EXPECT_NEAR(opened.value(0) + opened.value(1), table, 2);
    const QString text = QApplication::clipboard()->text();
    // The fixture cleared the exporting query, which is why the exporter is expected to be idle
    // here.
    for (const char* line : {"Media Cache\nIdle", "Spot Finder: Idle", "Exporter: Idle",
                             "Background Thread Pool: 0 threads", "Background Computation Manager: no jobs"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
    QTest::mouseClick(report, Qt::LeftButton);
    // Compared exactly, without the tolerance above: a second report must not move the split at
    // all.
    EXPECT_EQ(splitter->sizes(), opened);
    const QString log = dialog.findChild<QWidget*>("log")->property("plainText").toString();
    // Two copies of the line show that the second report was added to the log and did not replace
    // the first.
    EXPECT_EQ(log.count("Background Computation Manager: no jobs"), 2);
}

TEST_F(BackgroundActivityTest, ThePlaceAndTheSplitComeBackAndHidingSaysClosed)
{
    QList<int> sizes;
    {
        BackgroundActivityDialog dialog;
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>("reportButton"), Qt::LeftButton);
        sizes = dialog.findChild<QSplitter*>("splitter")->sizes();
        int closed = 0;
        QObject::connect(&dialog, &BackgroundActivityDialog::closed, [&] { ++closed; });
        QTest::mouseClick(dialog.findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        EXPECT_EQ(closed, 1);
    }
    // The first dialog is gone by now. No report is made in this one, and a log without a stored
    // split starts at height 0, so a height above 0 can only come from the settings.
    BackgroundActivityDialog again;
    again.show();
    EXPECT_GT(again.findChild<QSplitter*>("splitter")->sizes().value(1), 0);
}

TEST_F(BackgroundActivityTest, TheReporterFollowsTheRendererOnlyWhenAskedTo)
{
    struct Case
    {
        const char* name;
        // An invalid QVariant means that the key is absent, which is not the same as a stored 0:
        // absent leaves the reporter off, 0 turns it on. Text that is no number converts to 0 in
        // QVariant, in line with "abc" being expected to behave like 0.
        QVariant stored;
        bool enabled;
    } const cases[] = {
        {"missing", QVariant(), false}, {"one", 1, false}, {"minus one", -1, false},
        {"not a number", "abc", true},  {"zero", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is written before the reporter is built, because its state is checked
        // straight after construction.
        if (c.stored.isValid())
            SharedSettings().setValue("PerformanceReporter/ReportingType", c.stored);
        else
            SharedSettings().remove("PerformanceReporter/ReportingType");
        // Locals are destroyed in reverse order, so the renderer outlives the reporter and the
        // reporter outlives the dialog that is given a pointer to it.
        BusySource renderer;
        PerformanceReporter reporter(&renderer, nullptr);
        EXPECT_EQ(reporter.isEnabled(), c.enabled);
        EXPECT_EQ(reporter.activityName().isEmpty(), !c.enabled);
        int started = 0, finished = 0;
        QObject::connect(&reporter, &PerformanceReporter::activityStarted, [&] { ++started; });
        QObject::connect(&reporter, &PerformanceReporter::activityFinished, [&] { ++finished; });
        BackgroundActivityDialog dialog;
        dialog.show();
        auto* label = dialog.findChild<QLabel*>("performanceReportingLabel");
        dialog.setPerformanceReporter(&reporter);
        EXPECT_EQ(label->isVisible(), c.enabled);
        renderer.setBusy(true);
        EXPECT_EQ(reporter.isActive(), c.enabled);
        renderer.setBusy(false);
        // One change to busy and back makes one start and one finish; a disabled reporter passes
        // on neither.
        EXPECT_EQ(started, c.enabled ? 1 : 0);
        EXPECT_EQ(finished, c.enabled ? 1 : 0);
        if (c.enabled) {
            renderer.setBusy(true);
            EXPECT_EQ(label->text(), "Thumbnail Rendering In Progress");
            renderer.setBusy(false);
            EXPECT_EQ(label->text(), "Thumbnail Rendering Complete");
        }
        // Taking the reporter away hides the label even where it was enabled and had just shown a
        // text.
        dialog.setPerformanceReporter(nullptr);
        EXPECT_FALSE(label->isVisible());
    }
}

} // namespace

#include "BackgroundActivityDialog_test.moc"
