/*
 * Solves a page layout in which margins, spacings and cells share a fixed length and the cell is
 * whatever the others leave over. horizontal() and vertical() hand out an Axis whose references
 * point at the members, so one helper serves rows and columns and its assignments change the
 * object directly. An edit that changes anything adjusts the edited axis, in some Keep Square
 * cases the other one too, and then ends in keepInsidePage(), which clamps the result.
 */
#include "PrintLayoutLengths.h"

#include <QtGlobal>

#include <algorithm>

namespace {

PrintLayoutLengths::Side opposite(PrintLayoutLengths::Side side)
{
    switch (side) {
    case PrintLayoutLengths::Left:
        return PrintLayoutLengths::Right;
    case PrintLayoutLengths::Right:
        return PrintLayoutLengths::Left;
    case PrintLayoutLengths::Top:
        return PrintLayoutLengths::Bottom;
    case PrintLayoutLengths::Bottom:
        break;
    }
    return PrintLayoutLengths::Top;
}

} // namespace

PrintLayoutLengths::PrintLayoutLengths(const QSizeF& page)
    : page_(page)
{
}

PrintLayoutLengths::Axis PrintLayoutLengths::horizontal()
{
    // The order must match the fields of Axis. The extent is a copy, unlike the references, so an
    // Axis made before page_ changes keeps the old length.
    return { margins_[Left], margins_[Right], columns_, columnSpacing_, page_.width() };
}

PrintLayoutLengths::Axis PrintLayoutLengths::vertical()
{
    return { margins_[Top], margins_[Bottom], rows_, rowSpacing_, page_.height() };
}

double PrintLayoutLengths::cell(const Axis& axis)
{
    // With a width of 8.5, margins of 0.5, two columns and a spacing of 0.5 this gives (8.5 - 1 -
    // 0.5) / 2 = 3.5.
    return (axis.extent - axis.nearMargin - axis.farMargin - (axis.count - 1) * axis.spacing) / axis.count;
}

double PrintLayoutLengths::spacingMaximum(const Axis& axis)
{
    if (axis.count < 2)
        return 0;
    return std::max(0.0, (axis.extent - axis.nearMargin - axis.farMargin) / (axis.count - 1));
}

double PrintLayoutLengths::cellMaximum(const Axis& axis)
{
    // A single cell may take the whole page because fitting it recentres the margins, while
    // several cells keep their margins and give up spacing instead.
    if (axis.count < 2)
        return axis.extent;
    return std::max(0.0, (axis.extent - axis.nearMargin - axis.farMargin) / axis.count);
}

double PrintLayoutLengths::cellWidth() const
{
    // The cast is needed because Axis holds non-const references; cell() only reads through them.
    return cell(const_cast<PrintLayoutLengths*>(this)->horizontal());
}

double PrintLayoutLengths::cellHeight() const
{
    return cell(const_cast<PrintLayoutLengths*>(this)->vertical());
}

double PrintLayoutLengths::rowSpacingMaximum() const
{
    return spacingMaximum(const_cast<PrintLayoutLengths*>(this)->vertical());
}

double PrintLayoutLengths::columnSpacingMaximum() const
{
    return spacingMaximum(const_cast<PrintLayoutLengths*>(this)->horizontal());
}

double PrintLayoutLengths::cellHeightMaximum() const
{
    return cellMaximum(const_cast<PrintLayoutLengths*>(this)->vertical());
}

double PrintLayoutLengths::cellWidthMaximum() const
{
    return cellMaximum(const_cast<PrintLayoutLengths*>(this)->horizontal());
}

void PrintLayoutLengths::setMargins(double left, double right, double top, double bottom)
{
    margins_[Left] = left;
    margins_[Right] = right;
    margins_[Top] = top;
    margins_[Bottom] = bottom;
    keepInsidePage();
}

