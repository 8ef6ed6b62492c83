// The tips at the first edit that would surprise the user: adjustments on an
// empty mask show nothing, and a black-and-white blend base turns colour
// adjustments grey. Each is shown once per edit of an image.
#include "FilterWindow.h"

#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "ParameterRegistry.h"
#include "StrokeList.h"
#include "TipManager.h"

namespace {

const int BlackAndWhiteMode = fourCharCode("e4bw");
const int BlendBaseBlackAndWhite = fourCharCode("BnBW");

// A current layer with no stored strokes, or with a value that cannot convert to StrokeList, gets
// StrokeList(true) instead.
StrokeList strokesOf(const MediaParams& params)
{
    const QVariant value = params.currentLayer().values.value(EditKey::BrushStrokes);
    return value.canConvert<StrokeList>() ? value.value<StrokeList>() : StrokeList(true);
}

// Changes to these keys do not count as adjustments in wantsEmptyMaskTip, so a new stroke or a
// renamed layer alone never calls for that tip.
bool isBookkeepingKey(int key)
{
    static const QSet<int> brushAndLayer { EditKey::BrushStrokes, EditKey::LassoSensitivity, EditKey::LinkedMask,
                                          EditKey::LinkedMaskInverted, EditKey::SettingModified,
                                          EditKey::LayerName, EditKey::LayerAutoName, EditKey::LayerUuid };
    return brushAndLayer.contains(key) || MediaParams::settingInfoKeys().contains(key)
        || MediaParams::isGlobalKey(key);
}

// The type is tested as well as the number: a missing value or a double 100.0 gives false, an int
// 100 gives true.
bool isIntOfAtLeast100(const QVariant& value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return value.type() == QVariant::Int && ok && number >= 100;
}

} // namespace

// True when the current layer's mask is empty and not inverted and at least one pair moves a real
// adjustment off its default.
bool FilterWindow::wantsEmptyMaskTip(const QList<QPair<int, QVariant>>& pairs) const
{
    const StrokeList strokes = strokesOf(m_currentParams);
    if (strokes.isInverted() || !strokes.isEmpty())
        return false;
    // A brush preset anywhere in the pairs rules the tip out, so this search ends before the
    // adjustments are looked at, whatever their order.
    for (const auto& pair : pairs)
        if (pair.first == EditKey::BrushPreset)
            return false;
    for (const auto& pair : pairs)
        if (!isBookkeepingKey(pair.first) && pair.second != ParameterRegistry::instance().defaultValue(pair.first))
            return true;
    return false;
}

bool FilterWindow::wantsBlendBaseTip(const QList<QPair<int, QVariant>>& pairs) const
{
    bool blank = false;
    if (m_currentParams.value(EditKey::FilterMode).toInt() == BlackAndWhiteMode
        && m_currentParams.value(BlendBaseBlackAndWhite).toBool()) {
        // The first pair holding strokes or an intensity decides, and later ones are ignored. With
        // a current intensity of int 100, a pair of 80 sets blank and a pair of 100 does not.
        for (const auto& pair : pairs) {
            if (pair.first == EditKey::BrushStrokes) {
                blank = strokesOf(m_currentParams).isEmpty();
                break;
            }
            if (pair.first == EditKey::LayerIntensity || pair.first == EditKey::OverallIntensity) {
                const QVariant now = m_currentParams.value(pair.first);
                blank = now.type() == QVariant::Int && now.toInt() == 100 && pair.second.toInt() < 100;
                break;
            }
        }
    }
    // A switch to black and white overrides blank as the plain answer: with both intensities at
    // 100 and blank false it returns false, while a layer intensity of 60 returns true.
    for (const auto& pair : pairs) {
        if (pair.first == EditKey::FilterMode && pair.second.toInt() == BlackAndWhiteMode)
            return !(isIntOfAtLeast100(m_currentParams.value(EditKey::LayerIntensity))
                     && isIntOfAtLeast100(m_currentParams.value(EditKey::OverallIntensity)) && !blank);
    }
    return blank;
}

void FilterWindow::showContextTips(const QList<QPair<int, QVariant>>& pairs)
{
    if (!m_tips)
        return;
    // The layer has adjustments by now: the neutral-brush tip has said its piece.
    if (m_tips->isTipOpen(QStringLiteral("NeutralBrush"))) {
        // Defaults are stripped from a copy, so the check leaves m_currentParams as it is.
        MediaParams adjusted = m_currentParams;
        adjusted.removeDefaultValues();
        if (adjusted.currentLayer().hasAdjustments())
            m_tips->hideTip(QStringLiteral("NeutralBrush"));
    }
    // The flag is set only when the tip goes up, so pairs that do not qualify leave it for a later
    // call.
    if (!m_emptyMaskTipShown && m_tips->shouldShowTip(QStringLiteral("EmptyMask")) && wantsEmptyMaskTip(pairs)) {
        m_emptyMaskTipShown = true;
        m_tips->showTip(QStringLiteral("EmptyMask"));
    }
    offerBlendTip(pairs);
}

void FilterWindow::offerBlendTip(const QList<QPair<int, QVariant>>& changes)
{
    // Tests m_tips itself, so it does not depend on showContextTips having done so; the pairs are
    // examined last.
    if (!m_tips || m_blendBaseTipShown || !m_tips->shouldShowTip(QStringLiteral("BlendBaseBlackAndWhite"))
        || !wantsBlendBaseTip(changes))
        return;
    m_blendBaseTipShown = true;
    m_tips->showTip(QStringLiteral("BlendBaseBlackAndWhite"));
}
