// The "Overlays" panel of the editing window: a border, a light effect and
// a texture over the image, chosen from the texture folders.
#include "LumivaneWindow.h"

#include "ControlPanel.h"
#include "LogToConsole.h"
#include "MediaCache.h"
#include "TextureLibrary.h"
#include "TextureBrowser.h"

#include <QTimer>
#include <QVBoxLayout>

ControlPanel* LumivaneWindow::createOverlaysPanel()
{
    // The overlay layers name their images by plain file names: the
    // renders find them in the factory and the user's texture folders.
    QStringList folders;
    if (!factoryTextureFolder().isEmpty())
        folders << factoryTextureFolder();
    folders << texturesFolder();
    MediaCache::setTextureFolders(folders);
    auto* panel = new ControlPanel(QStringLiteral("Overlays"), tr("Overlays"), nullptr, false, true);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 4, 10, 4);
    m_textureBrowser = new TextureBrowser(this, content);
    layout->addWidget(m_textureBrowser);
    registerParameterControl(m_textureBrowser, true);
    // Every edit has its base layer: the layer-bound choices are offered.
    m_textureBrowser->setLayerActive(true);
    panel->setContentWidget(content);
    placePanel(panel, false);
    // The texture folders are read in the background once the window runs.
    QTimer::singleShot(0, m_textureBrowser, [browser = m_textureBrowser] { browser->initialize(); });
    LogToConsole(QStringLiteral("LumivaneWindow: the overlays' placement in the preview and importing are not "
                                "built yet"));
    return panel;
}
