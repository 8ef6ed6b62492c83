#pragma once

#include <QList>
#include <QObject>

// The edit parameters of noise reduction: the image-wide noise-reduction
// keys and the per-layer denoise keys.
class NoiseReductionParameters : public QObject
{
    Q_OBJECT
public:
    explicit NoiseReductionParameters(QObject *parent = nullptr);
    ~NoiseReductionParameters() override;

    QList<int> noiseReductionKeys() const;
    QList<int> denoiseKeys() const;
};
