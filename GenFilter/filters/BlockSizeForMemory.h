#pragma once

#include <cstdint>

// The side of the square blocks a render is divided into, for a machine with
// physicalMemory bytes: physicalMemory x (minimumFraction + factor x
// (maximumFraction - minimumFraction)) x referenceSide^2 / (referenceMiB MiB),
// square root, truncated, rounded up to a multiple of 16, and 512 when that
// is below 513.
int blockSizeForMemory(int referenceSide, int referenceMiB, double factor, float minimumFraction,
                       float maximumFraction, uint64_t physicalMemory);
// The same for this machine's memory.
int blockSizeForMemory(int referenceSide, int referenceMiB, double factor, float minimumFraction,
                       float maximumFraction);

// Installed memory in bytes (0 when the system does not tell).
uint64_t physicalMemorySize();
