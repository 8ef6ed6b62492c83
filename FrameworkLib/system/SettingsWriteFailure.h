#pragma once

#include <QString>

class QSettings;

// Why a settings file was not written, in words for the log: QSettings
// tells only of an access or a format error, so an access error is asked of
// the disk (a full disk, a folder the user may not write, ...).
namespace SettingsWriteFailure {

QString reason(const QSettings& settings);

} // namespace SettingsWriteFailure
