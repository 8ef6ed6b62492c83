/*
 * Presents external editor definitions as a Qt table with one row per editor and one column per
 * property. The typed getters and setters are thin wrappers: they go through cell() and setCell()
 * to data() and setData() with the edit role, so table views and direct callers share one path to
 * the stored values. Rows are addressed by number, and the favourite is such a number too.
 */
#pragma once

#include "ExternalEditorDefinition.h"

#include <QAbstractTableModel>
#include <QList>

struct ImageSaveOptions;

// The table of external image editors, kept in the application's settings.
// Editors that the installer announces in "ExternalEditors.csv" are merged
// in whenever that file changed since the last merge; after a merge, the
// listed editors whose application is gone are removed. Main thread only.
class ExternalEditorModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The order is the column number that views and the accessors use, so ColumnCount has to stay
    // last. It differs from the field order of a CSV line, which starts with the path and not the
    // name; do not index one with the other.
    enum Column { Name, Path, FormatID, ArgumentsFormat, BitDepthID, ColorSpaceID, JpegQuality,
                  TiffCompressionType, Resolution, ResolutionUnit, FileNamingSettingsColumn, OpenMode, ColumnCount };

    explicit ExternalEditorModel(QObject* parent = nullptr);
    ~ExternalEditorModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool load();
    void save() const;
    void addEditor(const ExternalEditorDefinition& editor);
    void removeEditor(int row);
    bool isNameUnique(const QString& name) const;
    int favorite() const { return favorite_; }
    void setFavorite(int row);

    // A getter converts whatever data() returns. An invalid QVariant becomes an empty string here
    // and 0 in the integer getters, so the result alone does not tell a missing value from an
    // empty one.
    QString name(int row) const { return cell(row, Name).toString(); }
    // The setters drop the result of setData(); call setData() directly where it matters whether
    // the value was accepted.
    void setName(int row, const QString& value) { setCell(row, Name, value); }
    QString path(int row) const { return cell(row, Path).toString(); }
    void setPath(int row, const QString& value) { setCell(row, Path, value); }
    int formatId(int row) const { return cell(row, FormatID).toInt(); }
    void setFormatId(int row, int value) { setCell(row, FormatID, value); }
    QString argumentsFormat(int row) const { return cell(row, ArgumentsFormat).toString(); }
    void setArgumentsFormat(int row, const QString& value) { setCell(row, ArgumentsFormat, value); }
    int bitDepthId(int row) const { return cell(row, BitDepthID).toInt(); }
    void setBitDepthId(int row, int value) { setCell(row, BitDepthID, value); }
    int colorSpaceId(int row) const { return cell(row, ColorSpaceID).toInt(); }
    void setColorSpaceId(int row, int value) { setCell(row, ColorSpaceID, value); }
    int jpegQuality(int row) const { return cell(row, JpegQuality).toInt(); }
    void setJpegQuality(int row, int value) { setCell(row, JpegQuality, value); }
    QString tiffCompressionType(int row) const { return cell(row, TiffCompressionType).toString(); }
    void setTiffCompressionType(int row, const QString& value) { setCell(row, TiffCompressionType, value); }
    int resolution(int row) const { return cell(row, Resolution).toInt(); }
    void setResolution(int row, int value) { setCell(row, Resolution, value); }
    int resolutionUnit(int row) const { return cell(row, ResolutionUnit).toInt(); }
    void setResolutionUnit(int row, int value) { setCell(row, ResolutionUnit, value); }
    QByteArray fileNamingSettingsJson(int row) const { return cell(row, FileNamingSettingsColumn).toByteArray(); }
    void setFileNamingSettingsJson(int row, const QByteArray& value) { setCell(row, FileNamingSettingsColumn, value); }
    int openMode(int row) const { return cell(row, OpenMode).toInt(); }
    void setOpenMode(int row, int value) { setCell(row, OpenMode, value); }

    void applyToSaveOptions(int row, ImageSaveOptions& options) const;
    void setFromSaveOptions(int row, const ImageSaveOptions& options);

    // One line of "ExternalEditors.csv" (line feed included): path, name,
    // file type, bit depth, colour space, JPEG quality, TIFF compression,
    // arguments. False for a line to skip.
    static bool parseCsvLine(const QByteArray& line, ExternalEditorDefinition& editor);

    // The folder holding "ExternalEditors.csv": the product's system-wide
    // data folder unless set.
    QString csvFolder() const;
    // Only stores the path; this call merges nothing.
    void setCsvFolder(const QString& folder) { csvFolder_ = folder; }

private:
    // For a row or column outside the table, index() gives an invalid index, and that is what
    // data() receives.
    QVariant cell(int row, int column) const { return data(index(row, column), Qt::EditRole); }
    void setCell(int row, int column, const QVariant& value) { setData(index(row, column), value, Qt::EditRole); }
    void mergeCsv();

    // QList frees only the pointers, not the definitions they point to.
    QList<ExternalEditorDefinition*> rows_;
    // A row number, with -1 for none. When a lower row goes, the same editor moves down by one:
    // favourite 3 becomes 2 once row 1 is removed.
    int favorite_ = -1;
    QString csvFolder_;
};
