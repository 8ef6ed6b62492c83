/*
 * Keeps one crop value per cell in a flat list, reshapes it when the grid or the
 * one-image-per-page mode changes, and converts it to and from JSON keyed by image id. The list
 * must be shaped before setAll, set or apply, because these write to existing entries and add
 * none. The caller passes the images in the same order as the cells, since an image is found by
 * its index.
 */
#include "PrintCropAdjustments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMostPerImage = 100;

// With one image per page and 4 cells a page, cells 4 to 7 belong to image 1 (7 / 4 = 1);
// otherwise cell 7 is image 7. The max guards against dividing by zero.
int imageOfCell(int cell, int cellsPerPage, bool repeatPerPage)
{
    return repeatPerPage ? cell / std::max(1, cellsPerPage) : cell;
}

} // namespace

void PrintCropAdjustments::shape(int imageCount, int rows, int columns, bool repeatPerPage)
{
    if (repeatPerPage == lastRepeat_ && rows == lastRows_ && columns == lastColumns_)
        return;
    // The first call starts from a 1 x 1 grid without repeating, with one centred entry per image,
    // and then goes through the same steps as a later change.
    if (lastRows_ == -1 && lastColumns_ == -1) {
        lastRows_ = 1;
        lastColumns_ = 1;
        lastRepeat_ = false;
        values_.clear();
        for (int k = 0; k < imageCount; ++k)
            values_.append(0.0);
    }
    const int before = lastRows_ * lastColumns_;
    const int after = rows * columns;
    QList<double> shaped;
    if (repeatPerPage != lastRepeat_) {
        for (int k = 0; k < imageCount; ++k) {
            if (lastRepeat_) {
                // Leaving one image per page, each image keeps the crop of the first cell of its
                // block; with blocks of 4, image 2 takes entry 8.
                shaped.append(value(k * before));
            } else {
                // Entering it, the image's single crop is copied to all cells of its new block.
                for (int j = 0; j < after; ++j)
                    shaped.append(value(k));
            }
        }
        values_ = shaped;
    } else if (repeatPerPage) {
        // Only the block size changed. From 4 to 6 cells, image 1 takes entries 4 to 7 and then
        // two zeros; from 4 to 2 it keeps entries 4 and 5.
        for (int k = 0; k < imageCount; ++k) {
            for (int j = 0; j < after; ++j)
                shaped.append(j < before ? value(k * before + j) : 0.0);
        }
        values_ = shaped;
    }
    lastRepeat_ = repeatPerPage;
    lastRows_ = rows;
    lastColumns_ = columns;
}

void PrintCropAdjustments::setAll(double value)
{
    for (double& entry : values_)
        entry = qBound(-1.0, value, 1.0);
}

void PrintCropAdjustments::set(int cell, double value)
{
    if (cell >= 0 && cell < values_.size())
        values_[cell] = qBound(-1.0, value, 1.0);
}

QByteArray PrintCropAdjustments::store(const QList<QUuid>& images, int cellsPerPage, bool repeatPerPage) const
{
    QHash<QUuid, QJsonArray> byImage;
    // An image that occurs twice gathers all its crops in one array, in cell order, which is the
    // order apply hands them out in.
    for (int i = 0; i < values_.size(); ++i) {
        const int image = imageOfCell(i, cellsPerPage, repeatPerPage);
        if (image < images.size())
            byImage[images.at(image)].append(int(std::round(values_.at(i) * 100.0)));
    }
    QJsonObject object;
    for (auto it = byImage.cbegin(); it != byImage.cend(); ++it)
        object.insert(it.key().toString(), it.value());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QHash<QUuid, QList<double>> PrintCropAdjustments::read(const QByteArray& stored)
{
    QHash<QUuid, QList<double>> result;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return result;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QUuid id(it.key());
        if (id.isNull() || !it.value().isArray())
            continue;
        QList<double>& values = result[id];
        for (const QJsonValue& element : it.value().toArray()) {
            if (values.size() == kMostPerImage)
                break;
            // A stored 25 becomes 0.25 and 250 is bounded to 1. An element that is not a whole
            // number counts as 0, so the crops after it keep their places.
            values.append(qBound(-1.0, element.toInt() / 100.0, 1.0));
        }
    }
    return result;
}

void PrintCropAdjustments::apply(const QHash<QUuid, QList<double>>& stored, const QList<QUuid>& images,
                                 int cellsPerPage, bool repeatPerPage)
{
    // Counts the cells each image has filled so far. With saved crops 0.5 and -0.2 and four cells,
    // the cells get 0.5, -0.2, 0.5 and 0.5. Cells of images without saved crops keep their value.
    QHash<QUuid, int> taken;
    for (int i = 0; i < values_.size(); ++i) {
        const int image = imageOfCell(i, cellsPerPage, repeatPerPage);
        if (image >= images.size())
            continue;
        const QUuid id = images.at(image);
        const QList<double> saved = stored.value(id);
        const int next = taken.value(id);
        // More cells than saved crops: the rest take the first.
        if (!saved.isEmpty())
            values_[i] = saved.at(next < saved.size() ? next : 0);
        taken[id] = next + 1;
    }
}
