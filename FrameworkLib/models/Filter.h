#pragma once

#include "MediaParams.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class ImageMediaItem;

// The abstract whole-image filter: it knows a filter's parameters, names its
// settings and renders edits. The base owns the filter's own parameter set,
// registers the parameters every filter has and composes the setting texts;
// everything else is the subclass's, and the base versions answer neutral
// values. One filter per process, held by the general filter service.
class Filter
{
public:
    explicit Filter(int creatorValue = 0);
    virtual ~Filter();

    Filter(const Filter &) = delete;
    Filter &operator=(const Filter &) = delete;

    int creatorValue() const { return m_creatorValue; }

    // Constant queries; no caller gives them a meaning beyond the answers.
    virtual int ConstantQueryA() const { return 0; }
    virtual int ConstantQueryB() const { return 0; }
    virtual int ConstantQueryC() const { return 0; }
    virtual int ConstantQueryD() const { return 0; }
    virtual int ConstantQueryE() const { return 0; }
    virtual bool AllowsCmykColorEntry() const { return true; }
    virtual bool ConstantQueryF() const { return true; }
    virtual bool ConstantQueryG() const { return true; }
    virtual int ConstantQueryH() const { return 0; }
    virtual int ConstantQueryI() const { return 0; }

    // The filter's own parameter set; the layer is ignored.
    virtual MediaParams &parameters(int layer = -1);

    // Setting information of the filter's own parameters (current layer).
    virtual void SetSettingCategory(const QString &text, int layer);
    virtual void SetSettingName(const QString &text, int layer);
    virtual void SetSettingModified(int flag, int layer);
    virtual void SetUserSetting(int flag, int layer);
    // "SEca" / "SEna" of the filter's current edit of the filter mode; the
    // filter keeps one edit for all its modes.
    virtual void setSettingCategory(const QString &category, int filterMode);
    virtual void setSettingName(const QString &name, int filterMode);

    // "SElc" / "SEls" in the application's locale, else "en-us", else the
    // plain "SEca" / "SEna".
    virtual QString localizedSettingCategory(const MediaParams &params, int filterMode) const;
    virtual QString localizedSettingName(const MediaParams &params, int filterMode) const;
    // "SEmo" / "SEus" as bool (false when not convertible).
    virtual bool isSettingModified(const MediaParams &params, int filterMode) const;
    virtual bool isUserSetting(const MediaParams &params, int filterMode) const;

    // settingTitle of the main window's current edit; empty when there is no
    // main window (no user interface, bulk runs).
    virtual QString currentSettingTitle(const QString &separator) const;
    // "<product> <separator> <setting text>", or empty when there is no text.
    virtual QString settingTitle(const QString &separator, const MediaParams &params) const;

    virtual bool ConstantQueryJ() const { return true; }
    virtual int ConstantQueryK() const { return 3; }
    // Non-zero: the base registration adds "NLnl" (Create New Layer).
    virtual int NewLayerOption(int value, const MediaParams &params) const;
    // Non-zero with a non-zero NewLayerOption: the base registration adds
    // "Intn" (Output Intensity).
    virtual int OutputIntensityOption() const { return 0; }
    virtual int ConstantQueryL() const { return 0; }

    // Writes the registered default of every registered key into the current
    // layer, in ascending key order.
    virtual void resetToDefaults(MediaParams &params);
    // The values that a crop change moves; empty in the base.
    virtual MediaParams RemapForCrop(const ImageMediaItem &item, const MediaParams &changes);

    virtual int ConstantQueryM() const { return 0; }
    // Latin-1 identifier text of the filter.
    virtual const char *ProductIdentifier() const { return ""; }
    // settingTitle with the separator "-".
    virtual QString windowTitle(const MediaParams &params) const;

    virtual void InitializeParameters() = 0;
    virtual QString FilterName() const = 0;
    virtual QString ModeIdentifier(int filterMode) const { Q_UNUSED(filterMode); return FilterName(); }
    virtual bool ReadSettings(const QString &json, QString &name, MediaParams &target,
                              QString &errors) = 0;
    virtual bool UpgradeParameters(MediaParams &params) = 0;
    virtual bool ReadPreviousVersionSettings(const QString &json, QString &name,
                                             MediaParams &target, QString &errors);
    virtual QStringList PreviousVersionFolders(const QString &subfolder) const = 0;
    virtual QStringList FilterNames() const { return QStringList(FilterName()); }
    virtual QStringList PresetGroupNames() const { return QStringList(); }
    virtual int ConstantQueryN() const { return 0; }
    virtual int ConstantQueryO() const = 0;
    virtual QString FilterModeName(int filterMode) const { Q_UNUSED(filterMode); return QString(); }
    virtual void ApplyPresetRenames(QString &text) const = 0;
    virtual QString ParameterValueText(int key, const QVariant &value) const = 0;

    // The filter-mode operation the general filter service forwards to:
    // filter mode and parameters in, an int out (0 in the base).
    virtual int filterModeCode(int filterMode, const MediaParams &params) const;

    // Registers the parameters every filter has (layer creation, output
    // intensity, setting texts, seed, input orientation, current layer).
    // Called by the subclass when it registers its own parameters.
    void registerBaseParameters();

private:
    QString localizedSettingText(const MediaParams &params, int mapKey, int plainKey) const;

    MediaParams m_parameters;
    int m_creatorValue;
};

using FilterPtr = std::shared_ptr<Filter>;
