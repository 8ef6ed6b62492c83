#pragma once

#include <QPointF>

class MediaParams;

// How a setting's white balance lands on another image. Its temperature and
// tint sliders ("CFte", "CFti") are relative to the white of the shot it was
// made on ("CFbx", "CFby"); on an image of another camera or light they must
// be relative to that image's own camera white to give the same white balance.
namespace SettingWhiteBalance {

// The white (x, y) the setting was made against; false when it carries none
// (a coordinate missing, not a number or not above 0).
bool settingWhitePoint(const MediaParams& setting, QPointF& white);

// Whether some layer's temperature or tint slider is off 0.
bool hasRelativeWhiteBalance(const MediaParams& setting);

// Every layer whose temperature or tint is off 0 gets both re-expressed
// against cameraWhite, so that they give the temperature and tint in kelvin
// they gave against settingWhite. Layers at 0, 0 stay as they are.
void landOnCameraWhite(MediaParams& setting, const QPointF& settingWhite, const QPointF& cameraWhite);

} // namespace SettingWhiteBalance