void PrintLayoutLengths::changeUnit(const QSizeF& page)
{
    // Both ratios must be taken before page_ is replaced. Going from 8.5 to 215.9 wide gives 25.4,
    // so a margin of 0.5 becomes 12.7. An old size of zero gives a ratio of 0 and clears the
    // lengths.
    const double sx = page_.width() > 0 ? page.width() / page_.width() : 0;
    const double sy = page_.height() > 0 ? page.height() / page_.height() : 0;
    margins_[Left] *= sx;
    margins_[Right] *= sx;
    columnSpacing_ *= sx;
    margins_[Top] *= sy;
    margins_[Bottom] *= sy;
    rowSpacing_ *= sy;
    page_ = page;
    keepInsidePage();
}

void PrintLayoutLengths::setPage(const QSizeF& page)
{
    page_ = page;
    keepInsidePage();
}

void PrintLayoutLengths::editMargin(Side side, double value)
{
    const bool across = side == Left || side == Right;
    double& sender = margins_[side];
    double& facing = margins_[opposite(side)];
    value = std::max(0.0, value);
    if (!keepSquare_) {
        sender = value;
        keepInsidePage();
        return;
    }
    Axis axis = across ? horizontal() : vertical();
    Axis other = across ? vertical() : horizontal();
    const int n = axis.count;
    const int m = other.count;
    const double c = cell(axis);
    const double used = (n - 1) * axis.spacing + n * c;
    // What the two margins hold together now; a value up to this leaves spacings and cells
    // untouched or lets them grow.
    const double room = axis.extent - used;
    if (value > room && n >= 2 && axis.spacing > 0) {
        // The margin eats into the spacings first.
        const double excess = value - room;
        const double spacings = (n - 1) * axis.spacing;
        // With extent 10, margins of 1, two cells of 3 and a spacing of 2, room is 2. A margin of
        // 3 has an excess of 1 and lowers the spacing to 1; a margin of 5 stops at 4 with no
        // spacing left. The cells stay at 3 either way.
        if (excess > spacings) {
            axis.spacing = 0;
            sender = spacings + room;
        } else {
            axis.spacing -= excess / (n - 1);
            sender = value;
        }
        facing = 0;
    } else if (value > room) {
        // Then into the cells, and the other axis follows the smaller cell.
        const double shrink = std::min(c * std::min(rows_, columns_), value - room);
        // Limiting the shrink to c times the smaller count keeps this from going negative, as that
        // is at most n * c.
        const double smaller = (used - shrink - (n - 1) * axis.spacing) / n;
        matchCell(other, smaller);
        sender = shrink + room;
        facing = 0;
    } else {
        const double available = axis.extent - value - facing;
        // The margin was lowered, so the cells may grow until either axis runs out, and what
        // remains goes to the spacings. The other axis's cells are taken to be c long as well.
        if (available > used && n >= 2 && m >= 2) {
            const double otherExtent = (m - 1) * other.spacing + m * c;
            const double square = std::min(otherExtent / m, (available - (n - 1) * axis.spacing) / n);
            axis.spacing = std::max(0.0, (available - n * square) / (n - 1));
            other.spacing = std::max(0.0, (otherExtent - m * square) / (m - 1));
        } else {
            // Cells and spacing keep their size, and the opposite margin absorbs the change: 1 and
            // 1 become 1.5 and 0.5.
            facing = axis.extent - value - used;
        }
        sender = value;
    }
    keepInsidePage();
}

void PrintLayoutLengths::matchCell(Axis other, double size)
{
    if (other.count < 2)
        other.farMargin = other.extent - other.nearMargin - size;
    else
        other.spacing = (other.extent - other.nearMargin - other.farMargin - other.count * size) / (other.count - 1);
}

// Brings an axis's cells to size: one cell is centred between equal
// margins, several are spread by the spacing.
static void squareAxisTo(double& nearMargin, double& farMargin, int count, double& spacing, double extent,
                         double spacingMax, double size)
{
    if (count < 2) {
        nearMargin = (extent - size) * 0.5;
        farMargin = nearMargin;
    } else {
        // spacingMax is the room divided by the gaps, so room 9 with three cells of 2 gives 4.5 -
        // 3 = 1.5.
        spacing = spacingMax - count * size / (count - 1);
    }
}

