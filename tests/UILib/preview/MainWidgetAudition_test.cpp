/*
 * Follows presets being tried out on the views of the preview area, from a button, a drop or a
 * call to auditionSetting() to the layout, view states and signals that result. An audition has a
 * reference view, drop targets waiting for a preset, and views showing the current image under a
 * preset. The tests boil these down to one short string for each view in the layout and compare
 * the list after a step. Calling endAuditioning() makes the present layout the one used by the
 * next audition, so tests call it after setLayout() to choose where auditions happen. Questions to
 * the user are answered by a function installed in the message box.
 */
#include "FakeThumbnailList.h"
#include "LvMessageBox.h"
#include "MainView.h"
#include "MainWidget.h"
#include "RecordingRequestServer.h"
#include "SharedSettings.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// An active area over ten fake items, item 3 current.
class MainWidgetAuditionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stored choices are read when the widget is built, so they are cleared first. Otherwise
        // an audition layout left by an earlier test would decide where this one starts.
        SharedSettings().remove(QStringLiteral("MainWidget"));
        widget = std::make_unique<MainWidget>(nullptr, &server);
        widget->resize(900, 600);
        widget->init(&list.model);
        widget->setThumbnailList(&list);
        widget->show();
        widget->activate();
        list.click(3);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // An answerer may capture locals of a finished test, so it is removed before the widget is
        // torn down and could ask anything.
        LvMessageBox::setAnswerer(nullptr);
        widget.reset();
    }

    MainView* view(int i) const { return widget->views().at(i); }
    void click(int i, const char* button)
    {
        QTest::mouseClick(view(i)->findChild<QToolButton*>(QLatin1String(button)), Qt::LeftButton);
    }
    // Each view of the layout as r (reference), d (drop target), its preset
    // id, or the row it shows.
    QStringList states() const
    {
        // The order of the checks matters: a view under a preset also has a thumbnail, so its row
        // is the last resort. Asking for the row first would hide the preset's id.
        QStringList out;
        for (int i = 0; i < MainWidget::viewCount(widget->layout()); ++i) {
            MainView* v = view(i);
            if (v->isAuditionReference())
                out << QStringLiteral("r");
            else if (v->isAwaitingPreset())
                out << QStringLiteral("d");
            else if (!v->auditioningSettingId().isEmpty())
                out << v->auditioningSettingId();
            else
                out << QString::number(FakeThumbnailList::row(v->thumbnailModel()));
        }
        return out;
    }

    RecordingRequestServer server;
    FakeThumbnailList list{10};
    std::unique_ptr<MainWidget> widget;
};

TEST_F(MainWidgetAuditionTest, TheAuditionButtonOpensTheAuditionLayoutAndCancelClosesIt)
{
    QSignalSpy started(widget.get(), &MainWidget::auditioningStarted);
    QSignalSpy finishedSpy(widget.get(), &MainWidget::auditioningFinished);
    view(0)->setControlsVisible(true);  // the bar of a single view is shown on hover
    click(0, "auditionButton");
    EXPECT_EQ(widget->layout(), MainWidget::Horizontal);
    EXPECT_EQ(states(), (QStringList{"r", "d"}));
    EXPECT_TRUE(view(1)->dropPanel()->isVisible());
    EXPECT_TRUE(widget->isAuditioning());
    EXPECT_EQ(started.size(), 1);
    click(0, "cancelButton");
    EXPECT_EQ(widget->layout(), MainWidget::Single);
    EXPECT_EQ(states(), (QStringList{"3"}));
    EXPECT_FALSE(widget->isAuditioning());
    EXPECT_GE(finishedSpy.size(), 1);
}

TEST_F(MainWidgetAuditionTest, AViewPinnedBeforeKeepsItsItem)
{
    widget->setLayout(MainWidget::Quad);
    view(2)->setPinned(true);  // item 5
    click(0, "auditionButton");
    EXPECT_EQ(widget->layout(), MainWidget::Horizontal);  // the audition layout
    widget->endAuditioning();
    widget->setLayout(MainWidget::Quad);
    // Horizontal has two views, so view 2 was outside the layout during the first audition and is
    // pinned again here. With item 3 current, Quad shows 3, 4, 5 and 6, which puts item 5 on view
    // 2.
    view(2)->setPinned(true);
    // Auditioning in Quad itself: only views 1 and 3 wait for presets.
    SharedSettings().setValue(QStringLiteral("MainWidget/preferredAuditionLayout"), int(MainWidget::Quad));
    widget->endAuditioning();  // the layout used last is used next time
    ASSERT_EQ(widget->preferredAuditionLayout(), MainWidget::Quad);
    click(0, "auditionButton");
    EXPECT_EQ(states(), (QStringList{"r", "d", "5", "d"}));
    EXPECT_TRUE(view(2)->isPinned());
}

