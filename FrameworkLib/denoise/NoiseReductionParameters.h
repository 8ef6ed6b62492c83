#pragma once

#include "CameraNoiseData.h"
#include "NoiseReductionSettings.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

class ImageMediaItem;
class MediaParams;

// The camera description the electronic noise model takes; copied whole.
using CameraNoiseRecord = CameraNoiseData;

// The noise-reduction settings of one image and the decision how it is
// noise-reduced: with its camera's noise profile (Profile) or with the four
// manual detail sliders (Manual). A short-lived value: build it, load, read.
class NoiseReductionParameters : public QObject
{
    Q_OBJECT
public:
    enum NoiseReductionType
    {
        Automatic = 0,
        Profile = 1,
        Manual = 2,
    };

    explicit NoiseReductionParameters(QObject *parent = nullptr);
    ~NoiseReductionParameters() override;

    // Copies the keys from the parameters and decides the mode; an unusable
    // item resets everything to manual mode.
    void load(const ImageMediaItem &item, const MediaParams &parameters);
    void reset();
    // Writes the decided mode and profile name back (CFtp, CFnp).
    void store(MediaParams &parameters) const;

    QVariant value(int key) const { return values.value(key); }
    bool isEditable(int key) const;
    bool isApplicable(int key) const;

    bool isRawFile() const { return rawFile; }
    bool hasIso() const { return isoKnown; }
    bool hasSensorSize() const;
    int state() const { return decided; }
    QString profileName() const { return profile; }
    const CameraNoiseRecord &cameraRecord() const { return camera; }
    const NoiseReductionSettings &settings() const { return derived; }

    const QVector<int> &allKeys() const { return everyKey; }
    const QVector<int> &cameraKeys() const { return profileKeys; }
    const QVector<int> &detailKeys() const { return manualKeys; }

    // The key lists as the adjustment selection reads them.
    QList<int> noiseReductionKeys() const { return profileKeys.toList(); }
    QList<int> denoiseKeys() const { return manualKeys.toList(); }

    // Profile numbers fit for the noise model: positive pixel counts and
    // positive, finite sizes, ISOs and ranges (the dead dimension may be 0).
    static bool isUsableRecord(const CameraNoiseRecord &record);

private:
    void applyCameraProfile(const ImageMediaItem &item);
    void deriveSettings();
    float floatValue(int key, float fallback) const;

    QVector<int> everyKey;
    QVector<int> profileKeys;
    QVector<int> manualKeys;
    QHash<int, QVariant> values;
    int decided = 0;
    QString profile;
    CameraNoiseRecord camera;
    NoiseReductionSettings derived;
    bool rawFile = false;
    bool isoKnown = false;
};
