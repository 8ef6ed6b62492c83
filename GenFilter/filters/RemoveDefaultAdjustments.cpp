/*
 * Strips values equal to their registered defaults from a set of parameters. The basic, sharpening
 * and noise groups are handled per layer and go only as a whole, while the remaining keys are
 * checked one by one without a layer.
 */
#include "RemoveDefaultAdjustments.h"

#include "FourCharCode.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"

namespace {

bool isDefault(const ParameterRegistry &registry, const QVariant &value, int key)
{
    return value == registry.defaultValue(key);
}

} // namespace

void removeDefaultAdjustments(MediaParams &params)
{
    const ParameterRegistry &registry = ParameterRegistry::instance();
    QList<int> basic = registry.parametersInCategory(fourCharCode("Basc"));
    // Being off the list, this key is neither removed nor able to keep the rest of its group in
    // place.
    basic.removeOne(fourCharCode("FiMO")); // the filter mode always stays
    QList<int> sharpening = registry.parametersInCategory(fourCharCode("Shrp"));
    QList<int> noise = registry.parametersInCategory(fourCharCode("NsRd"));
    const QList<int> lens = registry.parametersInCategory(fourCharCode("Lens"));
    const QList<int> transformGroup = registry.parametersInCategory(fourCharCode("TfGr"));

    // Emptied groups are skipped below, so this filter keeps all their values, default or not. The
    // lens, transform and single keys are still checked.
    if (params.filterName() == QLatin1String("BrushEffect")) {
        basic.clear();
        sharpening.clear();
        noise.clear();
    }

    for (int layer = 0; layer < params.layerCount(); ++layer) {
        for (const QList<int> *group : {&basic, &sharpening, &noise}) {
            if (group->isEmpty())
                continue;
            // One value that differs keeps the whole group on that layer, including its default
            // values; other layers and groups are decided independently.
            bool allDefault = true;
            for (int key : *group) {
                if (!isDefault(registry, params.value(key, layer), key)) {
                    allDefault = false;
                    break;
                }
            }
            if (!allDefault)
                continue;
            for (int key : *group)
                params.removeValue(key, layer);
        }
    }

    // Unlike the groups above, each of these keys is dropped on its own, whatever the others hold.
    auto removeWhenDefault = [&](int key) {
        if (isDefault(registry, params.value(key), key))
            params.removeValue(key);
    };
    for (const char *code : {"CrRt", "CrTx", "CRtE", "CrAr", "SptF"})
        removeWhenDefault(MediaParams::stringToKey(QLatin1String(code)));
    for (int key : lens)
        removeWhenDefault(key);
    for (int key : transformGroup)
        removeWhenDefault(key);
}
