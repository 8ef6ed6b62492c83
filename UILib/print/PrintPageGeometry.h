#pragma once

#include <QRectF>
#include <QSize>

// Where the cells of a print layout lie on the printer's sheet, in printer
// pixels: the printable rectangle inside the margins, the cell size (never
// below ten screen pixels), the rectangle of any cell of the document, and
// how many pages the document has.
class PrintPageGeometry
{
public:
    struct Input
    {
        QRectF pageUnits;   // the sheet in the dialog's unit
        QRectF pagePixels;  // the sheet in printer pixels
        double left = 0, right = 0, top = 0, bottom = 0;  // margins, unit
        int rows = 1, columns = 1;
        double rowSpacing = 0, columnSpacing = 0;          // unit
        int resolution = 300;                              // printer dpi
        int screenResolution = 96;
    };

    explicit PrintPageGeometry(const Input& input);

    QRectF printableUnits() const { return printableUnits_; }
    QRectF printablePixels() const { return printablePixels_; }
    QSize cellSize() const { return cellSize_; }
    QSize screenCellSize() const { return screenCellSize_; }
    QSize minimumCellSize() const { return minimumCellSize_; }
    int rowSpacingPixels() const { return rowSpacingPixels_; }
    int columnSpacingPixels() const { return columnSpacingPixels_; }
    int cellsPerPage() const { return input_.rows * input_.columns; }

    // Any cell of the document; taken modulo the cells of a page.
    QRectF cellRect(int index) const;
    // The first document cell under pos on a page (from 1), or -1.
    int cellAt(int page, const QPointF& pos, int imageCount, bool repeatPerPage) const;

    static int pageCount(int imageCount, int cellsPerPage, bool repeatPerPage);
    // The document cells of a page (from 1); first > last when it has none.
    static void pageCellRange(int page, int imageCount, int cellsPerPage, bool repeatPerPage, int& first, int& last);

private:
    Input input_;
    QRectF printableUnits_;
    QRectF printablePixels_;
    QSize cellSize_;
    QSize screenCellSize_;
    QSize minimumCellSize_;
    int rowSpacingPixels_ = 0;
    int columnSpacingPixels_ = 0;
};
