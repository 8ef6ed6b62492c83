#pragma once

#include "VirtualPath.h"

#include <QSet>
#include <QString>

class QSettings;

// The metadata written into files in a batch (copies from a memory card, a
// monitored folder's new files), read and written as the values of a
// settings group that the caller opens.
class MetaDataBatchModel
{
public:
    MetaDataBatchModel();
    MetaDataBatchModel(const MetaDataBatchModel &other);
    MetaDataBatchModel &operator=(const MetaDataBatchModel &other);
    ~MetaDataBatchModel();

    void saveSettings(QSettings &settings) const;
    // Replaces every value, the keyword and collection paths too.
    void loadSettings(QSettings &settings);

    bool operator==(const MetaDataBatchModel &other) const;

    QString copyright;
    QString copyrightUrl;
    QString copyrightTerms;
    QString copyrightStatus;
    QString name;
    QString address;
    QString addressCity;
    QString addressState;
    QString addressPostalCode;
    QString addressCountry;
    QString addressPhone;
    QString addressUrl;
    QString email;
    QSet<VirtualPath> keywords;
    QSet<VirtualPath> collections;
    QSet<QString> presets; // settings-library keys of edit presets
    QString title;
    QString description;
    bool alterMetadata = false;

private:
    void buildKeys();

    // The keys of the texts and path sets, built by every constructor.
    QString m_keys[17];
};
