#pragma once

#include "BFImageBuffer.h"

#include <QMutex>
#include <QString>

#include <deque>
#include <memory>

class ImageMediaItem;
class LensCorrection;
class LensProfile;
class LensProfileManager;
class MediaParams;
class ProgressAbortDelegate;

// The media cache's lens step: corrects a source raster for the lens, as the
// edit asks, after noise reduction and before the edit's own pipeline. The
// cache's lanes keep the uncorrected sources; the last corrections are kept
// here under the source raster and every value the correction depends on, so
// no edit ever gets the correction of other lens settings.
class SourceLensCorrection
{
public:
    // The shot the correction is set up for: the item's focal length,
    // f-number and focus distance, f/8 and 3 m when not known.
    struct Shot
    {
        float focalLength = 0;
        float aperture = 8.0f;
        float distance = 3.0f;
    };
    static Shot shotOf(const ImageMediaItem& item);
    // The shot the profile's calibration is read at for item; false when the
    // profile does not apply: a zoom whose focal length is not known.
    static bool profileShot(const ImageMediaItem& item, const LensProfile& profile, Shot& shot);

    // The profile library renders look lenses up in; null: none.
    static void setLensProfileManager(LensProfileManager* manager);
    static LensProfileManager* lensProfileManager();

    // The correction of item under edit (whose automatic modes are resolved
    // for the item's file); null when the edit asks for none. A zoom whose
    // focal length is unknown gets no profile, only the manual corrections.
    static std::shared_ptr<LensCorrection> correctionFor(const ImageMediaItem& item, MediaParams& edit,
                                                         LensProfileManager* manager);

    // The source corrected for the edit; the source itself when the edit asks
    // for no correction; null when the correction fails or is aborted.
    BFImageBufferPtr correct(const ImageMediaItem& item, const MediaParams& edit, const BFImageBufferPtr& source,
                             int threadCount, const std::shared_ptr<ProgressAbortDelegate>& abort);

    // The same correction made once and not kept: for a raster no later
    // request will bring again.
    static BFImageBufferPtr correctOnce(const ImageMediaItem& item, const MediaParams& edit,
                                        const BFImageBufferPtr& source, int threadCount,
                                        const std::shared_ptr<ProgressAbortDelegate>& abort);

    // The step of the process's media cache.
    static SourceLensCorrection& shared();

    static constexpr int kKeptCorrections = 2;

private:
    // Whether correction, set up for resolved, changes any pixel.
    static bool changesPixels(const std::shared_ptr<LensCorrection>& correction, const MediaParams& resolved);
    static BFImageBufferPtr run(const ImageMediaItem& item, const MediaParams& resolved,
                                const std::shared_ptr<LensCorrection>& correction, const BFImageBufferPtr& source,
                                int threadCount, const std::shared_ptr<ProgressAbortDelegate>& abort);
    void forgetCorrectionsOfGoneSources();

    struct Kept
    {
        std::weak_ptr<BFImageBuffer> source;
        QString key;
        // Holds the profile, whose address is part of the key.
        std::shared_ptr<LensCorrection> correction;
        BFImageBufferPtr corrected;
    };
    QMutex mutex;
    std::deque<Kept> kept;
};
