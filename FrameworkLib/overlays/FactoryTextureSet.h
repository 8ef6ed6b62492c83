#pragma once

#include <QString>
#include <QStringList>

// The textures the program ships in its factory texture folder: one border,
// one texture of dust and scratches and one light effect, the three that a
// new edit's overlay layers name. Drawn here from fixed seeds, so the build
// makes them and no outside picture is needed.
class FactoryTextureSet
{
public:
    struct Entry
    {
        const char* layerKey;   // "TBLy", "TDLy" or "TLLy"
        const char* baseName;   // the files' common base name
        const char* name;       // shown in the choosers
        const char* category;
    };
    static const Entry* entries(int* count);

    // Writes every texture's colour JPEG, alpha JPEG, PNG thumbnail and
    // ".r1o" settings (holding the key's registered default layer) into the
    // folder, made when missing. Fills error and returns false on the first
    // file that could not be written.
    static bool write(const QString& folder, QString* error = nullptr);
    // The file names one texture consists of.
    static QStringList fileNames(const Entry& entry);
};
