/*
 * Turns a decoded source raster into one corrected for its lens. A request copies the edit, lets
 * correctionFor resolve the automatic modes in that copy and look up a profile, and runs the
 * pipeline when the correction would change something. correct also remembers its last results
 * under a mutex, while correctOnce takes the same path and touches no shared state. The profile
 * library is a process-wide pointer set from outside and read at each request.
 */
#include "SourceLensCorrection.h"

#include "ActiveItemRenderCacheInterface.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "LensCorrection.h"
#include "LensCorrectionPipeline.h"
#include "LensDatabaseXml.h"
#include "LensProfile.h"
#include "LensfunCorrector.h"
#include "LogToConsole.h"
#include "MediaParams.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>

#include <atomic>
#include <limits>

namespace {

// Atomic, so that one thread can set it while renders read it on others. That covers the pointer
// alone: the library behind it is not owned here.
std::atomic<LensProfileManager*> s_manager{nullptr};

// The edit values the correction is built and set up from.
const int kLensKeys[] = {
    fourCharCode("LCel"), fourCharCode("LCep"), fourCharCode("LCev"), fourCharCode("LCec"), fourCharCode("LCpd"),
    fourCharCode("LCvc"), fourCharCode("LCpv"), fourCharCode("LCsp"), fourCharCode("LMdb"), fourCharCode("LMdp"),
    fourCharCode("LMda"), fourCharCode("LMvm"), fourCharCode("LMvc"), fourCharCode("LMcb"), fourCharCode("LMcr"),
    fourCharCode("LMcB"), fourCharCode("LMcR"),
};

QString correctionKey(const MediaParams& edit, const LensCorrection& correction, const SourceLensCorrection::Shot& shot)
{
    // Each value is an element of its own in a JSON array, where strings are quoted and escaped,
    // so text inside one value cannot run into the next and make two different settings look
    // alike.
    QJsonArray values;
    for (int key : kLensKeys)
        values.append(MediaParams::keyToString(key) + QLatin1Char('=') + edit.value(key).toString());
    values.append(QString::number(quintptr(correction.Profile()), 16));
    values.append(double(shot.focalLength));
    values.append(double(shot.aperture));
    values.append(double(shot.distance));
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

} // namespace

SourceLensCorrection::Shot SourceLensCorrection::shotOf(const ImageMediaItem& item)
{
    const ImageMediaItemMetadata& data = item.metadata();
    // The shot's own f-number and distance where the file has them: a lens's
    // vignetting and distortion change with both, and the fixed f/8 at 3 m
    // (kept for files without them) would under-correct a wide-open shot.
    Shot shot;
    // Zero or less counts as not recorded. The focal length then stays 0, which profileShot reads
    // as unknown, while f-number and distance keep their defaults.
    if (data.focalLength > 0)
        shot.focalLength = data.focalLength;
    if (data.fNumber > 0)
        shot.aperture = data.fNumber;
    if (data.focusDistance > 0)
        shot.distance = data.focusDistance;
    return shot;
}

bool SourceLensCorrection::profileShot(const ImageMediaItem& item, const LensProfile& profile, Shot& shot)
{
    shot = shotOf(item);
    if (shot.focalLength > 0)
        return true;
    // Without the shot's focal length only a prime's own is known; a zoom's
    // calibration at either end would be a guess.
    const XML::Range& focal = profile.lens()->focal;
    // A prime has one focal length, so 50 to 50 gives 50, as does a maximum left below the
    // minimum; 24 to 70 is a zoom and is refused.
    if (focal.min > 0 && focal.max <= focal.min) {
        shot.focalLength = float(focal.min);
        return true;
    }
    return false;
}

void SourceLensCorrection::setLensProfileManager(LensProfileManager* manager)
{
    s_manager = manager;
}

LensProfileManager* SourceLensCorrection::lensProfileManager()
{
    return s_manager;
}

std::shared_ptr<LensCorrection> SourceLensCorrection::correctionFor(const ImageMediaItem& item, MediaParams& edit,
                                                                    LensProfileManager* manager)
{
    // Works on the caller's edit in place, and must come before the test below, which judges the
    // resolved modes. Callers go on using the same edit for the key and the pipeline, so pass a
    // copy.
    ResolveLensCorrectionModes(item.filePath(), edit);
    if (!NeedsLensCorrection(edit))
        return nullptr;
    const ImageMediaItemMetadata& data = item.metadata();
    const QString searchKey = edit.value(fourCharCode("LCsp")).toString();
    Shot shot = shotOf(item);
    LensProfileList profiles;
    // Stays not-a-number unless a lookup fills it in, so an unknown crop factor cannot be mistaken
    // for a real one.
    double cropFactor = std::numeric_limits<double>::quiet_NaN();
    LensCorrection::FindProfiles(manager, data.cameraMake, data.cameraModel, data.lensName, searchKey, profiles,
                                 cropFactor);
    // Just the first profile found is considered. On success profileShot may have filled in a
    // prime's focal length; on refusal the shot keeps its focal length of 0.
    if (!profiles.isEmpty() && !profileShot(item, *profiles.front(), shot)) {
        LogToConsole(QStringLiteral("Lens correction of %1: no focal length for the zoom %2; "
                                    "only manual corrections apply")
                         .arg(item.filePath(), profiles.front()->lens()->model));
        profiles.clear();
    }
    if (!profiles.isEmpty())
        return std::make_shared<LensCorrection>(profiles.front(), cropFactor, shot.focalLength, shot.aperture,
                                                shot.distance);
    // Reached without a usable profile: the camera's crop factor is still worth asking for, as the
    // manual corrections are built with it.
    if (manager)
        manager->cameraCropFactor(data.cameraMake, data.cameraModel, cropFactor);
    return std::make_shared<LensCorrection>(cropFactor, shot.focalLength, shot.aperture, shot.distance);
}

// A null correction gives false. One without a corrector gives true, since there is nothing to ask
// whether it would do anything.
bool SourceLensCorrection::changesPixels(const std::shared_ptr<LensCorrection>& correction,
                                         const MediaParams& resolved)
{
    // A correction with every family off would copy the source as it is.
    return correction && !(correction->Corrector() && !correction->Corrector()->correctsAnything(resolved));
}

BFImageBufferPtr SourceLensCorrection::run(const ImageMediaItem& item, const MediaParams& resolved,
                                           const std::shared_ptr<LensCorrection>& correction,
                                           const BFImageBufferPtr& source, int threadCount,
                                           const std::shared_ptr<ProgressAbortDelegate>& abort)
{
    ActiveItemRenderCacheInterface cache;
    BFImageBufferPtr corrected =
        RunLensCorrectionPipeline(source, source->area, resolved, threadCount, correction, cache, abort);
    if (!corrected)
        LogToConsole(QStringLiteral("Lens correction of %1 failed or was stopped").arg(item.filePath()));
    return corrected;
}

BFImageBufferPtr SourceLensCorrection::correctOnce(const ImageMediaItem& item, const MediaParams& edit,
                                                   const BFImageBufferPtr& source, int threadCount,
                                                   const std::shared_ptr<ProgressAbortDelegate>& abort)
{
    if (!source)
        return source;
    MediaParams resolved(edit);
    // The modes are resolved in the copy, so the caller's edit stays as it was.
    const std::shared_ptr<LensCorrection> correction = correctionFor(item, resolved, lensProfileManager());
    if (!changesPixels(correction, resolved))
        return source;
    return run(item, resolved, correction, source, threadCount, abort);
}

BFImageBufferPtr SourceLensCorrection::correct(const ImageMediaItem& item, const MediaParams& edit,
                                               const BFImageBufferPtr& source, int threadCount,
                                               const std::shared_ptr<ProgressAbortDelegate>& abort)
{
    // A correction whose source has gone can never be asked for again: it
    // goes at the next request of any edit, also one without a correction,
    // instead of standing beside the renders of a batch's later edits.
    forgetCorrectionsOfGoneSources();
    if (!source)
        return source;
    MediaParams resolved(edit);
    const std::shared_ptr<LensCorrection> correction = correctionFor(item, resolved, lensProfileManager());
    if (!changesPixels(correction, resolved))
        return source;
    // Built from the resolved edit, so a change in what the automatic modes resolve to also
    // changes the key.
    const QString key = correctionKey(resolved, *correction, shotOf(item));
    {
        // Held for the search and not for the correction itself, so a long run does not block
        // other requests. Two requests that miss at the same time each compute their own.
        QMutexLocker locker(&mutex);
        // The weak pointer is locked and compared as an object, so a new raster at a freed one's
        // address does not match; an expired one gives null, which source is not.
        for (const Kept& k : kept)
            if (k.source.lock() == source && k.key == key)
                return k.corrected;
    }
    BFImageBufferPtr corrected = run(item, resolved, correction, source, threadCount, abort);
    if (!corrected)
        return nullptr;
    QMutexLocker locker(&mutex);
    kept.push_front({source, key, correction, corrected});
    // With two kept, storing a third drops the one stored first. A hit does not move its entry
    // forward, so age counts from when a correction was made.
    while (int(kept.size()) > kKeptCorrections)
        kept.pop_back();
    return corrected;
}

void SourceLensCorrection::forgetCorrectionsOfGoneSources()
{
    std::deque<Kept> gone;
    QMutexLocker locker(&mutex);
    for (auto it = kept.begin(); it != kept.end();) {
        if (it->source.expired()) {
            gone.push_back(std::move(*it));
            // Erasing from a deque invalidates its iterators, so the loop goes on from the one
            // erase returns.
            it = kept.erase(it);
        } else {
            ++it;
        }
    }
    // Their images are freed once the lock is let go.
    locker.unlock();
}

SourceLensCorrection& SourceLensCorrection::shared()
{
    static SourceLensCorrection step;
    return step;
}
