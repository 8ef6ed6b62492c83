#pragma once

#include <gtest/gtest.h>

#include <QColor>

namespace amplon::test {

// Each of shown's three colours within tolerance of expected's.
inline void ExpectColour(QColor const& shown, QColor const& expected, int tolerance, char const* where)
{
    EXPECT_NEAR(shown.red(), expected.red(), tolerance) << where;
    EXPECT_NEAR(shown.green(), expected.green(), tolerance) << where;
    EXPECT_NEAR(shown.blue(), expected.blue(), tolerance) << where;
}

} // namespace amplon::test
