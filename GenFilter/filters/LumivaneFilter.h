#pragma once

#include "ColorManager.h"
#include "Filter.h"

#include <QStringList>

// The program's whole-edit filter: registers every edit parameter, reads
// JSON settings files, upgrades edits written by earlier versions, and names
// the filter's modes, presets and folders. Holds the built-in resources (the
// style files, icons, the controls' images) registered while it lives.
class LumivaneFilter : public Filter
{
public:
    explicit LumivaneFilter(int creatorValue = 0);
    ~LumivaneFilter() override;

    int ConstantQueryC() const override { return 0; }
    int ConstantQueryK() const override { return 3; }
    int NewLayerOption(int value, const MediaParams& params) const override;
    int OutputIntensityOption() const override { return 0; }
    const char* ProductIdentifier() const override;

    // The current layer is cleared, then every registered default written.
    void resetToDefaults(MediaParams& params) override;
    // The values that a new crop ("CrRt" of changes) moves, per layer: the
    // texture centre. Empty when the crop does not change or the item's
    // image size is unknown. The item's own edit is not changed.
    MediaParams RemapForCrop(const ImageMediaItem& item, const MediaParams& changes) override;

    // Registers the edit parameters, then the base's, and names the default
    // setting in the filter's own parameters. Once, at start-up.
    void InitializeParameters() override;
    QString FilterName() const override;
    QString ModeIdentifier(int filterMode) const override;
    // Failures append "Could not parse JSON Error:%1\n", "Unsupported
    // version:%1\n" or "Could not Deserialize\n" and leave target and name
    // alone.
    bool ReadSettings(const QString& json, QString& name, MediaParams& target, QString& errors) override;
    bool UpgradeParameters(MediaParams& params) override;
    // An edit written by another product of the family: its test parameters
    // go and its texture layers are written again in this version's form.
    void convertForeignSettings(MediaParams& params) const;
    // Makes every edit read from its text pass through the filter in use:
    // the upgrade of an edit of 20210900 or earlier, and the conversion of
    // one another product wrote. Once, at start-up, before edits are read.
    static void installEditConversions();
    bool ReadPreviousVersionSettings(const QString& json, QString& name, MediaParams& target,
                                     QString& errors) override;
    QStringList PreviousVersionFolders(const QString& subfolder) const override;
    QStringList FilterNames() const override;
    QStringList PresetGroupNames() const override;
    int ConstantQueryO() const override { return 1; }
    QString FilterModeName(int filterMode) const override;
    void ApplyPresetRenames(QString& text) const override;
    QString ParameterValueText(int key, const QVariant& value) const override;

    // The steps of the edit upgrade, run in date order by runEditUpgrade.
    void UpgradeTo20160610(MediaParams& params);
    void UpgradeTo20170901(MediaParams& params);
    void UpgradeTo20180901(MediaParams& params);
    void UpgradeTo20190901(MediaParams& params);
    void UpgradeTo20200901(MediaParams& params);
    void UpgradeTo20210901(MediaParams& params);
    void FinishUpgrade(MediaParams& params);

    // The folders of the subfolder in every earlier major version, newest
    // first, each in the user folder and then, when it differs, in the
    // application support folder.
    static QStringList previousVersionFolders(const QString& subfolder, int majorVersion, const QString& userFolder,
                                              const QString& applicationSupportFolder);

    // Shared conversions from the standard input spaces into the float
    // ProPhoto working space.
    ColorManager::ColorTransformPtr standardToWorking;
    ColorManager::ColorTransformPtr adobeToWorking;
    // Two more shared transform places, held empty.
    ColorManager::ColorTransformPtr furtherTransforms[2];
};
