/*
 * Checks how numbers kept under a name in the shared settings advance, come back and reset. Each
 * test clears its own settings group before building a generator, and two of them then build a
 * second generator of the same name to see what was stored. The group names differ, so leftovers
 * of one test do not reach another.
 */
#include "SequenceGenerator.h"

#include "SharedSettings.h"

#include <gtest/gtest.h>

namespace {

// The shared settings file of the test home, without this generator's group.
void forget(const QString& name)
{
    SharedSettings::updateFilePath();
    SharedSettings settings;
    settings.remove("SequenceGenerator-" + name);
}

} // namespace

TEST(SequenceGenerator, NumbersSurviveARestart)
{
    forget("Restart");
    {
        // The inner scope destroys this generator before the second one is built. No commit is
        // called, so the numbers read back below must be stored without one.
        SequenceGenerator generator("Restart");
        EXPECT_EQ(generator.objectName(), QString("SequenceGenerator-Restart"));
        EXPECT_TRUE(generator.sequences().isEmpty());
        EXPECT_EQ(generator.startingNumber("unknown"), 1);
        EXPECT_TRUE(generator.sequences().isEmpty());
        EXPECT_EQ(generator.next("id"), 1);
        EXPECT_EQ(generator.next("id"), 2);
        EXPECT_EQ(generator.next("id"), 3);
        EXPECT_EQ(generator.startingNumber("id"), 4);
        generator.setStartingNumber("otherId", 99);
    }
    SequenceGenerator again("Restart");
    EXPECT_EQ(again.sequences().size(), 2);
    EXPECT_EQ(again.startingNumber("id"), 4);
    EXPECT_EQ(again.startingNumber("otherId"), 99);
}

TEST(SequenceGenerator, RevertDropsWhatWasNotCommitted)
{
    forget("Revert");
    SequenceGenerator generator("Revert");
    generator.setStartingNumber("id", 99);
    generator.commit();
    generator.setStartingNumber("id", 101);
    generator.setStartingNumber("otherId", 111);
    generator.revert();
    EXPECT_EQ(generator.sequences().size(), 1);
    EXPECT_EQ(generator.startingNumber("id"), 99);
    // A negative start is not handed out: after -5 the next number is 0.
    generator.setStartingNumber("id", -5);
    EXPECT_EQ(generator.next("id"), 0);
}

TEST(SequenceGenerator, AutoResetSequencesStartAgainAtEveryCommit)
{
    forget("Reset");
    {
        SequenceGenerator generator("Reset");
        generator.setAutoReset("a", true);
        EXPECT_TRUE(generator.isAutoReset("a"));
        EXPECT_EQ(generator.next("a"), 1);
        EXPECT_EQ(generator.next("a"), 2);
        generator.commit();
        EXPECT_EQ(generator.startingNumber("a"), 1);
    }
    SequenceGenerator again("Reset");
    EXPECT_TRUE(again.isAutoReset("a"));
    EXPECT_EQ(again.startingNumber("a"), 1);
    EXPECT_EQ(again.next("a"), 1);
    again.setAutoReset("a", false);
    // The call of next above gave 1 and moved the counter to 2. With auto reset off, commit leaves
    // that 2 instead of going back to 1.
    EXPECT_EQ(again.startingNumber("a"), 2);
    again.commit();
    EXPECT_EQ(again.startingNumber("a"), 2);
}
