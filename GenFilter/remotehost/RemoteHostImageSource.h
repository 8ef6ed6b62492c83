#pragma once

#include "IHostImageSource.h"

class RemoteHostAdapter;

// Lets the host image reader of the media cache take its pixels from the
// plug-in server's adapter without knowing the application's classes. The
// adapter must outlive it.
class RemoteHostImageSource : public IHostImageSource
{
public:
    explicit RemoteHostImageSource(RemoteHostAdapter& adapter);

    BFImageBufferPtr hostImage() override;
    BFImageBufferPtr hostMask() override;
    IntRect imageRect() override;
    bool hasMask() override;
    bool selectionExists() override;
    IntRect documentArea() override;
    int writeOutputPixels(BFImageBufferPtr image) override;

private:
    RemoteHostAdapter& m_adapter;
};
