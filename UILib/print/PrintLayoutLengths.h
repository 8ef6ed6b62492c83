#pragma once

#include <QSizeF>

// The lengths of a print layout along the page's two axes, in the dialog's
// unit: four margins, the rows and columns of the grid and the spacings
// between them. Along each axis margins, spacings and cells fill the page
// exactly, so the cell sizes are derived; with Keep Square a change of one
// length moves others so that the cells stay square. Every change ends with
// each length inside the page (margins in [0, page], spacings in [0, room]),
// so a derived cell is never negative.
class PrintLayoutLengths
{
public:
    enum Side { Left, Right, Top, Bottom };

    static constexpr int MaximumCount = 10;

    explicit PrintLayoutLengths(const QSizeF& page = QSizeF(8.5, 11.0));

    QSizeF page() const { return page_; }
    double margin(Side side) const { return margins_[side]; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    double rowSpacing() const { return rowSpacing_; }
    double columnSpacing() const { return columnSpacing_; }
    bool keepSquare() const { return keepSquare_; }

    double cellWidth() const;
    double cellHeight() const;
    // The largest spacing and cell along an axis for the current margins.
    double rowSpacingMaximum() const;
    double columnSpacingMaximum() const;
    double cellHeightMaximum() const;
    double cellWidthMaximum() const;

    // Plain setters: no Keep Square rule, lengths kept inside the page.
    void setMargins(double left, double right, double top, double bottom);
    void setKeepSquare(bool keep) { keepSquare_ = keep; }
    // A page of another size in another unit: margins and spacings scale
    // by the ratio of the page sizes.
    void changeUnit(const QSizeF& page);
    // The page changed size in the same unit (a new paper); lengths that no
    // longer fit are lowered.
    void setPage(const QSizeF& page);

    // The user's edits, with the Keep Square rules.
    void editMargin(Side side, double value);
    void editRows(int rows);
    void editColumns(int columns);
    void editRowSpacing(double spacing);
    void editColumnSpacing(double spacing);
    void editCellHeight(double height);
    void editCellWidth(double width);

private:
    // One axis seen through references, so that each rule is written once.
    struct Axis
    {
        double& nearMargin;
        double& farMargin;
        int& count;
        double& spacing;
        double extent;
    };
    Axis horizontal();
    Axis vertical();
    static double cell(const Axis& axis);
    static double spacingMaximum(const Axis& axis);
    static double cellMaximum(const Axis& axis);

    void editCount(Axis axis, Axis other, int count);
    void editSpacing(Axis axis, Axis other, double spacing);
    void editCell(Axis axis, Axis other, double size);
    void matchCell(Axis other, double size);
    void keepInsidePage();

    QSizeF page_;
    double margins_[4] = { 0, 0, 0, 0 };
    int rows_ = 1;
    int columns_ = 1;
    double rowSpacing_ = 0;
    double columnSpacing_ = 0;
    bool keepSquare_ = false;
};
