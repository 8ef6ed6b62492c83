#include "KeywordChangeQueue.h"
#include "KeywordFlowWidget.h"
#include "KeywordManager.h"
#include "KeywordTestPaths.h"
#include "KeywordWidget.h"
#include "KeywordsExtendedWidget.h"
#include "KeywordsPopover.h"
#include "VirtualPathsPoolPrivate.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

TEST(KeywordsExtendedWidget, FollowsTheLibraryAndRelaysClicksAndTypedKeywords)
{
    VirtualPathsPoolPrivate::reset();
    QTemporaryDir store;
    auto manager = std::make_unique<KeywordManager>(store.path(), nullptr);
    QCoreApplication::processEvents();
    manager->createKeywords({ kw({ "Places", "Europe", "Rome" }), kw({ "Travel", "Italy" }) });
    QCoreApplication::processEvents();
    {
        KeywordsExtendedWidget library(QStringLiteral("MetadataPanel"));
        EXPECT_EQ(library.objectName(), QStringLiteral("KeywordsExtendedWidget-MetadataPanel"));
        library.initialize(manager.get());
        library.resize(300, 500);
        library.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&library));
        EXPECT_TRUE(library.allKeywords()->keywords().contains(kw({ "Places", "Europe", "Rome" })));
        // A new keyword of the library reaches the All view through the queue.
        manager->createKeywords({ kw({ "Sea" }) });
        QTRY_VERIFY(library.allKeywords()->keywords().contains(kw({ "Sea" })));
        library.setCurrentKeywords({ kw({ "Sea" }) });
        QSignalSpy added(&library, &KeywordsExtendedWidget::addKeywordsRequested);
        QSignalSpy removed(&library, &KeywordsExtendedWidget::removeKeywordsRequested);
        KeywordWidget* sea = library.allKeywords()->chipFor(kw({ "Sea" }));
        ASSERT_NE(sea, nullptr);
        EXPECT_TRUE(sea->isChecked());
        QTest::mouseClick(sea, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_EQ(removed.count(), 1);
        auto* add = library.findChild<QLineEdit*>(QStringLiteral("addLineEdit"));
        add->setFocus();
        QTest::keyClicks(add, QStringLiteral("Sky > Blue, Sea"));
        QTest::keyClick(add, Qt::Key_Return);
        ASSERT_EQ(added.count(), 1);
        EXPECT_EQ(added.first().first().value<QSet<VirtualPath>>(),
                  (QSet<VirtualPath>{ kw({ "Sky", "Blue" }), kw({ "Sea" }) }));
        EXPECT_TRUE(add->text().isEmpty());
        // The filter narrows the All view.
        library.findChild<QLineEdit*>(QStringLiteral("filter"))->setText(QStringLiteral("rom"));
        EXPECT_EQ(library.allKeywords()->displayedKeywords(), (QList<VirtualPath>{ kw({ "Places", "Europe", "Rome" }) }));
        library.deinitialize();
        EXPECT_TRUE(library.allKeywords()->keywords().isEmpty());
    }
    manager.reset();
    VirtualPathsPoolPrivate::reset();
}

// The popover that picks keywords for a host: typed ones, a set applied
// from its menu ("Default" is none to apply), all current ones removed, and
// the library's chips, each a request to the host and nothing more.
TEST(KeywordsPopover, EveryPickIsARequestToTheHost)
{
    VirtualPathsPoolPrivate::reset();
    QTemporaryDir store;
    auto manager = std::make_unique<KeywordManager>(store.path(), nullptr);
    QCoreApplication::processEvents();
    manager->createKeywords({ kw({ "Places", "Europe", "Rome" }), kw({ "Travel", "Italy" }) });
    ASSERT_TRUE(manager->importKeywordSetText(QStringLiteral("Colors"), { QStringLiteral("Blue") }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    {
        KeywordsPopover popover(QStringLiteral("Apply Keywords"), manager.get());
        popover.setKeywords({ kw({ "Travel", "Italy" }) });
        QSignalSpy added(&popover, &KeywordsPopover::addKeywordsRequested);
        QSignalSpy removed(&popover, &KeywordsPopover::removeKeywordsRequested);
        popover.show();
        QLineEdit* line = popover.lineEdit();
        line->setFocus();
        QTest::keyClicks(line, QStringLiteral("Sky > Blue, Sea"));
        QTest::keyClick(line, Qt::Key_Return);
        ASSERT_EQ(added.count(), 1);
        EXPECT_EQ(added.first().first().value<QSet<VirtualPath>>(), (QSet<VirtualPath>{ kw({ "Sky", "Blue" }), kw({ "Sea" }) }));
        EXPECT_TRUE(line->text().isEmpty());

        QMenu* menu = popover.menu();
        QMenu* sets = nullptr;
        QAction* removeAll = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->menu())
                sets = action->menu();
            else if (action->text() == QStringLiteral("Remove All Keywords"))
                removeAll = action;
        }
        ASSERT_TRUE(sets && removeAll);
        QMetaObject::invokeMethod(sets, "aboutToShow");
        QStringList names;
        for (QAction* action : sets->actions())
            names << action->text();
        EXPECT_TRUE(names.contains(QStringLiteral("Colors")));
        EXPECT_FALSE(names.contains(QStringLiteral("Default")));
        sets->actions().at(names.indexOf(QStringLiteral("Colors")))->trigger();
        ASSERT_EQ(added.count(), 2);
        EXPECT_EQ(added.last().first().value<QSet<VirtualPath>>(), QSet<VirtualPath>{ kw({ "Blue" }) });

        removeAll->trigger();
        ASSERT_EQ(removed.count(), 1);
        EXPECT_EQ(removed.first().first().value<QSet<VirtualPath>>(), QSet<VirtualPath>{ kw({ "Travel", "Italy" }) });
        // The popover applies nothing itself.
        EXPECT_FALSE(manager->containsKeyword(kw({ "Sea" })));
    }
    manager.reset();
    VirtualPathsPoolPrivate::reset();
}
