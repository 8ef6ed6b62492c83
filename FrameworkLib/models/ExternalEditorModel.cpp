/*
 * Presents external editors as a table, one row each, backed by QSettings and supplemented from a
 * CSV file. load() replaces the rows from the settings, then mergeCsv() adds listed editors that
 * are not there yet, drops listed ones whose application is gone, and saves. Edits reach the
 * settings only through save(). The model owns the row objects and remembers the favorite by row
 * number, so a removal has to adjust it.
 */
#include "ExternalEditorModel.h"

#include "AppEnvironment.h"
#include "ImageSaveOptions.h"
#include "ProductFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <QSettings>

namespace {

const QString kGroup = QStringLiteral("external editors");
const QString kArray = QStringLiteral("editor definition");
const QString kFavorite = QStringLiteral("favorite");
const QString kReadGroup = QStringLiteral("ExternalEditorModel");
const QString kLastRead = QStringLiteral("ExternalEditorsLastRead");

// Indexed by column, so the order must match the column enumeration. The names serve as header
// text and as the keys save() writes; load() spells the same keys out, so a rename here alone
// would leave stored values unread.
const char* const kKeys[ExternalEditorModel::ColumnCount] = {
    "Name",       "Path",           "FormatID",  "ArgumentsFormat",    "BitDepthID",
    "ColorSpaceID", "JpegQuality", "TiffCompressionType", "Resolution", "ResolutionUnit",
    "FileNamingSettings", "OpenMode"};

QByteArray namingJson(const FileNamingSettings& naming)
{
    return QJsonDocument(naming.toJson()).toJson(QJsonDocument::Compact);
}

// Text that is no JSON object gives the template of an empty object.
void setNamingJson(FileNamingSettings& naming, const QByteArray& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    naming.setJson(document.isObject() ? document.object() : QJsonObject());
}

bool isKnownFileType(int type)
{
    // For any other number, load() and parseCsvLine() keep the default output settings.
    return type == 0 || type == 3 || type == 4 || type == 9;
}

} // namespace

ExternalEditorModel::ExternalEditorModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

ExternalEditorModel::~ExternalEditorModel()
{
    qDeleteAll(rows_);
}

int ExternalEditorModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : rows_.size();
}

int ExternalEditorModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

QVariant ExternalEditorModel::data(const QModelIndex& index, int role) const
{
    // Both roles give the same raw value, ids included; save() reads the cells through the edit
    // role.
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid() || index.row() >= rows_.size())
        return QVariant();
    const ExternalEditorDefinition& e = *rows_.at(index.row());
    switch (index.column()) {
    case Name: return e.name;
    case Path: return e.path;
    case FormatID: return e.fileType;
    case ArgumentsFormat: return e.argumentsFormat;
    case BitDepthID: return e.bitDepth;
    case ColorSpaceID: return e.colorSpace;
    case JpegQuality: return e.jpegQuality;
    case TiffCompressionType: return e.tiffCompression;
    case Resolution: return e.resolution;
    case ResolutionUnit: return e.resolutionUnit;
    // Handed out as compact JSON bytes, the form setData() takes back.
    case FileNamingSettingsColumn: return namingJson(e.naming);
    case OpenMode: return e.openMode;
    default: return QVariant();
    }
}

bool ExternalEditorModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rows_.size() || index.column() >= ColumnCount)
        return false;
    ExternalEditorDefinition& e = *rows_[index.row()];
    switch (index.column()) {
    case Name: e.name = value.toString(); break;
    case Path: e.path = value.toString(); break;
    case FormatID: e.fileType = value.toInt(); break;
    case ArgumentsFormat: e.argumentsFormat = value.toString(); break;
    case BitDepthID: e.bitDepth = value.toInt(); break;
    case ColorSpaceID: e.colorSpace = value.toInt(); break;
    case JpegQuality: e.jpegQuality = value.toInt(); break;
    case TiffCompressionType: e.tiffCompression = value.toString(); break;
    case Resolution: e.resolution = value.toInt(); break;
    case ResolutionUnit: e.resolutionUnit = value.toInt(); break;
    case FileNamingSettingsColumn: setNamingJson(e.naming, value.toByteArray()); break;
    case OpenMode:
        // Stored without a change notice, as the preferences page expects.
        e.openMode = value.toInt();
        // The value is stored although the result is false, so false does not mean here that
        // nothing changed.
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

QVariant ExternalEditorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QVariant();
    return QString::fromLatin1(kKeys[section]);
}

Qt::ItemFlags ExternalEditorModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

void ExternalEditorModel::addEditor(const ExternalEditorDefinition& editor)
{
    // Views have to be told before the list changes. First and last are equal because one row is
    // appended: with three rows present, the new one is row 3.
    beginInsertRows(QModelIndex(), rows_.size(), rows_.size());
    rows_.append(new ExternalEditorDefinition(editor));
    endInsertRows();
}

