#pragma once

// Tags that choose between creating a named object (and owning it) and
// opening one that the peer created.
struct IPCCreateOnlyTag
{
};
struct IPCOpenOnlyTag
{
};
constexpr IPCCreateOnlyTag Create_Only{};
constexpr IPCOpenOnlyTag Open_Only{};
