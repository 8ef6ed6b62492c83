/*
 * Converts a layout given in page units into whole-pixel cell sizes and spacings once, in the
 * constructor, and then answers position and paging questions from those stored results. Cell
 * indexes run through the whole document, row by row and page after page, so cellRect() reduces
 * them to one page while pageCellRange() says which of them a page holds. cellAt() combines the
 * two to find the cell under a point.
 */
#include "PrintPageGeometry.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

int roundAway(double value)
{
    return int(std::round(value));
}

} // namespace

PrintPageGeometry::PrintPageGeometry(const Input& input)
    : input_(input)
{
    // At least one row and column keeps the later divisions and the modulo in cellRect() from
    // dividing by zero.
    input_.rows = std::max(1, input_.rows);
    input_.columns = std::max(1, input_.columns);
    const QRectF units = input_.pageUnits;
    const QRectF pixels = input_.pagePixels;
    const double sx = units.width() > 0 ? pixels.width() / units.width() : 0;
    const double sy = units.height() > 0 ? pixels.height() / units.height() : 0;
    // Margins that run past the sheet leave an empty printable area, never
    // a negative one.
    const double left = qBound(0.0, input_.left, std::max(0.0, units.width()));
    const double right = qBound(0.0, input_.right, std::max(0.0, units.width() - left));
    const double top = qBound(0.0, input_.top, std::max(0.0, units.height()));
    const double bottom = qBound(0.0, input_.bottom, std::max(0.0, units.height() - top));
    printableUnits_ = units.adjusted(left, top, -right, -bottom);
    printablePixels_ = pixels.adjusted(left * sx, top * sy, -right * sx, -bottom * sy);

    const int res = std::max(1, input_.resolution);
    const int screen = std::max(1, input_.screenResolution);
    // Ten screen pixels in printer pixels: at 300 and 96 dpi, 3000 / 96 = 31.25, rounded to 31.
    const int minimum = qRound(double(qRound(10.0 * res)) / screen);
    minimumCellSize_ = QSize(minimum, minimum);
    const QRect whole = printablePixels_.toAlignedRect();
    if (input_.rows == 1 && input_.columns == 1) {
        cellSize_ = QSize(std::max(whole.width(), minimum), std::max(whole.height(), minimum));
    } else {
        const double ux = printableUnits_.width() > 0 ? printablePixels_.width() / printableUnits_.width() : 0;
        const double uy = printableUnits_.height() > 0 ? printablePixels_.height() / printableUnits_.height() : 0;
        rowSpacingPixels_ = std::max(0, roundAway(input_.rowSpacing * uy));
        columnSpacingPixels_ = std::max(0, roundAway(input_.columnSpacing * ux));
        // Integer division drops the remainder, so up to columns - 1 pixels stay unused: 2400 wide
        // with three columns and spacings of 10 gives 2380 / 3 = 793.
        const int width = (whole.width() - columnSpacingPixels_ * (input_.columns - 1)) / input_.columns;
        const int height = (whole.height() - rowSpacingPixels_ * (input_.rows - 1)) / input_.rows;
        cellSize_ = QSize(std::max(width, minimum), std::max(height, minimum));
    }
    screenCellSize_ = QSize(qRound(double(qRound(cellSize_.width() * double(screen))) / res),
                            qRound(double(qRound(cellSize_.height() * double(screen))) / res));
}

QRectF PrintPageGeometry::cellRect(int index) const
{
    const int rows = input_.rows;
    const int columns = input_.columns;
    // A single cell gets the exact printable rectangle, which can be smaller than cellSize_ when
    // that was raised to the minimum.
    if (rows == 1 && columns == 1)
        return printablePixels_;
    // The index must not be negative. With two rows of three, index 7 becomes 1: first row, second
    // column.
    const int k = index % (rows * columns);
    const int r = k / columns;
    const int c = k % columns;
    const QRectF page = input_.pagePixels;
    const int cw = cellSize_.width();
    const int ch = cellSize_.height();
    // Cells raised to the minimum size are pushed back from the sheet's edge.
    const double x = std::min(printablePixels_.x() + c * (cw + columnSpacingPixels_),
                              page.right() - minimumCellSize_.width() * (columns - c)
                                  - columnSpacingPixels_ * (columns - c - 1));
    // The limit leaves room below for this row and those after it at minimum height, with their
    // spacings. For a page bottom of 3000, a minimum of 31, two rows and a spacing of 10, the
    // first row starts at 2928 at the latest.
    const double y = std::min(printablePixels_.y() + r * (ch + rowSpacingPixels_),
                              page.bottom() - minimumCellSize_.height() * (rows - r)
                                  - rowSpacingPixels_ * (rows - r - 1));
    return QRectF(x, y, cw, ch);
}

int PrintPageGeometry::cellAt(int page, const QPointF& pos, int imageCount, bool repeatPerPage) const
{
    int first = 0;
    int last = -1;
    pageCellRange(page, imageCount, cellsPerPage(), repeatPerPage, first, last);
    // Cells raised to the minimum can overlap, and then the lowest index wins.
    for (int i = first; i <= last; ++i) {
        if (cellRect(i).contains(pos))
            return i;
    }
    return -1;
}

int PrintPageGeometry::pageCount(int imageCount, int cellsPerPage, bool repeatPerPage)
{
    if (repeatPerPage || cellsPerPage < 2)
        return imageCount;
    // Rounds up: seven images at four per page need (7 + 3) / 4 = 2 pages.
    return (imageCount + cellsPerPage - 1) / cellsPerPage;
}

void PrintPageGeometry::pageCellRange(int page, int imageCount, int cellsPerPage, bool repeatPerPage, int& first,
                                      int& last)
{
    // Page 2 with four cells and seven images covers 4 to 6. When images repeat, the page stays
    // full whatever imageCount is.
    first = cellsPerPage * (page - 1);
    last = cellsPerPage * page - 1;
    if (!repeatPerPage)
        last = std::min(last, imageCount - 1);
}
