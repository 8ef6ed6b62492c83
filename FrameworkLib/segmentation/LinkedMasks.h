#pragma once

class MediaParams;

// A layer whose mask is linked ("BRlm") to a layer below it uses that
// layer's mask, inverted when "BRli" is set, in place of its own strokes.
// Renders see the resolved masks; the edit keeps the link and the layer's
// own strokes, so unlinking brings them back.
class LinkedMasks
{
public:
    // Gives every linked layer of edit the mask it links to, from the bottom
    // layer up, so a link to a linked layer follows that layer's link. A link
    // naming no layer below stays unresolved: the layer keeps its own mask.
    // The number of layers resolved.
    static int resolve(MediaParams& edit);
    // The row below layer whose identifier is link (the text form of its
    // "pLUU"), or -1.
    static int linkedLayer(const MediaParams& edit, int layer);
};
