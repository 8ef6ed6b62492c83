/*
 * Forwards each host image request of the media cache to the RemoteHostAdapter, changing a result
 * only when the adapter's image read failed.
 */
#include "RemoteHostImageSource.h"

#include "RemoteHostAdapter.h"

RemoteHostImageSource::RemoteHostImageSource(RemoteHostAdapter& adapter) : m_adapter(adapter) {}

BFImageBufferPtr RemoteHostImageSource::hostImage()
{
    // Pixels of a read that failed are no image: the render stops at once.
    BFImageBufferPtr image = m_adapter.hostImage();
    // The flag is tested after hostImage() because that call may perform the read which sets it;
    // tested earlier, a first failed read would pass as an image.
    return m_adapter.imageReadFailed() ? BFImageBufferPtr() : image;
}

BFImageBufferPtr RemoteHostImageSource::hostMask()
{
    return m_adapter.hostMask();
}

IntRect RemoteHostImageSource::imageRect()
{
    return m_adapter.layerArea();
}

bool RemoteHostImageSource::hasMask()
{
    return m_adapter.hasHostMask();
}

bool RemoteHostImageSource::selectionExists()
{
    return m_adapter.selectionExists();
}

IntRect RemoteHostImageSource::documentArea()
{
    return m_adapter.documentArea();
}

int RemoteHostImageSource::writeOutputPixels(BFImageBufferPtr image)
{
    return m_adapter.writeOutputPixels(std::move(image));
}
