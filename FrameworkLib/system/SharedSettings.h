#pragma once

#include "ChangeOnlySettings.h"

#include <QSettings>
#include <QString>
#include <QStringList>

// Names of the shared preferences. Most live in the group FilterDialog of the
// shared file; those marked "native" live in the application's own QSettings
// store (no group).
namespace SettingsKey {
inline constexpr char FilterDialog[] = "FilterDialog";
inline constexpr char FavorSpeedFactor[] = "Favor Speed Factor";                     // native, int %, 50
inline constexpr char RamCacheSize[] = "Ram Cache Size";                             // native, MiB
inline constexpr char UserSettingsImported[] = "User Settings Imported";             // bool, false
inline constexpr char OutputOnNewLayer[] = "Output On New Layer";                    // int switch, 1
inline constexpr char UserFolder[] = "User Folder";                                  // native, path
inline constexpr char TooltipsEnabled[] = "TooltipsEnabled";                         // bool, true
inline constexpr char HoverWholePreviewEnabled[] = "hoverWholePreviewEnabled";       // bool, true
inline constexpr char HoverSliderToAdjustEnabled[] = "hoverSliderToAdjustEnabled";   // bool, true
inline constexpr bool HoverSliderToAdjustDefault = true;
inline constexpr char HoverCornersToNavigateEnabled[] = "hoverCornersToNavigateEnabled"; // bool, true
inline constexpr char ScrollForBrushSizingEnabled[] = "scrollForBrushSizingEnabled"; // bool
inline constexpr char AnalyticsEnabled[] = "AnalyticsEnabled";                       // bool; absent = never asked
inline constexpr char UnsavedWarningEnabled[] = "UsnavedWarningEnabled";             // bool, true (stored spelling)
inline constexpr char DisableGrain[] = "Disable Grain";                              // bool, false; per filter group
inline constexpr char ForceQuickSidecarFlush[] = "ForceQuickSidecarFlush";           // bool, false
inline constexpr char DisableIngest[] = "DisableIngest";                             // bool, false
inline constexpr char StripVirtualCopiesEnabled[] = "StripVirtualCopiesEnabled";     // bool, false
inline constexpr char CorruptedSidecarBackupPath[] = "CorruptedSidecarBackupPath";   // path, first Desktop
inline constexpr char ImportLatencyMs[] = "ImportLatencyMs";                         // int ms, 0
inline constexpr char BackgroundReconcilingSpeed[] = "Background Reconciling Speed"; // native, int ms, 500
} // namespace SettingsKey

// The shared preferences file "SharedSettings.ini" in the product data folder,
// in INI format. Construct one on the stack wherever a shared preference is
// read or written; any thread may do so (one object per thread). Writes reach
// the file at sync or destruction, always through a temporary file that
// replaces the old one, so a crash never leaves a half-written file; a
// write that would change nothing leaves the file alone.
class SharedSettings : public ChangeOnlySettings
{
    Q_OBJECT

public:
    explicit SharedSettings(QObject* parent = nullptr);

    // Start-up step, once, on the main thread, after the application's
    // organisation and application names are set and before any setting is
    // read: places the file, performs a requested reset
    // ("SharedSettings/ForceMigration") and migrates an earlier major
    // version's settings on a first start.
    static void initialize();

    // Recomputes the file's path from the user folder (after the user picked
    // another one).
    static void updateFilePath();
    static QString filePath();

    // Removes the keys that start, case-sensitively, with an ignored prefix
    // ("installation/"): they do not count as the user's own settings.
    static void removeIgnoredKeys(QStringList& keys);

    // Copies the newest earlier major version's native preferences and shared
    // file, then upgrades the file's layout version by version.
    static void migrateFromEarlierVersion();

    // The layout upgrade of a major version; only version 2 has one.
    static void upgradeToVersion(int majorVersion);

    // Organisation name of a version's native preferences: the current one
    // for 5 and later, the maker's former web domain before.
    static QString organizationNameForVersion(int majorVersion);

private:
    static void backUpSettingsFiles(const QString& folder);
    // Sets aside a link or another user's file in the settings file's place.
    static void setAsideIfForeign(const QString& file);
    // The native store's file, as QSettings places it (XDG config folder).
    static QString nativeFilePath();
};
