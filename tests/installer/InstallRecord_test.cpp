#include "InstallRecord.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

namespace {

// The record lies in a folder its user can write, so each line is outside
// input: a path is taken only whole, from "/". Qt takes a name opening with
// ":" for one of its resources, and a relative one would be resolved
// against the working folder.
TEST(InstallRecord, TakesOnlyWholePathsFromTheRoot)
{
    struct Case {
        QByteArray path;
        bool taken;
    };
    const Case cases[] = {
        {"/x", true},
        {"/a/../b", true},   // whole; the removal refuses what is not clean
        {":x", false},
        {":/x", false},
        {"x", false},
        {"//x", false},
    };
    const QByteArray checksum(64, 'a');
    for (const Case& c : cases) {
        for (const QByteArray& tag : {checksum, QByteArray("folder"), QByteArray("link")}) {
            SCOPED_TRACE((c.path + " " + tag).toStdString());
            QStringList skipped;
            const InstallRecord record
                = InstallRecord::parse(c.path + '\n', "prefix /p\n" + tag + ' ' + c.path + '\n', &skipped);
            EXPECT_EQ(record.entries.size(), c.taken ? 1 : 0);
            EXPECT_EQ(skipped.isEmpty(), c.taken) << skipped.join('\n').toStdString();
        }
        SCOPED_TRACE(("prefix " + c.path).toStdString());
        const InstallRecord record = InstallRecord::parse({}, "prefix " + c.path + '\n', nullptr);
        EXPECT_EQ(record.prefix, c.taken ? QString::fromUtf8(c.path) : QString());
    }
}

} // namespace
