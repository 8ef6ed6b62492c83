// "Filter By" on the current image's keyword chips in the Metadata panel
// narrows the catalog window's grid to the images carrying every chosen
// keyword, over the real catalog and scanner. A program of its own, since a
// process makes its pool once.
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "FilterSortSettings.h"
#include "GroupedMediaItemsModel.h"
#include "KeywordFlowWidget.h"
#include "KeywordWidget.h"
#include "KeywordsExtendedWidget.h"
#include "LumivaneWindow.h"
#include "MediaItemsModel.h"
#include "MetadataPanel.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "SharedSettings.h"
#include "TestGraphicsApplication.h"
#include "WaitFor.h"
#include "WindowOverTheCatalog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

VirtualPath keyword(const char* name)
{
    return VirtualPath(VirtualPath::KeywordScheme, QStringList{ QString::fromLatin1(name) });
}

QStringList shownNames(const MediaItemsModel& model)
{
    QStringList names;
    for (const QModelIndex& index : imageIndexes(model))
        names << index.data(MediaItemsModel::FileNameRole).toString();
    std::sort(names.begin(), names.end());
    return names;
}

QModelIndex imageNamed(const MediaItemsModel& model, const QString& name)
{
    for (const QModelIndex& index : imageIndexes(model))
        if (index.data(MediaItemsModel::FileNameRole).toString() == name)
            return index;
    return QModelIndex();
}

// Right-clicks the chip and clicks the entry of the menu that opens; the
// menu's entries come back. Another popup in its place (one that blocks
// until it is closed) is closed and named instead, as is the lack of any
// within ten seconds, so a wrong answer fails rather than hangs.
QStringList chooseFromChipMenu(KeywordWidget* chip, const QString& entry)
{
    QStringList shown;
    QTimer poll;
    poll.setInterval(20);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        auto* menu = qobject_cast<QMenu*>(popup);
        if (popup && !menu) {
            poll.stop();
            shown << QStringLiteral("a %1 instead of the menu").arg(QLatin1String(popup->metaObject()->className()));
            popup->close();
            return;
        }
        if (!menu || !menu->isVisible()) {
            if (waited.elapsed() > 10000) {
                poll.stop();
                shown << QStringLiteral("no menu within 10 s");
            }
            return;
        }
        poll.stop();
        for (QAction* action : menu->actions())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        for (QAction* action : menu->actions())
            if (action->text() == entry) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        menu->close();
    });
    poll.start();
    const QPoint at = chip->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, chip->mapToGlobal(at));
    QApplication::sendEvent(chip, &event);
    return shown;
}

} // namespace

TEST(LumivaneWindowKeywordFilterOverTheCatalog, FilterByOnTheCurrentKeywordsNarrowsTheGrid)
{
    SharedSettings::updateFilePath();
    QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    auto service = std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test"));
    Scanner::installService(service);

    QTemporaryDir dir(TestGraphicsApplication::testHome() + QStringLiteral("/window-keyword-filter-XXXXXX"));
    const QString shots = QDir::cleanPath(dir.path()) + QStringLiteral("/shots");
    ASSERT_TRUE(QDir().mkpath(shots));
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" }) {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(shots + QLatin1Char('/') + QLatin1String(name), "JPEG", 90));
    }

    WindowOverTheCatalog catalogWindow;
    ASSERT_TRUE(catalogWindow.open());
    LumivaneWindow& window = catalogWindow.window;
    GroupedMediaItemsModel& model = catalogWindow.model;
    ASSERT_TRUE(catalogWindow.showFolder(shots, 3));
    MetadataPanel* panel = window.metadataPanel();
    ASSERT_NE(panel, nullptr);
    panel->setExpanded(true, false);
    ASSERT_TRUE(waitFor([&] { return panel->isAttached(); }));
    auto* line = qobject_cast<QLineEdit*>(panel->editorFor(MediaItemsModel::KeywordsRole));
    ASSERT_NE(line, nullptr);
    QItemSelectionModel* selection = model.selectionModel();

    // a and b carry Harbour and Boats, c only Harbour: typed into the
    // keyword line over each selection.
    const auto tag = [&](const QStringList& names, const QString& typed) {
        selection->setCurrentIndex(imageNamed(model, names.first()), QItemSelectionModel::ClearAndSelect);
        for (const QString& name : names)
            selection->select(imageNamed(model, name), QItemSelectionModel::Select);
        ASSERT_TRUE(waitFor([&] { return selection->selectedIndexes().size() == names.size() && line->isEnabled(); }));
        line->setFocus();
        QTest::keyClicks(line, typed);
        QTest::keyClick(line, Qt::Key_Return);
        for (const QString& name : names)
            ASSERT_TRUE(waitFor([&] {
                return imageNamed(model, name).data(MediaItemsModel::KeywordsRole).value<QSet<VirtualPath>>().contains(keyword("Harbour"));
            })) << name.toStdString();
    };
    tag({ QStringLiteral("a.jpg"), QStringLiteral("b.jpg") }, QStringLiteral("Harbour, Boats"));
    tag({ QStringLiteral("c.jpg") }, QStringLiteral("Harbour"));

    // With a current, its chips are picked with a click and a Ctrl-click.
    selection->setCurrentIndex(imageNamed(model, QStringLiteral("a.jpg")), QItemSelectionModel::ClearAndSelect);
    KeywordFlowWidget* chips = panel->keywordLibrary()->currentKeywords();
    ASSERT_TRUE(waitFor([&] { return chips->chipFor(keyword("Harbour")) && chips->chipFor(keyword("Boats")); }));
    QTest::mouseClick(chips->chipFor(keyword("Harbour")), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(chips->chipFor(keyword("Boats")), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    ASSERT_EQ(chips->selection(), (QSet<VirtualPath>{ keyword("Harbour"), keyword("Boats") }));

    FilterSortSettings* filters = model.filterSortSettings();
    filters->setSortOrder(Qt::DescendingOrder);
    const QStringList entries = chooseFromChipMenu(chips->chipFor(keyword("Boats")), QStringLiteral("Filter By"));
    ASSERT_TRUE(entries.contains(QStringLiteral("Filter By"))) << entries.join(QLatin1Char('|')).toStdString();
    // Both keywords, not the first of them: only a and b carry both.
    EXPECT_EQ(filters->keywords(), (VirtualPathSet{ keyword("Harbour"), keyword("Boats") }));
    EXPECT_TRUE(waitFor([&] { return shownNames(model) == QStringList{ "a.jpg", "b.jpg" }; }, 30000))
        << shownNames(model).join(QLatin1Char(',')).toStdString();
    // The browser's other filters went back to their default first.
    EXPECT_EQ(filters->sortOrder(), Qt::AscendingOrder);

    // One picked chip filters by its own keyword: c comes back.
    selection->setCurrentIndex(imageNamed(model, QStringLiteral("a.jpg")), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(waitFor([&] { return chips->chipFor(keyword("Harbour")) != nullptr; }));
    QTest::mouseClick(chips->chipFor(keyword("Harbour")), Qt::LeftButton, {}, QPoint(5, 5));
    const QStringList again = chooseFromChipMenu(chips->chipFor(keyword("Harbour")), QStringLiteral("Filter By"));
    ASSERT_TRUE(again.contains(QStringLiteral("Filter By"))) << again.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(filters->keywords(), VirtualPathSet{ keyword("Harbour") });
    EXPECT_TRUE(waitFor([&] { return shownNames(model).size() == 3; }, 30000))
        << shownNames(model).join(QLatin1Char(',')).toStdString();
    window.close();
}
