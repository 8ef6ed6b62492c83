#pragma once

// Independent references for the pyramid filters' tests: a normalised
// Gaussian blur (OpenCV, reflected borders) and the logistic shaper curve
// evaluated directly.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace pyramidtest
{

// A normalised Gaussian of the given size and sigma, both ways.
inline cv::Mat gaussian(cv::Mat const& m, int size, float sigma)
{
    cv::Mat k(1, size, CV_32F);
    double sum = 0.0;
    for (int i = 0; i < size; ++i)
    {
        double const d = i - size / 2;
        k.at<float>(0, i) = float(std::exp(-d * d / (2.0 * sigma * sigma)));
        sum += k.at<float>(0, i);
    }
    k /= sum;
    cv::Mat out;
    cv::sepFilter2D(m, out, CV_32F, k, k, cv::Point(-1, -1), 0.0, cv::BORDER_REFLECT_101);
    return out;
}

// 0 at 0 stops, 1 from x0 + 3w stops on, a logistic of slope 1.73 / w about x0 between.
inline float logistic(float stops, float x0, float w)
{
    auto sigma = [](double z) { return 1.0 / (1.0 + std::exp(-z)); };
    double const s = 1.73 / w;
    double const end = x0 + 3.0 * w;
    double const y0 = sigma(-s * x0);
    double const x = std::min(std::max(double(stops), 0.0), end);
    return float((sigma(s * (x - x0)) - y0) / (sigma(s * (end - x0)) - y0));
}

}  // namespace pyramidtest
