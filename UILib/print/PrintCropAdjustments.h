#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUuid>

// The crop adjustment of every cell of a print document, each in [-1, 1]
// (0 centred). Without one image per page entry k is image k's; with it the
// entries come in blocks of rows x columns, one block per image. The list
// follows the layout's changes, and is stored per image as integers x 100.
class PrintCropAdjustments
{
public:
    QList<double>& values() { return values_; }
    const QList<double>& values() const { return values_; }
    double value(int cell) const { return values_.value(cell, 0.0); }

    // Reshapes the list for a layout of rows x columns, with or without one
    // image per page, keeping what the user set where the cells survive.
    void shape(int imageCount, int rows, int columns, bool repeatPerPage);
    void setAll(double value);
    void set(int cell, double value);

    // The stored form: a compact JSON object of image id -> integers.
    QByteArray store(const QList<QUuid>& images, int cellsPerPage, bool repeatPerPage) const;
    // Reads a stored form; anything malformed is skipped, values are bounded
    // to [-1, 1] and at most 100 per image are kept.
    static QHash<QUuid, QList<double>> read(const QByteArray& stored);
    // Puts read values into the cells of the images they belong to.
    void apply(const QHash<QUuid, QList<double>>& stored, const QList<QUuid>& images, int cellsPerPage,
               bool repeatPerPage);

private:
    QList<double> values_;
    bool lastRepeat_ = false;
    int lastRows_ = -1;
    int lastColumns_ = -1;
};
