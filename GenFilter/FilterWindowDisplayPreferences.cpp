// The stored display preferences the window reads at any time (group
// "FilterDialog" of the shared settings), each with its default and range,
// and the clipping thresholds the histogram sets through the window.
#include "FilterWindow.h"

#include "MainWidget.h"
#include "SharedSettings.h"

#include <QVariant>

#include <cmath>

namespace {

constexpr float kClipBlackDefault = 0.5f;
constexpr float kClipWhiteDefault = 254.5f;
// Closer than 0.005 to the stored threshold is no change; the margin keeps
// a step of 0.005 in single precision (a hair under it) a change.
constexpr double kThresholdTolerance = 0.005 - 1e-6;

QString filterDialogKey(const QString& key)
{
    return QLatin1String(SettingsKey::FilterDialog) + QLatin1Char('/') + key;
}

// A stored number outside [low, high] (or no number) reads as the fallback.
float storedFloat(const char* key, float fallback, float low, float high)
{
    bool ok = false;
    const float value = SharedSettings().value(filterDialogKey(QLatin1String(key)), fallback).toFloat(&ok);
    if (!ok || !std::isfinite(value) || value < low || value > high)
        return fallback;
    return value;
}

} // namespace

bool FilterWindow::grainEnabledPreference()
{
    // Only the whole-edit filter's own group counts.
    return !SharedSettings()
                .value(filterDialogKey(QStringLiteral("Lumivane/") + QLatin1String(SettingsKey::DisableGrain)), false)
                .toBool();
}

bool FilterWindow::outputOnNewLayerPreference()
{
    return SharedSettings().value(filterDialogKey(QLatin1String(SettingsKey::OutputOnNewLayer)), 1).toInt() > 0;
}

float FilterWindow::clipBlackThresholdPreference()
{
    return storedFloat("clipBlackThreshold", kClipBlackDefault, 0.0f, 127.0f);
}

float FilterWindow::clipWhiteThresholdPreference()
{
    return storedFloat("clipWhiteThreshold", kClipWhiteDefault, 128.0f, 255.0f);
}

void FilterWindow::setClipBlackThreshold(float threshold)
{
    // Outside its range the value would read back as the default: refused,
    // so that what is announced is what the next render and start use.
    if (threshold < 0.0f || threshold > 127.0f)
        return;
    if (storeClipThreshold("clipBlackThreshold", clipBlackThresholdPreference(), threshold))
        emit clipBlackThresholdChanged(threshold);
}

void FilterWindow::setClipWhiteThreshold(float threshold)
{
    if (threshold < 128.0f || threshold > 255.0f)
        return;
    if (storeClipThreshold("clipWhiteThreshold", clipWhiteThresholdPreference(), threshold))
        emit clipWhiteThresholdChanged(threshold);
}

bool FilterWindow::storeClipThreshold(const char* key, float stored, float threshold)
{
    if (!std::isfinite(threshold) || std::abs(double(threshold) - double(stored)) < kThresholdTolerance)
        return false;
    SharedSettings().setValue(filterDialogKey(QLatin1String(key)), threshold);
    if (m_mainWidget)
        m_mainWidget->refreshViews();
    return true;
}

int FilterWindow::historyMaxLinesPreference()
{
    bool ok = false;
    const int lines = SharedSettings().value(filterDialogKey(QStringLiteral("HistoryMaxLines")), 0).toInt(&ok);
    return ok ? qBound(0, lines, 1000) : 0;
}
