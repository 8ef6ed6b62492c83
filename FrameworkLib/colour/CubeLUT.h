#pragma once

#include "ColorManager.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>
#include <vector>

// A colour lookup table: a one-dimensional table (one curve per colour channel)
// or a three-dimensional lattice of output colours. Entries are RGB float
// triples; in a 3-D table entry (r, g, b) starts at 3 * ((b * N + g) * N + r),
// red varying fastest. Built or read by one thread, then shared read-only
// through CubeLUTPtr.
class CubeLUT;
using CubeLUTPtr = std::shared_ptr<CubeLUT>;

class CubeLUT
{
public:
    enum State
    {
        OK = 0,
        NotLoaded = 1,
        ReadFailed = 10,
        WriteFailed = 11,
        EndOfFile = 12,
        NoLineBreak = 13,
        BadKeyword = 20,
        TitleQuoteMissing = 21,
        DomainReversed = 22,
        SizeOutOfRange = 23,
        BadTableRow = 24
    };

    CubeLUT() = default;
    // A table of the given shape and domain with uninitialised entries; the
    // state is OK.
    CubeLUT(int dimensions, unsigned lutSize, float minR, float minG, float minB, float maxR, float maxG, float maxB);
    CubeLUT(CubeLUT const&) = delete;
    CubeLUT& operator=(CubeLUT const&) = delete;

    // Stores the shape and allocates 3 * size (1-D) or 3 * size^3 (3-D) floats,
    // no table for other dimensions; the state becomes OK.
    bool allocateTable(int dimensions, unsigned size);
    void setDomainMin(float r, float g, float b);
    void setDomainMax(float r, float g, float b);

    State getState() const { return state; }
    bool isValid() const { return state == OK; }
    // Entries per axis; 0 unless the state is OK.
    unsigned size() const { return state == OK ? lutSize : 0; }
    // 1 or 3; 0 unless the state is OK.
    int dimensionCount() const;
    // 256 for three dimensions, 65536 for one, 0 otherwise.
    unsigned maxSize() const;
    // Number of floats in the table.
    size_t valueCount() const { return table.size(); }
    // 1 for 1, 3 for anything else.
    bool setDimensions(int d);
    // Sets lutSize to n for a 1-D table and to 256 for any other.
    bool setSize(unsigned n);
    // Whether domainMin is below domainMax on all three channels.
    bool hasValidDomain() const;
    // Takes text of at least two characters.
    bool setTitle(QByteArray const& text);
    // Same shape and equal table values; title, comments and domain are not compared.
    bool operator==(CubeLUT const& other) const;
    bool operator!=(CubeLUT const& other) const { return !(*this == other); }
    // The colour space the comment lines name; sRGB when none does.
    int colorSpaceFromComments() const;

    // ".cube" text; sets and returns the state. One of the user's own files
    // (`ownFile`) is read only as the user's own regular file, never through
    // a link or from another user's file (ReadFailed).
    State readCubeFile(QString const& path, bool ownFile = false);
    // ".cube" text with shortest numbers. An invalid LUT or a failed write
    // leaves an existing file untouched. The state is not changed.
    State writeCubeFile(QString const& path) const;
    // ".cube" text with five decimals, a colour-space comment and an optional
    // organisation credit; an empty title becomes "Example LUT".
    State exportCubeFile(QString const& path);
    // The binary cache form (the ".cube" name with "bin" appended).
    State writeBinary(QString const& path) const;
    State readBinary(QString const& path, bool ownFile = false);

    // Process-wide lookup by LUT file name in the "LUTs" folders of the user
    // and the machine-wide product folders, binary cache first. Only bare
    // file names are looked up; the user folder's files only as the user's
    // own regular files. Empty when no usable LUT is found.
    static CubeLUTPtr loadNamedLut(QString const& name);
    // The two product folders searched by loadNamedLut; the user folder
    // defaults to userProductFolder(), the machine-wide one to none.
    static void setProductFolders(QString const& userFolder, QString const& machineFolder);
    // Empties the named cache.
    static void clearNamedLuts();

    QByteArray title;
    QList<QByteArray> comments;
    float domainMin[3] = {0.0f, 0.0f, 0.0f};
    float domainMax[3] = {1.0f, 1.0f, 1.0f};
    bool creditOrganization = false;
    int colorSpace = ColorManager::kProPhotoRGB;
    std::vector<float> table;
    int dimensions = 0;
    unsigned lutSize = 0;
    State state = NotLoaded;
};

Q_DECLARE_METATYPE(CubeLUTPtr)
