#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// One point to cluster: its values along each dimension and the id of the
// cluster it belongs to (0 until assigned).
class KMeansPoint
{
public:
    // Most values a text form gives a point.
    static constexpr int maximumValues = 4096;

    KMeansPoint() = default;
    KMeansPoint(int32_t id, std::vector<float> values);
    // The numbers of the text: maximal runs of 0-9 + - . e, each read as a
    // decimal number; every other character separates numbers. A run that is
    // no finite number is passed over.
    KMeansPoint(int32_t id, QString const& text);

    int32_t id = 0;
    int32_t cluster = 0;
    int32_t dimensions = 0;
    std::vector<float> values;
};
