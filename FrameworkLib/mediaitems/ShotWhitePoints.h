#pragma once
// The white points of image items' shots for the interface thread, which
// never waits for the camera profiles on their account.
#include "ImageMediaItem.h"
#include "StatefulDoubleVector2.h"

#include <functional>
#include <vector>

class QObject;

class ShotWhitePoints
{
public:
    using Images = std::vector<ImageMediaItemPtr>;
    using Whites = std::vector<StatefulDoubleVector2>;
    using Done = std::function<void(const Whites&)>;
    // Which white of each image: whitePoint(), or profileWhitePoint() (then
    // set when a profile gave it, else unset with the default white).
    enum class Kind { Shot, UnderProfile };

    // Hands done the whites of images, in their order (a null image: unset),
    // on the calling thread, the one of the application's camera profiles.
    // At once when every image answers from memory; else once the profiles
    // have loaded, the lookups that read a database or a file made on the
    // global pool. Each white is that of the image's facts and chosen
    // profile when asked. Never after context is gone.
    static void find(const Images& images, Kind kind, QObject* context, Done done);
};
