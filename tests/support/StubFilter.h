#pragma once

#include "Filter.h"

#include <QStringList>

// A filter with neutral answers to the queries every filter must answer, for
// tests that only care about the base behaviour or a few queries of their own.
class StubFilter : public Filter
{
public:
    bool ReadSettings(const QString &, QString &, MediaParams &, QString &) override { return false; }
    bool UpgradeParameters(MediaParams &) override { return true; }
    QStringList PreviousVersionFolders(const QString &) const override { return {}; }
    int ConstantQueryO() const override { return 1; }
    void ApplyPresetRenames(QString &) const override {}
    QString ParameterValueText(int, const QVariant &) const override { return {}; }
};
