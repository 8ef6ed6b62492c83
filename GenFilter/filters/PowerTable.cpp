/*
 * Fills a table of powers octave by octave and keeps up to four such tables for reuse. They are
 * handed out under a lock as shared pointers, so a table dropped from the list lives on while a
 * caller holds it.
 */
#include "PowerTable.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

PowerTable::PowerTable(double exponent) : m_exponent(exponent), m_values(size_t(kOctaves) * (kSteps + 1))
{
    // Each octave's last entry repeats the next octave's first, so that at() can read row[1] at
    // step 1023.
    for (int octave = 0; octave < kOctaves; ++octave)
        for (int step = 0; step <= kSteps; ++step)
            m_values[size_t(octave) * (kSteps + 1) + size_t(step)] =
                float(std::pow(std::ldexp(1.0 + double(step) / kSteps, octave - kLowestExponent), exponent));
}

std::shared_ptr<PowerTable const> PowerTable::shared(double exponent)
{
    static std::mutex mutex;
    static std::vector<std::shared_ptr<PowerTable const>> recent;
    std::lock_guard<std::mutex> lock(mutex);
    for (auto const& table : recent)
        if (table->exponent() == exponent)
            return table;
    // The table made first goes first, however recently it was asked for.
    if (recent.size() >= 4)
        recent.erase(recent.begin());
    recent.push_back(std::make_shared<PowerTable const>(exponent));
    return recent.back();
}
