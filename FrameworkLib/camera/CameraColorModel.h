#pragma once

// Colour model of a camera or working space: one or two XYZ-to-device
// matrices with their calibration temperatures. With a calibration
// temperature that is not positive, or two equal ones, the first matrix
// alone is used.
class CameraColorModel
{
public:
    using Matrix = float[3][3];

    struct Record
    {
        int channels = 3;
        float calibrationTemperature1 = 0.0f;
        float calibrationTemperature2 = 0.0f;
        Matrix colorMatrix1 = {};
        Matrix colorMatrix2 = {};
    };

    static constexpr float kD50X = 0.3457f;
    static constexpr float kD50Y = 0.3585f;
    static constexpr float kTintScale = -3000.0f;

    explicit CameraColorModel(const Record& record);

    bool isSingleMatrix() const { return singleMatrix_; }
    float calibrationTemperature1() const { return record_.calibrationTemperature1; }
    float calibrationTemperature2() const { return record_.calibrationTemperature2; }

    // The white point for which the model maps white to `neutral` (three
    // channel values). Starts from D50 and refines at most 30 times.
    void neutralToXY(const float neutral[3], float& x, float& y) const;

    // Temperature and tint of a white point by Robertson's isotemperature
    // lines, with this program's calibration offsets applied.
    static void xyToTempTint(float x, float y, float& temperature, float& tint);

private:
    static void robertson(float x, float y, float& temperature, float& tint);

    Record record_;
    bool singleMatrix_ = true;
};
