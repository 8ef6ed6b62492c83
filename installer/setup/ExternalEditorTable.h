#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The main program's "ExternalEditors.csv": one row per sibling program
// found, eight fields joined by ",", each row ending in a line feed, the last
// field a single space: first the newest host image editor found (as PSD),
// then the sibling programs (as TIFF).
class ExternalEditorTable
{
public:
    // Canvora 4's program, if any ("" when absent); Amplon 3's installed one.
    ExternalEditorTable(const QString& canvoraProgram, const QString& amplonProgram);
    // With the host editor's application folder and name ("" for no host
    // row); its row names <folder>/<folder's own name>.app.
    ExternalEditorTable(const QString& hostAppPath, const QString& hostName, const QString& canvoraProgram,
                        const QString& amplonProgram);

    bool isEmpty() const { return text_.isEmpty(); }
    // Rows left out because a path or name would break the table's fields
    // (a comma or a line break): their names.
    QStringList leftOut() const { return leftOut_; }
    QByteArray text() const { return text_; }

    static QByteArray row(const QString& path, const QString& name, const char* format = "4");

private:
    void add(const QString& path, const QString& name, const char* format);

    QByteArray text_;
    QStringList leftOut_;
};
