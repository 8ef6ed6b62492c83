#pragma once

#include <functional>
#include <memory>

class CollectionManager;
class CopyPaster;
class ExportPresetManager;
class Exporter;
class ExternalEditorModel;
class FolderItemsModel;
class KeywordManager;
class MediaItemsModel;
class PreferencesManager;
class ThumbnailControlMaster;
class ThumbnailRenderer;
class VideoPlayer;

// What the window hands each thumbnail page (the centre grid and the
// filmstrip) when it initialises it: the same values for both, in this
// order. Every service but the model may be absent.
struct ThumbnailPageServices
{
    MediaItemsModel* model = nullptr;
    ThumbnailRenderer* renderer = nullptr;
    std::shared_ptr<Exporter> exporter;
    ExportPresetManager* exportPresets = nullptr;
    CopyPaster* copyPaster = nullptr;
    CollectionManager* collections = nullptr;
    KeywordManager* keywords = nullptr;
    FolderItemsModel* folders = nullptr;
    PreferencesManager* preferences = nullptr;
    VideoPlayer* videoPlayer = nullptr;
    bool standalone = false;
    ExternalEditorModel* externalEditors = nullptr;
    // What the window does as a quick export from the menu gets under way
    // (stopping its folder monitor), and after it, when nothing was exported
    // or as its run ends (the monitor goes on).
    std::function<void()> beforeExport;
    std::function<void()> afterExport;

    // The page's control master gets the services it uses: the library
    // ones only when both managers are there, the copy-paster only when
    // there is one; the preferences open its "Customize Controls...".
    void handTo(ThumbnailControlMaster& master) const;
};
