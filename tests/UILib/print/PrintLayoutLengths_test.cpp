/*
 * Checks how a page is divided into margins, spacings and equal cells, with and without square
 * cells. Each test starts from a letter sheet, applies edits and compares the lengths with values
 * worked out by hand or with limits the object itself reports. The edits build on one another, so
 * their order is part of a case. Comparisons allow 1e-9 because the lengths are doubles.
 */
#include "PrintLayoutLengths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Side = PrintLayoutLengths::Side;

// A letter sheet in inches with quarter-inch margins all round.
PrintLayoutLengths letter(bool keepSquare)
{
    PrintLayoutLengths lengths(QSizeF(8.5, 11.0));
    lengths.setMargins(0.25, 0.25, 0.25, 0.25);
    lengths.setKeepSquare(keepSquare);
    return lengths;
}

void expectInsidePage(const PrintLayoutLengths& lengths)
{
    // The cast relies on the four sides having the values 0 to 3. The index goes into the message
    // so that a failure tells which side went negative.
    for (int side = 0; side < 4; ++side)
        EXPECT_GE(lengths.margin(Side(side)), 0.0) << side;
    EXPECT_LE(lengths.margin(Side::Left) + lengths.margin(Side::Right), lengths.page().width() + 1e-9);
    EXPECT_LE(lengths.margin(Side::Top) + lengths.margin(Side::Bottom), lengths.page().height() + 1e-9);
    EXPECT_GE(lengths.rowSpacing(), 0.0);
    EXPECT_GE(lengths.columnSpacing(), 0.0);
    // Cell sizes may fall below zero by a rounding error, as they come from subtraction and
    // division; margins and spacings must not.
    EXPECT_GE(lengths.cellWidth(), -1e-9);
    EXPECT_GE(lengths.cellHeight(), -1e-9);
}

} // namespace

TEST(PrintLayoutLengths, CellsFillThePageBetweenMarginsAndSpacings)
{
    PrintLayoutLengths lengths = letter(false);
    lengths.editColumns(3);
    lengths.editColumnSpacing(0.5);
    // Only the left margin is edited; the right one has to stay at 0.25 for the width below to
    // come out.
    lengths.editMargin(Side::Left, 1.0);
    // (8.5 - 1 - 0.25 - 2 x 0.5) / 3
    EXPECT_NEAR(lengths.cellWidth(), 6.25 / 3, 1e-9);
    // (11 - 0.5) / 1
    EXPECT_NEAR(lengths.cellHeight(), 10.5, 1e-9);
}

TEST(PrintLayoutLengths, KeepSquareGoingToTwoRowsCentresTheSingleColumn)
{
    PrintLayoutLengths lengths = letter(true);
    lengths.editRows(2);
    // Cells are (11 - 0.5) / 2 = 5.25 high and 8 wide; the width comes down
    // to 5.25 with margins of (8.5 - 5.25) / 2 = 1.625.
    EXPECT_NEAR(lengths.margin(Side::Left), 1.625, 1e-9);
    EXPECT_NEAR(lengths.margin(Side::Right), 1.625, 1e-9);
    EXPECT_NEAR(lengths.cellWidth(), 5.25, 1e-9);
    EXPECT_NEAR(lengths.cellHeight(), 5.25, 1e-9);
}

TEST(PrintLayoutLengths, KeepSquareRowSpacingBelowItsLowestIsRaised)
{
    PrintLayoutLengths lengths = letter(true);
    lengths.editRows(2);
    lengths.editColumns(2);
    // Row spacing maximum 10.5; cell width maximum (8.5 - margins) / 2.
    const double lowest = lengths.rowSpacingMaximum() - 2 * lengths.cellWidthMaximum() / 1;
    // Two square rows can take at most twice the widest cell from the height. What is left must go
    // into the single gap between them, hence the division by 1 above. A smaller spacing would ask
    // for cells higher than they can be wide.
    lengths.editRowSpacing(lowest - 1.0);
    EXPECT_NEAR(lengths.rowSpacing(), std::max(0.0, lowest), 1e-9);
    EXPECT_NEAR(lengths.cellWidth(), lengths.cellHeight(), 1e-9);
    expectInsidePage(lengths);
}

TEST(PrintLayoutLengths, UnitChangeScalesByThePageRatio)
{
    PrintLayoutLengths lengths = letter(false);
    lengths.editMargin(Side::Left, 1.0);
    lengths.changeUnit(QSizeF(215.9, 279.4));
    // 1 x 215.9 / 8.5
    EXPECT_NEAR(lengths.margin(Side::Left), 25.4, 1e-9);
    // Heights scale by their own ratio, 279.4 / 11, which gives 6.35 here.
    EXPECT_NEAR(lengths.margin(Side::Top), 0.25 * 279.4 / 11.0, 1e-9);
}

TEST(PrintLayoutLengths, LengthsThatWouldLeaveThePageAreHeldInside)
{
    struct Case
    {
        const char* name;
        std::function<void(PrintLayoutLengths&)> edit;
    };
    const Case cases[] = {
        { "right margin past the sheet", [](PrintLayoutLengths& l) { l.editMargin(Side::Right, 20.0); } },
        { "negative margin", [](PrintLayoutLengths& l) { l.editMargin(Side::Top, -3.0); } },
        { "spacing past the room", [](PrintLayoutLengths& l) { l.editRows(3); l.editRowSpacing(50.0); } },
        // A square single row as tall as the 10.5 wide landscape cell does
        // not fit a 5 inch high sheet: its margins would go negative.
        { "keep square on a short sheet",
          [](PrintLayoutLengths& l) {
              // The layout begins with one row, so the count goes to 2 first to make the return to
              // 1 a real change.
              l.setPage(QSizeF(11.0, 5.0));
              l.setKeepSquare(true);
              l.editRows(2);
              l.editRows(1);
          } },
        { "keep square margin past the room",
          [](PrintLayoutLengths& l) {
              l.setKeepSquare(true);
              l.editColumns(2);
              l.editMargin(Side::Left, 9.0);
          } },
        { "cell larger than the page", [](PrintLayoutLengths& l) { l.editRows(2); l.editCellHeight(40.0); } },
        { "more rows than allowed", [](PrintLayoutLengths& l) { l.editRows(25); } },
    };
    for (const Case& c : cases) {
        // The helper's checks do not say which edit led to them; the trace adds the case name to
        // each failure.
        SCOPED_TRACE(c.name);
        // A new sheet for each case, so that no edit works on lengths already limited by the one
        // before.
        PrintLayoutLengths lengths = letter(false);
        c.edit(lengths);
        expectInsidePage(lengths);
        EXPECT_LE(lengths.rows(), PrintLayoutLengths::MaximumCount);
    }
}
