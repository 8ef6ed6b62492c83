#pragma once

#include <QByteArray>
#include <QString>

// The main program's "ExternalEditors.csv": one row per sibling program
// found, eight fields joined by ",", each row ending in a line feed, the last
// field a single space. No host image editor exists here, so there is no
// host row.
class ExternalEditorTable
{
public:
    // Canvora 4's program, if any ("" when absent); Amplon 3's installed one.
    ExternalEditorTable(const QString& canvoraProgram, const QString& amplonProgram);

    bool isEmpty() const { return text_.isEmpty(); }
    QByteArray text() const { return text_; }

    static QByteArray row(const QString& path, const QString& name);

private:
    QByteArray text_;
};
