#pragma once

#include <vector>

// A stored 3 x 2 picture whose samples are 0 1 2 / 10 11 12, turned upright
// for each Exif orientation code: the upright width and its samples row by row.
struct ExifOrientationCase
{
    int code;
    int width;
    std::vector<int> expected;
};

inline const std::vector<ExifOrientationCase>& exifOrientationCases()
{
    static const std::vector<ExifOrientationCase> cases = {
        {1, 3, {0, 1, 2, 10, 11, 12}},
        {2, 3, {2, 1, 0, 12, 11, 10}},
        {3, 3, {12, 11, 10, 2, 1, 0}},
        {4, 3, {10, 11, 12, 0, 1, 2}},
        {5, 2, {0, 10, 1, 11, 2, 12}},  // transposed: stored rows become columns
        {6, 2, {10, 0, 11, 1, 12, 2}},  // a quarter turn clockwise
        {7, 2, {12, 2, 11, 1, 10, 0}},  // transversed
        {8, 2, {2, 12, 1, 11, 0, 10}},  // a quarter turn counter-clockwise
    };
    return cases;
}
