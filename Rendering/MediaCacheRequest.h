#pragma once

#include "AutoSettings.h"
#include "ColorManager.h"
#include "IntRect.h"
#include "PixelOrganization.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSize>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>

class MediaParams;

// A render request to the media cache: what to render and how. Fields not
// set by the requester keep their defaults. Copies share the edits.
struct MediaCacheRequest
{
    enum Kind {
        FinalRendering = 0,
        FullResPreview = 1,
        Standard = FullResPreview,
        FullResPreviewBackground = 2,
        SettingThumbnail = 3,
        BatchThumbnail = 4,
        NavigatorThumbnail = 5,
        PreCacheStandardSize = 6,
        PixelPickingRequest = 7,
        MakeSpaceForPreCache = 8,
        CalculateHistogram = 9,
        DiskCaching = 10,
        RenderAllLayers = 11,
        AutoAnalyze = 12,
    };

    // Takes the next request number.
    MediaCacheRequest() : requestNumber(takeRequestNumber()) {}

    // The next number of the process-wide counter (1, 2, ...); any thread.
    static int takeRequestNumber()
    {
        static std::atomic<int> counter{1};
        return counter.fetch_add(1);
    }

    // "FinalRendering" ... "AutoAnalyze"; empty for other values.
    static QString kindName(int kind);
    // Queue priority of a kind (smaller first); 7 outside 0..12.
    static int kindPriority(int kind);

    int colorSpace = PixelOrganization::kColorSpaceUnassigned;                     // FinalRendering output; 9999: the source's own
    int kind = Standard;
    QSize targetSize;                          // pixels
    ColorManager::ColorProfilePtr displayProfile; // output profile of every kind but FinalRendering
    double devicePixelRatio = 1.0;             // set on a returned QImage
    bool allowThumbnailData = false;           // the layers renderer accepts thumbnail-made layer images

    IntRect targetArea;                        // output area in sourceArea coordinates (without wholeImage)
    IntRect sourceArea;                        // the whole image at the output scale (the frame)
    bool applyCurrentEdit = false;             // the cache copies the item's current edit in and may reuse renders
    bool wholeImage = true;                    // the whole image is fitted into the target size
    int maxChannelValue = -1;                  // 255: an 8-bit result; -1: what the render produces
    // An export from a JPEG file; it is told with its 8-bit range. No render
    // step of the cache tells such a source apart yet.
    bool jpegSource = false;
    // The source may come from the file's embedded thumbnail. Pre-caching
    // counts the running jobs that may not, and holds back while one runs.
    bool countsAsPrecache = true;
    AutoSettings autoSettings = AutoSettings::unchecked(); // AutoAnalyze: categories, strengths

    QList<QPair<int, int>> tiles;              // extra sizes a FullResPreview result is also delivered in
    QString presetName;                        // stored setting that overrides the edit
    bool presetAsLayer = false;
    QString lutFile;
    int lutColorSpace = ColorManager::kProPhotoRGB;
    int lutInterpolation = 1;
    bool lutAsLayer = false;
    QString dcpProfile;
    bool dcpAsLayer = false;
    bool dropAlpha = false;                    // the output carries no alpha channel
    QString outputPath;                        // named in watermarks
    bool keepCrop = false;                     // an unedited render keeps the crop layers
    bool noStageCache = false;
    int dependsOn = 0;                         // request number that must have finished first
    int companionRequestNumber = 0;            // an original render: the number of its original detail render
    bool toImage = false;                      // the result is a QImage
    QMap<int, QVariant> options;               // key 2: pixel picking
    int requestNumber;
    // The edit rendered and its override, filled at submission; empty means
    // the default edit.
    std::shared_ptr<const MediaParams> params;
    std::shared_ptr<const MediaParams> overrideParams;
};
