#pragma once

namespace amplon {

// The application settings the render reads, afresh on every call, from
// Amplon 3's own settings ("Lumivane Software", "amplon3").
class AmplonSettings
{
public:
    // "Favor Speed Factor", 0 .. 100; 50 when absent.
    static int FavorSpeedFactor();
    // "Crop Mode" of the group "FilterDialog"; 0 when absent.
    static int CropMode();
};

} // namespace amplon