void ExternalEditorModel::removeEditor(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    // The favorite must keep naming the same editor. With favorite 4, removing row 2 makes it 3,
    // removing row 4 clears it to -1, and removing row 5 leaves it alone.
    if (favorite_ == row)
        favorite_ = -1;
    else if (row < favorite_)
        --favorite_;
    beginRemoveRows(QModelIndex(), row, row);
    delete rows_.takeAt(row);
    endRemoveRows();
}

bool ExternalEditorModel::isNameUnique(const QString& name) const
{
    // One use still counts as unique, because the name asked about is expected to be in the table
    // already. For a name not yet added, true does not mean that it is free.
    int uses = 0;
    for (const ExternalEditorDefinition* e : rows_)
        uses += e->name == name ? 1 : 0;
    return uses < 2;
}

void ExternalEditorModel::setFavorite(int row)
{
    // A row out of range clears the favorite.
    favorite_ = row >= 0 && row < rows_.size() ? row : -1;
}

QString ExternalEditorModel::csvFolder() const
{
    if (!csvFolder_.isEmpty())
        return csvFolder_;
    return AppEnvironment::instance().systemApplicationSupportPath() + QLatin1Char('/')
           + companyFolderNameForVersion(-1) + QLatin1Char('/') + productNameForVersion(-1);
}

bool ExternalEditorModel::load()
{
    QSettings settings;
    settings.beginGroup(kGroup);
    // Without a stored favorite the current one is the fallback; its range can be checked only
    // once the new rows are in place.
    int favorite = settings.value(kFavorite, favorite_).toInt();
    QList<ExternalEditorDefinition*> stored;
    const int count = settings.beginReadArray(kArray);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        // A fresh definition supplies the fallback for the values read below.
        auto* e = new ExternalEditorDefinition;
        e->name = settings.value(QStringLiteral("Name")).toString();
        e->path = QDir::toNativeSeparators(settings.value(QStringLiteral("Path")).toString());
        e->openMode = settings.value(QStringLiteral("OpenMode"), 0).toInt();
        const int type = settings.value(QStringLiteral("FormatID"), e->fileType).toInt();
        // The type governs the whole group: a stored FormatID of 7 leaves type 4, bit depth 2,
        // color space 1003, quality 100 and compression ORIGINAL, whatever else is stored.
        // Resolution and naming are read regardless.
        if (isKnownFileType(type)) {
            e->fileType = type;
            e->bitDepth = settings.value(QStringLiteral("BitDepthID"), e->bitDepth).toInt();
            e->colorSpace = settings.value(QStringLiteral("ColorSpaceID"), e->colorSpace).toInt();
            e->jpegQuality = settings.value(QStringLiteral("JpegQuality"), e->jpegQuality).toInt();
            e->tiffCompression = settings.value(QStringLiteral("TiffCompressionType"), e->tiffCompression).toString();
        }
        if (settings.contains(QStringLiteral("Resolution")))
            e->resolution = settings.value(QStringLiteral("Resolution")).toInt();
        if (settings.contains(QStringLiteral("ResolutionUnit")))
            e->resolutionUnit = settings.value(QStringLiteral("ResolutionUnit")).toInt();
        // The test matters: empty text would replace the default name template with that of an
        // empty object.
        if (settings.contains(QStringLiteral("FileNamingSettings")))
            setNamingJson(e->naming, settings.value(QStringLiteral("FileNamingSettings")).toByteArray());
        e->argumentsFormat = settings.value(QStringLiteral("ArgumentsFormat")).toString();
        stored.append(e);
    }
    settings.endArray();
    settings.endGroup();
    qDeleteAll(rows_);
    rows_.clear();
    // An empty list has no valid last row to announce, as size - 1 would be -1.
    if (!stored.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, stored.size() - 1);
        rows_ = stored;
        endInsertRows();
    }
    // With three rows, a stored 2 is kept and a stored 3 becomes -1.
    favorite_ = favorite >= 0 && favorite < rows_.size() ? favorite : -1;
    // Runs after the favorite is set, so that removeEditor can shift it if a row goes; added
    // editors come last and do not move it.
    mergeCsv();
    return true;
}

bool ExternalEditorModel::parseCsvLine(const QByteArray& line, ExternalEditorDefinition& editor)
{
    if (line.size() <= 15)
        return false;
    // There is no quoting: a comma inside a path gives more than eight fields, and the line is
    // rejected.
    const QList<QByteArray> fields = line.split(',');
    if (fields.size() != 8)
        return false;
    // The path ends at its first zero byte, if it has one.
    const QByteArray path = fields.at(0).left(fields.at(0).indexOf('\0') < 0 ? fields.at(0).size()
                                                                            : fields.at(0).indexOf('\0'));
    if (path.isEmpty())
        return false;
    // The checks that can reject a line are all done by now, so a rejected line leaves the editor
    // unchanged.
    editor.path = QString::fromUtf8(path);
    editor.name = QString::fromUtf8(fields.at(1));
    // An unknown file type keeps the default output settings, as the
    // settings reader does.
    const int fileType = fields.at(2).toInt();
    if (isKnownFileType(fileType)) {
        editor.fileType = fileType;
        editor.bitDepth = fields.at(3).toInt();
        editor.colorSpace = fields.at(4).toInt();
        editor.jpegQuality = fields.at(5).toInt();
        editor.tiffCompression = QString::fromUtf8(fields.at(6));
    }
    editor.argumentsFormat = QString::fromUtf8(fields.at(7));
    return true;
}

