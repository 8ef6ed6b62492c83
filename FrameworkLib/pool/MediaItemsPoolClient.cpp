/*
 * Creates the facade on demand without a QObject parent, so the destructor frees it.
 */
#include "MediaItemsPoolClient.h"

#include "MediaItemsPool.h"

MediaItemsPoolClient::~MediaItemsPoolClient()
{
    // Null when no facade was requested; delete then does nothing.
    delete m_mediaItemsPool;
}

MediaItemsPool* MediaItemsPoolClient::mediaItemsPool()
{
    if (!m_mediaItemsPool)
        m_mediaItemsPool = new MediaItemsPool(QStringLiteral("Default"));
    return m_mediaItemsPool;
}