TEST_F(MainWidgetAuditionTest, PresetsFillTheDropTargetsThenTheReferenceThenReplaceTheEarliest)
{
    widget->setLayout(MainWidget::Columns);
    widget->endAuditioning();  // makes Columns the audition layout
    QSignalSpy began(widget.get(), &MainWidget::auditioningSettingBegan);
    QSignalSpy ended(widget.get(), &MainWidget::auditioningSettingEnded);
    // Three views take four presets: p1 and p2 fill the targets, p3 finds none left and takes the
    // reference view, and p4 replaces p1, the earliest. That makes four presets begun and one
    // ended.
    widget->auditionSetting(QStringLiteral("p1"), true);
    EXPECT_EQ(states(), (QStringList{"r", "p1", "d"}));
    EXPECT_EQ(FakeThumbnailList::row(view(1)->thumbnailModel()), 3);  // the current image
    // It shows the current image (state 3); the blink's first step, 2, comes after 350 ms.
    EXPECT_EQ(view(1)->highlightState(), 3);
    // 400 ms is enough to pass the blink's first step at 350 ms.
    QTest::qWait(400);
    EXPECT_EQ(view(1)->highlightState(), 2);
    widget->auditionSetting(QStringLiteral("p2"), false);
    QTest::qWait(5);
    EXPECT_EQ(states(), (QStringList{"r", "p1", "p2"}));
    widget->auditionSetting(QStringLiteral("p3"), false);
    QTest::qWait(5);
    EXPECT_EQ(states(), (QStringList{"p3", "p1", "p2"}));
    EXPECT_EQ(widget->latestAuditionedSettingId(), QStringLiteral("p3"));
    widget->auditionSetting(QStringLiteral("p4"), false);
    EXPECT_EQ(states(), (QStringList{"p3", "p4", "p2"}));
    EXPECT_EQ(began.size(), 4);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.first().first().toString(), QStringLiteral("p1"));
}

TEST_F(MainWidgetAuditionTest, DiscardEmptiesTheViewAndApplyHandsThePresetOn)
{
    // Without a preset id the audition layout opens with its target still waiting, and p1 then
    // fills it.
    widget->auditionSetting(QString(), false);
    widget->auditionSetting(QStringLiteral("p1"), false);
    ASSERT_EQ(states(), (QStringList{"r", "p1"}));
    QSignalSpy ended(widget.get(), &MainWidget::auditioningSettingEnded);
    click(1, "discardButton");
    EXPECT_EQ(states(), (QStringList{"r", "d"}));
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.first().first().toString(), QStringLiteral("p1"));

    // Discarding left a drop target behind, so p2 goes there and not onto the reference.
    widget->auditionSetting(QStringLiteral("p2"), false);
    QSignalSpy applied(widget.get(), &MainWidget::presetApplied);
    // Applying does two things: it closes the audition layout and hands on the id of the clicked
    // view's preset.
    click(1, "applyButton");
    EXPECT_EQ(widget->layout(), MainWidget::Single);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.first().first().toString(), QStringLiteral("p2"));
    EXPECT_FALSE(widget->isAuditioning());
}

TEST_F(MainWidgetAuditionTest, LeavingAQuadOfAuditionsAsksFirst)
{
    widget->setLayout(MainWidget::Quad);
    widget->endAuditioning();
    widget->auditionSetting(QStringLiteral("p1"), false);
    widget->auditionSetting(QStringLiteral("p2"), false);
    list.select({3, 4});
    QStringList asked;
    // Plays the user by pressing the button with the given text while the box is asking. Cancel
    // has to make setLayout() return false and leave the Quad as it was.
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        asked << box.windowTitle();
        for (QAbstractButton* button : box.buttons())
            if (button->text() == QStringLiteral("Cancel"))
                button->click();
    });
    EXPECT_FALSE(widget->setLayout(MainWidget::Single));
    EXPECT_EQ(asked, QStringList{"Discard Presets"});
    EXPECT_EQ(widget->layout(), MainWidget::Quad);
    LvMessageBox::setAnswerer([](LvMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            if (button->text() == QStringLiteral("Discard and Continue"))
                button->click();
    });
    // Created after the refused attempt, so it counts the signal of the accepted one alone.
    QSignalSpy finishedSpy(widget.get(), &MainWidget::auditioningFinished);
    EXPECT_TRUE(widget->setLayout(MainWidget::Single));
    EXPECT_EQ(finishedSpy.size(), 1);
    EXPECT_FALSE(widget->isAuditioning());
}

TEST_F(MainWidgetAuditionTest, APresetDroppedOnANormalViewIsAppliedAtOnce)
{
    widget->setLayout(MainWidget::Vertical);
    QSignalSpy applied(widget.get(), &MainWidget::presetApplied);
    // Emitting the view's own signal stands for the drop. Vertical shows items 3 and 4, so view
    // 1's item 4 has to become current before the preset is applied.
    emit view(1)->presetDropped(QStringLiteral("p9"));
    EXPECT_EQ(list.current, 4);  // view 1's item, not selected before
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.first().first().toString(), QStringLiteral("p9"));
    // While auditioning, a drop on the target auditions instead; view 1
    // shows the current item, so it is the reference.
    widget->auditionSetting(QString(), false);
    ASSERT_EQ(states(), (QStringList{"d", "r"}));
    emit view(0)->presetDropped(QStringLiteral("p8"));
    EXPECT_EQ(states(), (QStringList{"p8", "r"}));
    // Still the one from before: a drop on a target is a trial and applies nothing.
    EXPECT_EQ(applied.size(), 1);
}

TEST_F(MainWidgetAuditionTest, NoViewIsFreedWhileAuditioning)
{
    widget->auditionSetting(QString(), false);
    widget->auditionSetting(QStringLiteral("p1"), false);
    // The click ends p1's trial but does not release the view. It goes back to being a drop target
    // and stays pinned, so the list cannot fill it with an ordinary item.
    click(1, "pinButton");  // the user tries to unpin the auditioning view
    EXPECT_TRUE(view(1)->isPinned());
    EXPECT_EQ(states(), (QStringList{"r", "d"}));
}

}  // namespace
