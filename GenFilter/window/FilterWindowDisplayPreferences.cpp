// The stored display preferences the window reads at any time (group
// "FilterDialog" of the shared settings), each with its default and range,
// the clipping thresholds the histogram sets through the window, and the
// global part of the window's display parameters that carries them to every
// render for the screen.
#include "FilterWindow.h"

#include "LogToConsole.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MaskDisplaySettings.h"
#include "MediaItemsModel.h"
#include "SharedSettings.h"

#include <QItemSelectionModel>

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
    writeClipThresholdsToDisplay();
    if (m_mainWidget)
        m_mainWidget->refreshViews();
    return true;
}

void FilterWindow::writeClipThresholdsToDisplay()
{
    // The renders paint on the 0..1 sample scale.
    m_displayParams.writeClipThresholdsInPlace(clipBlackThresholdPreference() / 255.0f,
                                               clipWhiteThresholdPreference() / 255.0f);
}

void FilterWindow::fillDisplayParams()
{
    // Grain stays with its own screen-only switch (the grain panel's): in
    // this shared part it would reach exports too.
    m_displayParams.writeOutputOnNewLayerInPlace(outputOnNewLayerPreference());
    writeClipThresholdsToDisplay();
    MaskDisplaySettings::loadIntoDisplay();
}

bool FilterWindow::setClipOverlays(bool black, bool white)
{
    // The display-mode flags of "PVbo", "PVob", "PVow"; 0 shows the image.
    const int mode = black && white ? 384 : black ? 128 : white ? 256 : 0;
    QItemSelectionModel* selection = m_model ? m_model->selectionModel() : nullptr;
    if (!selection) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: no item model; the clipping display stays as it is"));
        return false;
    }
    m_model->setDisplayParam(selection->currentIndex(), mode, MediaItemsModel::DisplayModeRole);
    if (!m_mainWidget)
        return true;
    // The preview draws the model's display while it shows clipping; off,
    // it goes back to each edit's own, unless something else (a mask) took
    // the display over meanwhile.
    const DisplayParams shown = m_model->displayParamValue(MediaItemsModel::DisplayParamsRole).value<DisplayParams>();
    for (MainView* view : m_mainWidget->views()) {
        MainScene* scene = view->scene();
        if (mode != 0)
            scene->setDisplayParams(shown);
        else if (scene->displayParams().showsClipping())
            scene->clearDisplayParams();
    }
    return true;
}

int FilterWindow::historyMaxLinesPreference()
{
    bool ok = false;
    const int lines = SharedSettings().value(filterDialogKey(QStringLiteral("HistoryMaxLines")), 0).toInt(&ok);
    return ok ? qBound(0, lines, 1000) : 0;
}

// The mask and overlay options live with their tools' settings; the window
// reads and writes them through the same object, so the store, the global
// display part and the tools never disagree.
float FilterWindow::maskHuePreference() { return MaskDisplaySettings(false).hue(); }
float FilterWindow::maskGreyscalePreference() { return MaskDisplaySettings(false).greyLevel(); }
bool FilterWindow::maskIsGreyscalePreference() { return MaskDisplaySettings(false).isGreyscale(); }
int FilterWindow::maskModePreference() { return MaskDisplaySettings(false).mode(); }
float FilterWindow::maskHueOpacityPreference() { return MaskDisplaySettings(false).hueOpacity(); }
float FilterWindow::maskGreyscaleOpacityPreference() { return MaskDisplaySettings(false).greyscaleOpacity(); }
float FilterWindow::overlayHuePreference() { return MaskDisplaySettings(true).hue(); }
float FilterWindow::overlayGreyscalePreference() { return MaskDisplaySettings(true).greyLevel(); }
bool FilterWindow::overlayIsGreyscalePreference() { return MaskDisplaySettings(true).isGreyscale(); }
int FilterWindow::overlayModePreference() { return MaskDisplaySettings(true).mode(); }
float FilterWindow::overlayHueOpacityPreference() { return MaskDisplaySettings(true).hueOpacity(); }
float FilterWindow::overlayGreyscaleOpacityPreference() { return MaskDisplaySettings(true).greyscaleOpacity(); }

namespace {

// The fractions' setters refuse what the settings would read back as the
// fallback: nothing stored, nothing repainted.
bool isFraction(float value)
{
    return std::isfinite(value) && value >= 0.0f && value <= 1.0f;
}

// A mode the renders do not know would be stored only to read back as 0.
bool isMaskMode(int mode)
{
    return mode >= 0 && mode <= 4;
}

} // namespace

void FilterWindow::repaintMaskDisplay()
{
    if (m_mainWidget)
        m_mainWidget->refreshViews();
    emit maskDisplayChanged();
}

void FilterWindow::storeMaskFraction(bool overlay, void (MaskDisplaySettings::*setter)(float) const, float value)
{
    if (!isFraction(value))
        return;
    (MaskDisplaySettings(overlay).*setter)(value);
    repaintMaskDisplay();
}

void FilterWindow::setMaskHue(float value) { storeMaskFraction(false, &MaskDisplaySettings::setHue, value); }
void FilterWindow::setMaskGreyscale(float value) { storeMaskFraction(false, &MaskDisplaySettings::setGreyLevel, value); }
void FilterWindow::setMaskHueOpacity(float value) { storeMaskFraction(false, &MaskDisplaySettings::setHueOpacity, value); }
void FilterWindow::setMaskGreyscaleOpacity(float value) { storeMaskFraction(false, &MaskDisplaySettings::setGreyscaleOpacity, value); }
void FilterWindow::setOverlayHue(float value) { storeMaskFraction(true, &MaskDisplaySettings::setHue, value); }
void FilterWindow::setOverlayGreyscale(float value) { storeMaskFraction(true, &MaskDisplaySettings::setGreyLevel, value); }
void FilterWindow::setOverlayHueOpacity(float value) { storeMaskFraction(true, &MaskDisplaySettings::setHueOpacity, value); }
void FilterWindow::setOverlayGreyscaleOpacity(float value) { storeMaskFraction(true, &MaskDisplaySettings::setGreyscaleOpacity, value); }

void FilterWindow::setMaskIsGreyscale(bool greyscale)
{
    MaskDisplaySettings(false).setGreyscale(greyscale);
    repaintMaskDisplay();
}

void FilterWindow::setOverlayIsGreyscale(bool greyscale)
{
    MaskDisplaySettings(true).setGreyscale(greyscale);
    repaintMaskDisplay();
}

void FilterWindow::setMaskMode(int mode)
{
    if (!isMaskMode(mode))
        return;
    MaskDisplaySettings(false).setMode(mode);
    repaintMaskDisplay();
}

void FilterWindow::setOverlayMode(int mode)
{
    if (!isMaskMode(mode))
        return;
    MaskDisplaySettings(true).setMode(mode);
    repaintMaskDisplay();
}
