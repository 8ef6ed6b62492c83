/*
 * Presents the components of a naming template as draggable rows and writes edits back to that
 * template. The model holds no copy of the components: reads go to the template, inserts and
 * removals call it, and its signals drive the begin and end notifications towards the views. A
 * drag inside the list is an insertion by dropMimeData followed by a removal through removeRows,
 * so for a moment the moved component exists twice. The index kept in dropped_ links these two
 * halves, so that the moved row can be selected once the old one is gone.
 */
#include "FileNamingSettingsModel.h"

#include "FileNamingSettings.h"
#include "ImageMediaItem.h"
#include "MediaItemsModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace {

const QString kJsonType = QStringLiteral("application/json");

} // namespace

FileNamingSettingsModel::FileNamingSettingsModel(QObject* parent)
    : QAbstractListModel(parent)
    , example_(FileNamingSettings::exampleMediaItem())
{
    example_->setFileName(QCoreApplication::translate("FileNamingSettingsModel", "Original Name.jpg"));
}

FileNamingSettingsModel::~FileNamingSettingsModel() = default;

void FileNamingSettingsModel::setFileNamingSettings(FileNamingSettings* settings)
{
    // Without this, the old template's row signals would still move rows of the new one. It also
    // keeps the connections single when the same template is set again.
    if (settings_)
        disconnect(settings_, nullptr, this, nullptr);
    // The reset encloses the change of pointer, so views drop their indexes and ask for the row
    // count anew; a null template leaves an empty list.
    beginResetModel();
    settings_ = settings;
    if (settings_) {
        connect(settings_, &FileNamingSettings::aboutToBeReset, this, &FileNamingSettingsModel::onAboutToBeReset);
        connect(settings_, &FileNamingSettings::reset, this, &FileNamingSettingsModel::onReset);
        connect(settings_, &FileNamingSettings::rowAboutToBeInserted, this,
                &FileNamingSettingsModel::onRowAboutToBeInserted);
        connect(settings_, &FileNamingSettings::rowInserted, this, &FileNamingSettingsModel::onRowInserted);
        connect(settings_, &FileNamingSettings::rowChanged, this, &FileNamingSettingsModel::onRowChanged);
        connect(settings_, &FileNamingSettings::rowAboutToBeRemoved, this,
                &FileNamingSettingsModel::onRowAboutToBeRemoved);
        connect(settings_, &FileNamingSettings::rowRemoved, this, &FileNamingSettingsModel::onRowRemoved);
    }
    endResetModel();
}

void FileNamingSettingsModel::setExampleMediaItem(const ImageMediaItem& item)
{
    example_ = std::make_shared<ImageMediaItem>(item);
}

int FileNamingSettingsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and rows have no children in a flat list.
    return parent.isValid() || !settings_ ? 0 : settings_->numComponents();
}

QVariant FileNamingSettingsModel::data(const QModelIndex& index, int role) const
{
    if (!settings_ || (role != Qt::DisplayRole && role != Qt::EditRole) || index.row() < 0
        || index.row() >= settings_->numComponents())
        return {};
    const QJsonObject component = settings_->component(index.row());
    const int type = settings_->componentType(component);
    // These types show a fixed label, because their text depends on the file being named; the
    // types that leave the switch show the text they produce for the example item.
    switch (type) {
    case FileNamingSettings::OriginalNameComponent:
    case FileNamingSettings::CaptureTimeComponent:
    case FileNamingSettings::CurrentTimeComponent:
    case FileNamingSettings::CopyNameComponent:
    case FileNamingSettings::NumberSuffixComponent:
        return FileNamingSettings::componentTypeName(type);
    case FileNamingSettings::MetadataComponent:
        return MediaItemsModel::roleDisplayName(component.value(QStringLiteral("metadataField")).toInt());
    case FileNamingSettings::CustomTextComponent:
        if (component.value(QStringLiteral("prompt")).toBool())
            return QCoreApplication::translate("FileNamingSettingsModel", "Ask");
        break;
    default:
        break;
    }
    // The extension is cut at the last dot: "Original Name.jpg" gives "Original Name", "a.b.jpg"
    // gives "a.b", and a name without a dot stays whole.
    const QString name = example_->fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? name.left(dot) : name;
    return QDir::toNativeSeparators(settings_->componentText(component, base, *example_, true));
}

