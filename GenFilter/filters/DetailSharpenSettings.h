#pragma once

class MediaParams;

// The sharpening settings as the edit gives them, clamped.
struct DetailSharpenSettings
{
    bool enabled = false;   // "CFsh"
    float amount = 0.0f;    // "CFdg", 0..150
    float radius = 1.0f;    // "CFdr", 0.5..5
    float detail = 0.0f;    // "CFda", 0..100
    float masking = 0.0f;   // "CFdh", 0..100

    static DetailSharpenSettings Read(MediaParams const& params);
};