void ExternalEditorModel::mergeCsv()
{
    const QFileInfo csv(csvFolder() + QStringLiteral("/ExternalEditors.csv"));
    if (!csv.exists())
        return;
    QSettings settings;
    settings.beginGroup(kReadGroup);
    const QDateTime lastRead = settings.value(kLastRead).toDateTime();
    // The file is merged again only after it changes. Until then, a listed editor that the user
    // removed and saved away does not come back.
    if (lastRead.isValid() && lastRead >= csv.lastModified())
        return;
    QFile file(csv.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Records the file's own time rather than the current one, and only once the file is open, so
    // a failed open is tried again at the next load.
    settings.setValue(kLastRead, csv.lastModified());
    QSet<QString> listed;
    while (!file.atEnd()) {
        ExternalEditorDefinition editor;
        if (!parseCsvLine(file.readLine(), editor))
            continue;
        // Editors already in the table are recorded too, as the removal pass below needs every
        // listed path.
        listed.insert(QFileInfo(editor.path).absoluteFilePath());
        bool known = false;
        // Comparing QFileInfo objects compares files rather than text. Rows added from earlier
        // lines take part, so an application listed twice is added once.
        for (const ExternalEditorDefinition* e : qAsConst(rows_))
            known = known || QFileInfo(e->path) == QFileInfo(editor.path);
        if (!known)
            addEditor(editor);
    }
    file.close();
    // Only editors the installer lists go when their application is gone; the
    // user's own may live on a volume that is not mounted now.
    for (int row = rows_.size() - 1; row >= 0; --row) {
        // The walk runs from the last row to the first, because removing a row moves the later
        // ones up.
        const QString path = rows_.at(row)->path;
        if (listed.contains(QFileInfo(path).absoluteFilePath()) && !QFileInfo::exists(path))
            removeEditor(row);
    }
    // save() opens its own QSettings, so the group begun here does not affect its keys.
    save();
}

void ExternalEditorModel::save() const
{
    QSettings settings;
    // Clearing the group first keeps entries of a longer, earlier list from staying behind. An
    // empty table leaves no group, and load() then finds no editors.
    settings.remove(kGroup);
    if (rows_.isEmpty())
        return;
    settings.beginGroup(kGroup);
    settings.setValue(kFavorite, favorite_);
    settings.beginWriteArray(kArray, rows_.size());
    for (int row = 0; row < rows_.size(); ++row) {
        settings.setArrayIndex(row);
        // Every column is written through data(), so a new column needs a key and a case there to
        // be stored.
        for (int column = 0; column < ColumnCount; ++column)
            settings.setValue(QString::fromLatin1(kKeys[column]), data(index(row, column), Qt::EditRole));
    }
    settings.endArray();
    settings.endGroup();
}

void ExternalEditorModel::applyToSaveOptions(int row, ImageSaveOptions& options) const
{
    // A row out of range leaves the options as they were.
    if (row < 0 || row >= rows_.size())
        return;
    const ExternalEditorDefinition& e = *rows_.at(row);
    options.fileType = e.fileType;
    options.jpegQuality = e.jpegQuality;
    options.tiffCompression = e.tiffCompression;
    // The id is already a byte count, 1 for 8 bits and 2 for 16, so no conversion is needed.
    options.bytesPerChannel = e.bitDepth;
    options.colorSpace = e.colorSpace;
    options.resolution = e.resolution;
    options.resolutionUnit = e.resolutionUnit;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(namingJson(e.naming), &error);
    // If the text does not parse to an object, the options keep the naming they had.
    if (error.error == QJsonParseError::NoError && document.isObject())
        options.naming.setJson(document.object());
}

void ExternalEditorModel::setFromSaveOptions(int row, const ImageSaveOptions& options)
{
    // Covers the same eight values as applyToSaveOptions; the row's name, path, arguments and open
    // mode are left alone.
    setFormatId(row, options.fileType);
    setJpegQuality(row, options.jpegQuality);
    setTiffCompressionType(row, options.tiffCompression);
    setBitDepthId(row, options.bytesPerChannel);
    setColorSpaceId(row, options.colorSpace);
    setResolution(row, options.resolution);
    setResolutionUnit(row, options.resolutionUnit);
    setFileNamingSettingsJson(row, namingJson(options.naming));
}