void PrintLayoutLengths::editRows(int rows)
{
    editCount(vertical(), horizontal(), rows);
}

void PrintLayoutLengths::editColumns(int columns)
{
    editCount(horizontal(), vertical(), columns);
}

void PrintLayoutLengths::editCount(Axis axis, Axis other, int count)
{
    count = qBound(1, count, MaximumCount);
    if (count == axis.count)
        return;
    axis.count = count;
    keepInsidePage();
    if (!keepSquare_)
        return;
    const double mine = cell(axis);
    const double theirs = cell(other);
    if (count < 2) {
        axis.nearMargin = (axis.extent - theirs) * 0.5;
        axis.farMargin = axis.nearMargin;
    } else if (mine < theirs) {
        // The larger cell is the one that gives way. Going from one to two columns on an empty 8.5
        // by 11 page makes them 4.25 wide, so the single row gets margins of (11 - 4.25) / 2 =
        // 3.375.
        squareAxisTo(other.nearMargin, other.farMargin, other.count, other.spacing, other.extent,
                     spacingMaximum(other), mine);
    } else {
        squareAxisTo(axis.nearMargin, axis.farMargin, axis.count, axis.spacing, axis.extent, spacingMaximum(axis),
                     theirs);
    }
    keepInsidePage();
}

void PrintLayoutLengths::editRowSpacing(double spacing)
{
    editSpacing(vertical(), horizontal(), spacing);
}

void PrintLayoutLengths::editColumnSpacing(double spacing)
{
    editSpacing(horizontal(), vertical(), spacing);
}

void PrintLayoutLengths::editSpacing(Axis axis, Axis other, double spacing)
{
    if (axis.count < 2)
        return;
    spacing = std::max(0.0, spacing);
    const double maximum = spacingMaximum(axis);
    if (keepSquare_) {
        // The spacing at which this axis's cell equals the largest the other axis can hold. With
        // room 8, two cells and a limit of 3 it is 8 - 6 = 2, so a spacing of 0 is raised to 2.
        const double lowest = maximum - axis.count * cellMaximum(other) / (axis.count - 1);
        spacing = std::max(spacing, lowest);
        const double size = (axis.count - 1) * (maximum - spacing) / axis.count;
        squareAxisTo(other.nearMargin, other.farMargin, other.count, other.spacing, other.extent,
                     spacingMaximum(other), size);
    }
    axis.spacing = spacing;
    keepInsidePage();
}

void PrintLayoutLengths::editCellHeight(double height)
{
    editCell(vertical(), horizontal(), height);
}

void PrintLayoutLengths::editCellWidth(double width)
{
    editCell(horizontal(), vertical(), width);
}

void PrintLayoutLengths::editCell(Axis axis, Axis other, double size)
{
    size = std::max(0.0, size);
    if (keepSquare_)
        size = std::min(size, cellMaximum(other));
    if (axis.count < 2) {
        axis.nearMargin = (axis.extent - size) * 0.5;
        axis.farMargin = axis.nearMargin;
    } else {
        // A size too large for the room makes this negative; keepInsidePage() then sets it to 0.
        axis.spacing = (axis.extent - axis.nearMargin - axis.farMargin - axis.count * size) / (axis.count - 1);
    }
    keepInsidePage();
}

void PrintLayoutLengths::keepInsidePage()
{
    for (Axis axis : { horizontal(), vertical() }) {
        const double extent = std::max(0.0, axis.extent);
        // The near margin is settled first and the far one gets what is left: 6 and 5 on a width
        // of 8.5 become 6 and 2.5. The spacing comes last because its maximum depends on both
        // margins.
        axis.nearMargin = qBound(0.0, axis.nearMargin, extent);
        axis.farMargin = qBound(0.0, axis.farMargin, extent - axis.nearMargin);
        axis.spacing = axis.count < 2 ? 0.0 : qBound(0.0, axis.spacing, spacingMaximum(axis));
    }
}
