#pragma once

#include <memory>
#include <vector>

// The program's encoded tone scale: a rising piecewise cubic over [0, 1] that
// lifts the darks (ToneEncode(0.5) is about 0.812). Float arithmetic, so that
// every caller gets the same value bit for bit.
float ToneEncode(float x);

// Hands out the process-wide 65536-entry tables of ToneEncode on 16-bit tone
// values (0..65535): forward maps linear to encoded, inverse encoded to
// linear. Both are built once, on the first call from any thread, and are
// never changed or freed afterwards; the arguments are replaced by shares of
// them.
void GetToneCurveTables(std::shared_ptr<std::vector<int>>& forward, std::shared_ptr<std::vector<int>>& inverse);