QStringList FileNamingSettingsModel::mimeTypes() const
{
    return {kJsonType};
}

QMimeData* FileNamingSettingsModel::mimeData(const QModelIndexList& indexes) const
{
    QJsonArray components;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && settings_)
            components.append(settings_->component(index.row()));
    }
    auto* data = new QMimeData;
    data->setData(kJsonType, QJsonDocument(QJsonObject{{QStringLiteral("components"), components}})
                                 .toJson(QJsonDocument::Compact));
    return data;
}

bool FileNamingSettingsModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int column,
                                              const QModelIndex&) const
{
    // A drop on the empty area arrives with column -1 and one between rows with column 0, so both
    // have to pass.
    return data && settings_ && data->hasFormat(kJsonType) && column <= 0;
}

bool FileNamingSettingsModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                           const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    if (action == Qt::IgnoreAction)
        return true;
    // Row -1 means the drop did not land between two rows: it goes before the row it hit, or to
    // the end when it hit none.
    if (row == -1)
        row = parent.isValid() ? parent.row() : settings_->numComponents();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data->data(kJsonType), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonArray components = document.object().value(QStringLiteral("components")).toArray();
    // Counting up from the target keeps the dragged order: two components dropped at row 2 become
    // rows 2 and 3.
    for (int i = 0; i < components.size(); ++i)
        settings_->insertComponent(row + i, components.at(i).toObject());
    // A persistent index follows its row when others are removed. Dragging A to the end of A, B, C
    // gives A, B, C, A with this index at row 3; removing row 0 moves it to row 2.
    dropped_ = QPersistentModelIndex(index(row, 0));
    return true;
}

Qt::DropActions FileNamingSettingsModel::supportedDropActions() const
{
    // Qt takes the drag actions from here too, so a drag out of the list is a move and the view
    // removes the source rows after the drop.
    return Qt::MoveAction;
}

bool FileNamingSettingsModel::insertRows(int row, int count, const QModelIndex&)
{
    if (!settings_ || count <= 0)
        return false;
    // There is no beginInsertRows call here, since the template's signals already lead to one for
    // each component; a second call would announce the row twice.
    for (int i = 0; i < count; ++i)
        settings_->insertComponent(row + i, FileNamingSettings::customTextComponent(QString(), false));
    return true;
}

bool FileNamingSettingsModel::removeRows(int row, int count, const QModelIndex&)
{
    if (!settings_)
        return false;
    // Runs from the last row down, because removing a component shifts the later ones: for row 1
    // and count 2 it removes 2, then 1. Rows outside the list are skipped.
    for (int i = row + count - 1; i >= row; --i) {
        if (i >= 0 && i < settings_->numComponents())
            settings_->removeComponent(i);
    }
    // Valid only when a drop came before, so this is the second half of a move. Clearing the index
    // afterwards keeps a later plain removal from changing the selection.
    if (dropped_.isValid()) {
        if (selection_)
            selection_->select(QModelIndex(dropped_), QItemSelectionModel::ClearAndSelect);
        dropped_ = QPersistentModelIndex();
    }
    return true;
}

Qt::ItemFlags FileNamingSettingsModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the space between and below the rows. Only it accepts drops, so
    // a component can be put between others but not onto one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled;
}

void FileNamingSettingsModel::onAboutToBeReset()
{
    beginResetModel();
}

void FileNamingSettingsModel::onReset()
{
    endResetModel();
}

void FileNamingSettingsModel::onRowAboutToBeInserted(int i)
{
    // Must run before the template changes its list, and onRowInserted after it, as Qt requires of
    // this pair; the template reports one row at a time.
    beginInsertRows(QModelIndex(), i, i);
}

void FileNamingSettingsModel::onRowInserted(int)
{
    endInsertRows();
}

void FileNamingSettingsModel::onRowChanged(int i)
{
    emit dataChanged(index(i, 0), index(i, 0));
}

void FileNamingSettingsModel::onRowAboutToBeRemoved(int i)
{
    beginRemoveRows(QModelIndex(), i, i);
}

void FileNamingSettingsModel::onRowRemoved(int)
{
    endRemoveRows();
}
