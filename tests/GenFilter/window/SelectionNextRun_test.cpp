// The photographs chosen in the browser when the program quits are chosen
// again at the next start, the current one current: two processes of the
// catalog program on one home.
#include "TestGraphicsApplication.h"

#include "CatalogWindowSession.h"
#include "LumivaneWindow.h"
#include "MediaItemsModel.h"
#include "NextRunStep.h"
#include "Scanner.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "WaitFor.h"
#include "XMPLibInitContainer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QStringList kPhotos { "a.jpg", "b.jpg", "c.jpg", "d.jpg" };

LumivaneWindow* startTheProgram(CatalogWindowSession& session)
{
    LumivaneWindow* window = session.start("7.0.test");
    if (window) {
        window->resize(1200, 800);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    return window;
}

QString nameAt(const QModelIndex& index)
{
    const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    return item ? item->filePath().fileName() : QString();
}

QStringList chosenNames(LumivaneWindow* window)
{
    QStringList names;
    for (const QModelIndex& index : window->mediaItemsModel()->selectionModel()->selectedIndexes())
        names << nameAt(index);
    names.sort();
    return names;
}

QString currentName(LumivaneWindow* window)
{
    return nameAt(window->mediaItemsModel()->selectionModel()->currentIndex());
}

// Where the first run leaves the current photograph's name for the second.
QString recordFile(const QString& photos)
{
    return photos + QStringLiteral("/../current.txt");
}

// The first run: the folder is added, and the second and the fourth
// photograph are chosen with the mouse; then the quit.
void chooseAndQuit(const QString& folder)
{
    XMPLibInitContainer xmp;
    CatalogWindowSession session;
    LumivaneWindow* window = startTheProgram(session);
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->importFiles({ folder }));
    ASSERT_TRUE(waitFor([&] { return session.filledItems() == kPhotos.size(); }, 60000));
    EXPECT_TRUE(waitFor([] { return Scanner::stateText() == QLatin1String("Idle"); }, 60000));
    ThumbnailGroupView* grid = window->gridView();
    ASSERT_TRUE(waitFor([&] { return grid->cellAt(kPhotos.size() - 1) != nullptr; }, 30000));
    QApplication::setActiveWindow(window);
    const auto clickCell = [&](int cell, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                          grid->mapFromScene(grid->cellAt(cell)->sceneBoundingRect().center()));
    };
    clickCell(1, Qt::NoModifier);
    clickCell(3, Qt::ControlModifier);
    ASSERT_EQ(chosenNames(window), (QStringList { "b.jpg", "d.jpg" }));
    const QString current = currentName(window);
    ASSERT_TRUE(current == QLatin1String("b.jpg") || current == QLatin1String("d.jpg")) << current.toStdString();
    QFile record(recordFile(folder));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(current.toUtf8());
    record.close();
    EXPECT_TRUE(session.end()) << session.endFailure().toStdString();
}

// The second run finds the same two chosen and the same one current, and a
// second later still (when a start with saved photographs missing would be
// given a current item of its own).
void findTheChoice(const QString& folder)
{
    QFile record(recordFile(folder));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QString current = QString::fromUtf8(record.readAll());
    XMPLibInitContainer xmp;
    CatalogWindowSession session;
    LumivaneWindow* window = startTheProgram(session);
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] { return session.filledItems() == kPhotos.size(); }, 60000));
    EXPECT_TRUE(waitFor([&] { return currentName(window) == current; }, 30000))
        << currentName(window).toStdString() << " instead of " << current.toStdString();
    EXPECT_EQ(chosenNames(window), (QStringList { "b.jpg", "d.jpg" }));
    QTest::qWait(1500);
    EXPECT_EQ(chosenNames(window), (QStringList { "b.jpg", "d.jpg" }));
    EXPECT_EQ(currentName(window), current);
    EXPECT_TRUE(session.end()) << session.endFailure().toStdString();
}

TEST(LumivaneWindowNextRun, ThePhotographsChosenAtTheQuitAreChosenAgainAtTheNextStart)
{
    const QByteArray step = qgetenv("LV_NEXT_RUN_STEP");
    const QString folder = qEnvironmentVariable("LV_NEXT_RUN_PHOTOS");
    if (step == "choose")
        return chooseAndQuit(folder);
    if (step == "find")
        return findTheChoice(folder);

    QTemporaryDir home(TestGraphicsApplication::testHome() + QStringLiteral("/next-run-XXXXXX"));
    const QString photos = home.filePath(QStringLiteral("Pictures/Chosen"));
    ASSERT_TRUE(QDir().mkpath(photos));
    for (int i = 0; i < kPhotos.size(); ++i) {
        ASSERT_EQ(QProcess::execute("convert", { "-size", "300x200", QStringLiteral("xc:gray%1").arg(20 + 20 * i),
                                                 QDir(photos).filePath(kPhotos.at(i)) }),
                  0);
    }
    for (const char* run : { "choose", "find" }) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(nextRunStepPasses(home.path(), photos, run,
                                      QStringLiteral("LumivaneWindowNextRun."
                                                     "ThePhotographsChosenAtTheQuitAreChosenAgainAtTheNextStart"),
                                      240000));
    }
}

} // namespace
