#include "RawColourQuery.h"

#include "ConsoleLines.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

// A reader that throws, whatever it throws, is logged under the value it was
// asked for and ends the query with false; one that answers is not logged.
TEST(RawColourQuery, AReaderThatThrowsIsLoggedUnderTheValueAsked)
{
    const struct Case {
        const char* value;
        std::function<void()> ask;
        bool answered;
        const char* line;
    } cases[] = {
        {RawColourQuery::kCameraNeutral, [] { throw std::runtime_error("bad tag"); }, false,
         "Image /p/IMG_1.nef threw exception while reading camNeutral"},
        {RawColourQuery::kWhitePoint, [] { throw std::bad_alloc(); }, false,
         "Image /p/IMG_1.nef threw exception while reading WhiteXY"},
        {RawColourQuery::kWhitePoint, [] { throw 7; }, false, "Image /p/IMG_1.nef threw exception while reading WhiteXY"},
        {RawColourQuery::kCameraNeutral, [] {}, true, nullptr},
    };
    for (const Case& c : cases) {
        ConsoleLines log;
        EXPECT_EQ(RawColourQuery::run(QStringLiteral("/p/IMG_1.nef"), c.value, c.ask), c.answered) << c.value;
        if (c.line)
            EXPECT_EQ(log.count(QString::fromLatin1(c.line)), 1) << log.text().toStdString();
        else
            EXPECT_LE(log.count(QStringLiteral("threw exception")), 0);
    }
}

} // namespace
