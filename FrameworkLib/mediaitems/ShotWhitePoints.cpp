/*
 * Collects one white per image in up to three stages: at once from the image itself, then, when
 * the profiles have loaded, from lookups that can answer at once, and last from lookups made
 * together in one task. Images that must wait are copied into Ask records, so the later stages do
 * not touch the items. The result vector travels through the lambdas by value until done receives
 * it.
 */
#include "ShotWhitePoints.h"

#include "CameraProfileManager.h"

#include <memory>

namespace {

// A white that needs the profiles, from a copy of the image's facts.
struct Ask
{
    // Index into both the images and the result, which keeps late answers in the order of the
    // request.
    size_t position;
    ImageMediaItemMetadata facts;
    QString chosenProfile;
};

StatefulDoubleVector2 setWhite(const QPointF& xy, bool converted)
{
    StatefulDoubleVector2 white;
    white.x = xy.x();
    white.y = xy.y();
    white.state = converted ? 1 : 0;
    return white;
}

StatefulDoubleVector2 whiteOf(const ImageMediaItem& image, ShotWhitePoints::Kind kind)
{
    if (kind == ShotWhitePoints::Kind::Shot)
        return image.whitePoint();
    bool converted = false;
    const QPointF xy = image.profileWhitePoint(&converted);
    return setWhite(xy, converted);
}

StatefulDoubleVector2 whiteUnderProfile(CameraProfileManager* profiles, const ImageMediaItemMetadata& facts,
                                        const QString& chosenProfile)
{
    bool converted = false;
    const QPointF xy = ImageMediaItem::whitePointUnderProfile(profiles, facts, chosenProfile, &converted);
    return setWhite(xy, converted);
}

} // namespace

void ShotWhitePoints::find(const Images& images, Kind kind, QObject* context, Done done)
{
    // Starts with default whites, so a null image keeps its default, as does a waiting one when
    // there is no profile manager.
    Whites whites(images.size());
    std::vector<Ask> asks;
    for (size_t i = 0; i < images.size(); ++i) {
        const ImageMediaItem* image = images[i].get();
        if (!image)
            continue;
        const bool waits =
            kind == Kind::Shot ? image->whitePointWaitsForProfiles() : image->profileWhitePointWaits();
        if (waits)
            asks.push_back({ i, image->metadata(), image->chosenCameraProfile() });
        else
            whites[i] = whiteOf(*image, kind);
    }
    // What runs later runs through the manager's own waits, which end with it.
    CameraProfileManager* profiles = CameraProfileManager::applicationManager().get();
    // On this path done runs before find() returns.
    if (asks.empty() || !profiles) {
        done(whites);
        return;
    }
    profiles->whenLoaded(context, [profiles, context, whites, asks, done]() mutable {
        std::vector<Ask> reads;
        for (const Ask& ask : asks) {
            // Lookups that cannot answer at once are put aside, so they do not hold up this
            // callback.
            if (ImageMediaItem::whitePointUnderProfileAtOnce(profiles, ask.facts, ask.chosenProfile))
                whites[ask.position] = whiteUnderProfile(profiles, ask.facts, ask.chosenProfile);
            else
                reads.push_back(ask);
        }
        if (reads.empty()) {
            done(whites);
            return;
        }
        // One task for them all; the load has ended, so it only reads.
        auto read = std::make_shared<Whites>();
        profiles->whenLoadedLookUp(
            context,
            [profiles, reads, read] {
                // Appends in the order of reads, so entry i of the shared vector answers reads[i]
                // below.
                for (const Ask& ask : reads)
                    read->push_back(whiteUnderProfile(profiles, ask.facts, ask.chosenProfile));
            },
            [whites, reads, read, done]() mutable {
                // Stops at the shorter of the two, so a position without an answer keeps its
                // default white.
                for (size_t i = 0; i < reads.size() && i < read->size(); ++i)
                    whites[reads[i].position] = (*read)[i];
                done(whites);
            });
    });
}
