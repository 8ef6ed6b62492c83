/*
 * Checks how margins and spacings in page units become cell rectangles in printer pixels, and how
 * cells are numbered over pages. The geometry is computed from a filled input, then asked for
 * rectangles, sizes and the cell under a point. Page counts and cell ranges come from static
 * functions that need no geometry. Pages count from 1, cells from 0 through the whole document.
 */
#include "PrintPageGeometry.h"

#include <gtest/gtest.h>

namespace {

// A letter sheet at 300 dpi: 2550 x 3300 printer pixels.
PrintPageGeometry::Input letterAt300()
{
    PrintPageGeometry::Input input;
    // Both rectangles describe the same sheet: 2550 / 8.5 and 3300 / 11 are both 300, so half a
    // unit is 150 pixels.
    input.pageUnits = QRectF(0, 0, 8.5, 11.0);
    input.pagePixels = QRectF(0, 0, 2550, 3300);
    input.resolution = 300;
    input.screenResolution = 96;
    return input;
}

} // namespace

TEST(PrintPageGeometry, OneCellIsThePrintableRectangle)
{
    PrintPageGeometry::Input input = letterAt300();
    input.left = input.right = input.top = input.bottom = 0.5;
    const PrintPageGeometry geometry(input);
    EXPECT_EQ(geometry.printablePixels(), QRectF(150, 150, 2250, 3000));
    EXPECT_EQ(geometry.cellRect(0), QRectF(150, 150, 2250, 3000));
    EXPECT_EQ(geometry.cellSize(), QSize(2250, 3000));
    // 2250 x 96 / 300 = 720, 3000 x 96 / 300 = 960
    EXPECT_EQ(geometry.screenCellSize(), QSize(720, 960));
    // Ten screen pixels: qRound(3000 / 96) = 31
    EXPECT_EQ(geometry.minimumCellSize(), QSize(31, 31));
}

TEST(PrintPageGeometry, TwoByTwoCellsWithSpacing)
{
    PrintPageGeometry::Input input = letterAt300();
    input.left = input.right = input.top = input.bottom = 0.5;
    input.rows = input.columns = 2;
    input.rowSpacing = input.columnSpacing = 0.25;
    const PrintPageGeometry geometry(input);
    // spacing 0.25 in = 75 px; (2250 - 75) / 2 = 1087, (3000 - 75) / 2 = 1462
    EXPECT_EQ(geometry.cellSize(), QSize(1087, 1462));
    // Halves are cut off: 2175 / 2 is 1087.5, so the second column ends at 2399, one pixel short
    // of the right margin.
    EXPECT_EQ(geometry.cellRect(0), QRectF(150, 150, 1087, 1462));
    EXPECT_EQ(geometry.cellRect(3), QRectF(150 + 1087 + 75, 150 + 1462 + 75, 1087, 1462));
    // Cell 5 of the document is cell 1 of its page.
    EXPECT_EQ(geometry.cellRect(5), geometry.cellRect(1));
    // The second column begins at 150 + 1087 + 75 = 1312, so x = 1400 is in cell 1 of page 2,
    // which is 4 + 1 = 5 in the document.
    EXPECT_EQ(geometry.cellAt(2, QPointF(1400, 200), 6, false), 5);
    // The gap between the columns runs from 1237 to 1312, and a point in it belongs to no cell.
    EXPECT_EQ(geometry.cellAt(1, QPointF(1270, 200), 6, false), -1);
}

TEST(PrintPageGeometry, MarginsPastTheSheetLeaveAnEmptyAreaAndMinimumCellsStayOnIt)
{
    PrintPageGeometry::Input input = letterAt300();
    // The side margins add up to 11 on a sheet 8.5 wide. Below the top margin at most 300 pixels
    // remain, 30 for each row and less than the minimum of 31. Ten rows of 31 starting at 3000
    // would end at 3310, so they have to move up.
    input.left = 2.0;
    input.right = 9.0;
    input.rows = 10;
    input.top = 10.0;
    const PrintPageGeometry geometry(input);
    EXPECT_EQ(geometry.printablePixels().width(), 0);
    EXPECT_EQ(geometry.cellSize(), QSize(31, 31));
    // The last of ten minimum rows ends on the sheet's bottom edge.
    EXPECT_LE(geometry.cellRect(9).bottom(), 3300);
    EXPECT_GE(geometry.cellRect(9).top(), 0);
}

TEST(PrintPageGeometry, PagesAndTheirCells)
{
    // Five items at four to a page need a second, partly filled page. With the flag set each item
    // takes a page of its own.
    EXPECT_EQ(PrintPageGeometry::pageCount(5, 4, false), 2);
    EXPECT_EQ(PrintPageGeometry::pageCount(5, 4, true), 5);
    EXPECT_EQ(PrintPageGeometry::pageCount(5, 1, false), 5);
    int first = 0;
    int last = 0;
    PrintPageGeometry::pageCellRange(2, 5, 4, false, first, last);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 4);
    // With the flag set page 2 uses all its cells, 4 to 7; without it the range stops at the last
    // item, 4.
    PrintPageGeometry::pageCellRange(2, 5, 4, true, first, last);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 7);
}
