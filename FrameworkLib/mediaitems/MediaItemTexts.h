#pragma once

#include <QString>

// The texts of an item that the user or the catalog give it, beside what
// its file records: its name, the caption and the rights holder.
struct MediaItemTexts
{
    QString name;
    QString title;
    QString description;
    QString copyright;
    QString contactName;
    QString contactAddress;
    QString contactEmail;

    void clear() { *this = MediaItemTexts(); }
};
