/*
 * Renders an image for a preset grid by holding the cell's preset in a member for the length of
 * one base render call, where the setupRequest override picks it up.
 */
#include "BrowseRenderer.h"

#include "MediaCacheRequest.h"

BrowseRenderer::BrowseRenderer(RequestServer* server, QObject* parent) : FileRenderer(server, parent)
{
    setObjectName(QStringLiteral("BrowseRenderer"));
}

int BrowseRenderer::render(const MediaItemPtr& item, const QSize& size, ColorManager::ColorProfilePtr displayProfile,
                           const Preset* preset, qreal devicePixelRatio)
{
    // The base signature carries no preset, so this relies on setupRequest running before the call
    // below returns.
    presetInFlight_ = preset;
    const int id = FileRenderer::render(item, size, std::move(displayProfile), devicePixelRatio);
    presetInFlight_ = nullptr;
    return id;
}

void BrowseRenderer::setupRequest(MediaCacheRequest& request, const QSize& size,
                                  ColorManager::ColorProfilePtr displayProfile, qreal devicePixelRatio)
{
    FileRenderer::setupRequest(request, size, std::move(displayProfile), devicePixelRatio);
    // The cell shows the image as edited, with the preset's look over it.
    request.applyCurrentEdit = true;
    applyPreset(request, presetInFlight_);
}
