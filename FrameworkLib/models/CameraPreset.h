#pragma once

#include "Preset.h"

class CameraPresetManager;

// A rule for images of one camera: the preset name is the camera model text
// (contained in the image's model name) or the serial number (equal); an
// optional lens text and ISO condition narrow it. A matching image gets a
// DCP profile, a settings-library preset, a partial preset or a LUT.
class CameraPreset : public Preset
{
    Q_OBJECT

public:
    enum MatchType { CameraModel = 0, CameraSerial = 1 };
    enum LensComparison { AnyLens = 0, LensMatches = 1 };
    enum IsoComparison { AnyIso = 0, IsoEqualTo = 1, IsoAtLeast = 2, IsoAtMost = 3, IsoInRange = 4 };
    enum ApplyType { ApplyDcpProfile = 0, ApplyRenderingPreset = 1, ApplyPartialPreset = 2, ApplyLut = 3 };
    enum PartialPresetType {
        ColorFilter = 0,
        DetailedAdjustments,
        ColorSensitivity,
        Tone,
        SplitToning,
        Vignette,
        Focus,
        Grain,
        IR,
        Bokeh,
        LensCorrection,
        Defringe,
        Sharpening,
        NoiseReduction,
    };

    explicit CameraPreset(CameraPresetManager *manager, QObject *parent = nullptr);

    int matchType() const { return m_matchType; }
    int lensComparison() const { return m_lensComparison; }
    QString lens() const { return m_lens; }
    int isoComparison() const { return m_isoComparison; }
    int iso() const { return m_iso; }
    int toIso() const { return m_toIso; }
    int applyType() const { return m_applyType; }
    QString dcpPresetId() const { return m_dcpPresetId; }
    QString renderingPresetId() const { return m_renderingPresetId; }
    int partialPresetType() const { return m_partialPresetType; }
    QString partialPresetId() const { return m_partialPresetId; }
    QString lutPresetId() const { return m_lutPresetId; }

    void setMatchType(int type);
    // Values other than 0 and 1 are ignored.
    void setLensComparison(int comparison);
    void setLens(const QString &lens);
    void setIsoComparison(int comparison);
    void setIso(int iso);
    void setToIso(int iso);
    void setApplyType(int type);
    void setDcpPresetId(const QString &id);
    void setRenderingPresetId(const QString &key);
    void setPartialPreset(int type, const QString &id);
    void setLutPresetId(const QString &id);

    // "Sharpening: Portraits > Crisp"; empty when the preset is not found.
    QString partialPresetDisplayName() const;
    // The manager that knows the partial presets' families; may be null.
    CameraPresetManager *manager() const { return m_manager; }
    // The first problem of the rule, in the order the rule editor reports
    // them, or NoProblem.
    enum Problem {
        NoProblem = 0, EmptyName, EmptyLens, EmptyIso, EmptyToIso, IsoRangeOrder, EmptyRenderingPreset,
        EmptyPartialPreset
    };
    int problem() const;
    bool isValid() const { return problem() == NoProblem; }
    // Whether the image's camera model, serial, lens and ISO meet the rule,
    // as it is stored (problem() is the editor's check, not the matcher's).
    bool matches(const QString &camera, const QString &serial, const QString &lens, int iso) const;
    // The same conditions (what is applied is not compared).
    bool sameConditions(const CameraPreset &other) const;

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    template <typename T> void assign(T &field, const T &value);

    CameraPresetManager *m_manager;
    int m_matchType = CameraModel;
    int m_lensComparison = AnyLens;
    QString m_lens;
    int m_isoComparison = AnyIso;
    int m_iso = -1;
    int m_toIso = -1;
    int m_applyType = ApplyDcpProfile;
    QString m_dcpPresetId;
    QString m_renderingPresetId;
    int m_partialPresetType = ColorFilter;
    QString m_partialPresetId;
    QString m_lutPresetId;
};

Q_DECLARE_METATYPE(CameraPreset::PartialPresetType)

// Matching order: serial rules, lens rules, then by ISO condition, before
// the rest (see CameraPresetManager::sortedPresets).
bool cameraPresetLessThan(const CameraPreset *a, const CameraPreset *b);
