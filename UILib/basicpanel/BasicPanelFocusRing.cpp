/*
 * Steps through a fixed circular list of slider keys for keyboard focus. Both directions share one
 * loop that wraps at the ends and passes over keys the engine version hides; the caller holds the
 * focused key, so nothing changes here.
 */
#include "BasicPanelFocusRing.h"

#include "FourCharCode.h"

namespace BasicPanelFocusRing {

namespace {

bool hiddenFor(int key, int engineVersion)
{
    return engineVersion <= 2 && (key == fourCharCode("DynC") || key == fourCharCode("Cdhz"));
}

int step(int focusedKey, int engineVersion, int direction)
{
    const QList<int>& ring = keys();
    int position = ring.indexOf(focusedKey);
    // An unknown key such as -1 starts one place outside the ring: forward from 12 wraps to 0,
    // backward from 0 wraps to 12.
    if (position < 0)
        position = direction > 0 ? ring.size() - 1 : 0;
    // The ring always holds a shown key, so this ends within one turn.
    for (int turn = 0; turn < ring.size(); ++turn) {
        // Adding the size keeps the left operand of % from going negative.
        position = (position + direction + ring.size()) % ring.size();
        if (!hiddenFor(ring.at(position), engineVersion))
            return ring.at(position);
    }
    return ring.first();
}

} // namespace

const QList<int>& keys()
{
    static const QList<int> ring { fourCharCode("CFte"), fourCharCode("CFti"), fourCharCode("CFex"),
                                   fourCharCode("CFbc"), fourCharCode("CFch"), fourCharCode("CFcs"),
                                   fourCharCode("CFbw"), fourCharCode("CFbb"), fourCharCode("DynC"),
                                   fourCharCode("Cdhz"), fourCharCode("CFcl"), fourCharCode("CFvb"),
                                   fourCharCode("BAsa") };
    return ring;
}

int next(int focusedKey, int engineVersion)
{
    return step(focusedKey, engineVersion, 1);
}

int previous(int focusedKey, int engineVersion)
{
    return step(focusedKey, engineVersion, -1);
}

} // namespace BasicPanelFocusRing
