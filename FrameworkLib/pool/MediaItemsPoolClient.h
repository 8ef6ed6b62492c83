#pragma once

class MediaItemsPool;

// The mix-in through which a long-lived object owns one pool facade, made
// as "Default" the first time it is needed and deleted with the object.
class MediaItemsPoolClient
{
public:
    MediaItemsPoolClient() = default;
    virtual ~MediaItemsPoolClient();
    MediaItemsPoolClient(const MediaItemsPoolClient&) = delete;
    MediaItemsPoolClient& operator=(const MediaItemsPoolClient&) = delete;

    MediaItemsPool* mediaItemsPool();

private:
    MediaItemsPool* m_mediaItemsPool = nullptr;
};
