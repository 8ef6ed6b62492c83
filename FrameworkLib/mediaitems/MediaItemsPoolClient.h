#pragma once

// The base through which an object follows the process-wide media-items
// pool. Followers get no notices yet; the pool's item updates come with the
// media items pool itself.
class MediaItemsPoolClient
{
public:
    MediaItemsPoolClient() = default;
    virtual ~MediaItemsPoolClient() = default;
};
