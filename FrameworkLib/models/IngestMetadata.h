#pragma once

#include "VirtualPath.h"

#include <QSet>
#include <QString>
#include <QStringList>

class ChangeOnlySettings;

// The metadata a copy from a card gives its copies: contact and copyright
// texts, title and description, keywords and collections, and the develop
// presets to apply. None of it is written unless alterMetadata is set.
struct IngestMetadata
{
    QString copyright;
    QString name;
    QString address;
    QString email;
    QSet<VirtualPath> keywords;
    QSet<VirtualPath> collections;
    // Setting keys of the preset library.
    QSet<QString> presets;
    QString title;
    QString description;
    bool alterMetadata = false;

    // Read and write the keys in the settings' open group, held by a
    // settings write batch while one is open. Paths that do not parse as
    // keywords or collections are dropped on reading.
    void load(ChangeOnlySettings& settings);
    void save(ChangeOnlySettings& settings) const;

    // The paths' text forms, sorted.
    static QStringList sortedTexts(const QSet<VirtualPath>& paths);
};
