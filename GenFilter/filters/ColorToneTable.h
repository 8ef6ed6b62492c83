#pragma once

class BFImageBuffer;
class ProgressUpdateSink;
class RenderParameters;

// The colour-film tone curves as a lookup table: entry i of colour channel c
// is master(channel c(i / (N - 1))), N the table's width.

// Evaluates the edit's curves over the ramp table (one row, every colour
// sample of pixel i holding i / (N - 1)) in place; false, the ramp untouched,
// when the curves with push processing added are the identity.
bool fillColorToneTable(RenderParameters& parameters, ProgressUpdateSink* sink, BFImageBuffer& table);

// Maps each colour sample (at most three) of the source through the table
// into the destination over the destination's area, linearly between
// entries: above 1 reads the last entry, at or below -1 / (N - 1) the first,
// between that and 0 extrapolates from the first two. Alpha is copied when
// the two images are separate memory.
void applyColorToneTable(BFImageBuffer const& table, BFImageBuffer const& source, BFImageBuffer& destination,
                         ProgressUpdateSink* sink);
