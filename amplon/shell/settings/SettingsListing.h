#pragma once

#include <QString>
#include <QVector>

namespace amplon {

// The settings files of one list's folder with their headers, read on the
// pool so the list itself reads no file.
struct SettingsListing
{
    struct Entry
    {
        QString name, category, path, description;
    };

    QString folder, modeName;
    // False when the folder is not there (or none is named).
    bool exists = false;
    // In file name order; files the reader refuses are left out.
    QVector<Entry> entries;

    // Any thread.
    static SettingsListing read(QString const& folder, QString const& modeName);
};

} // namespace amplon
