// Key contexts held by one grabber at a time.
#include "ContextGrabber.h"
#include "ContextGrabberTable.h"

#include <gtest/gtest.h>


#include <memory>

namespace {

TEST(ContextGrabber, TheLastToGrabHoldsTheContextAndOnlyTheHolderReleasesIt)
{
    // Declared before the grabbers on the stack, so it outlives them: a grabber takes its entry
    // out of the table when it is destroyed.
    ContextGrabberTable table;
    QObject owner;
    auto* a = new ContextGrabber(&table, QStringLiteral("Delete"), &owner);
    auto* b = new ContextGrabber(&table, QStringLiteral("Delete"), &owner);
    // Building a grabber claims nothing; the context has no holder until grab().
    EXPECT_EQ(table.grabber(QStringLiteral("Delete")), nullptr);
    a->grab();
    // Grabbing again while holding changes nothing.
    a->grab();
    EXPECT_TRUE(a->isGrabbing());
    b->grab();
    EXPECT_FALSE(a->isGrabbing());
    EXPECT_TRUE(b->isGrabbing());
    // "a" lost the context to "b", so its release must leave the entry alone.
    a->release();
    EXPECT_EQ(table.grabber(QStringLiteral("Delete")), b);
    b->release();
    EXPECT_EQ(table.grabber(QStringLiteral("Delete")), nullptr);

    // Destroyed while holding: the entry goes with it; otherwise nothing.
    b->grab();
    // Deleting a grabber that does not hold the context leaves the holder in place. Explicit
    // deletes are fine here, as a child leaves its parent's list when it goes.
    delete a;
    EXPECT_EQ(table.grabber(QStringLiteral("Delete")), b);
    delete b;
    EXPECT_EQ(table.grabber(QStringLiteral("Delete")), nullptr);

    // The sender hands the key on; the grabber's owner acts.
    ContextGrabber arrows(&table, QStringLiteral("Arrows"), nullptr);
    arrows.grab();
    QList<QPair<int, Qt::KeyboardModifiers>> requested;
    QObject::connect(&arrows, &ContextGrabber::actionRequested,
                     [&requested](int key, Qt::KeyboardModifiers modifiers) { requested.append({key, modifiers}); });
    // The sender knows only the context's name and finds the holder through the table.
    table.grabber(QStringLiteral("Arrows"))->requestAction(Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.at(0).first, int(Qt::Key_Left));
    EXPECT_EQ(requested.at(0).second, Qt::ShiftModifier);
}

} // namespace
