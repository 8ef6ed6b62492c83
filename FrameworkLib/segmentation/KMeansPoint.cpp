/*
 * Makes a point from ready values or from text. The text is scanned once, runs of number
 * characters go through strtod, and dimensions is taken from the values actually kept.
 */
#include "KMeansPoint.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

bool isNumberCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-') ||
           c == QLatin1Char('.') || c == QLatin1Char('e');
}

}  // namespace

KMeansPoint::KMeansPoint(int32_t id_, std::vector<float> values_)
    : id(id_), dimensions(int32_t(values_.size())), values(std::move(values_))
{
}

KMeansPoint::KMeansPoint(int32_t id_, QString const& text) : id(id_)
{
    int i = 0;
    int const n = text.size();
    while (i < n && int(values.size()) < maximumValues) {
        if (!isNumberCharacter(text.at(i))) {
            ++i;
            continue;
        }
        int j = i;
        // Signs belong to a run, so "3-4" is one run that strtod reads only in part, and it is
        // dropped; a capital E separates, so "1E3" gives 1 and 3.
        while (j < n && isNumberCharacter(text.at(j)))
            ++j;
        std::string const run = text.mid(i, j - i).toStdString();
        char* end = nullptr;
        double const value = std::strtod(run.c_str(), &end);
        // Only a run that is one whole finite number counts ("-", "e", "1.2.3" do not).
        if (end == run.c_str() + run.size() && std::isfinite(value) && std::fabs(value) <= 3.4e38)
            values.push_back(float(value));
        i = j;
    }
    dimensions = int32_t(values.size());
}
