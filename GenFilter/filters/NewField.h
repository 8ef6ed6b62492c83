#pragma once

// The root of the two-dimensional value fields (noise bands and their octave
// sums): nothing but a virtual destructor, so fields can be held and
// destroyed through it.
class NewField
{
public:
    NewField() = default;
    NewField(const NewField&) = default;
    NewField& operator=(const NewField&) = default;
    virtual ~NewField();
};
