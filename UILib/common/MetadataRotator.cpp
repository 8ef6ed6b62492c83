/*
 * Turns one field of a model item into text and sends it out through changeText, or sends clear
 * when there is nothing to show. Three events lead to updateText: a new index, a new field chosen
 * in the base class, and a dataChanged that touches the shown row. The model has to be set before
 * a valid index, because updateText reads straight through model_.
 */
#include "MetadataRotator.h"

#include "MediaItemsModel.h"

#include <QDateTime>

namespace {

using Roles = MediaItemsModel;

// The order here is the order in which clicks step through the fields, and the first one is
// current at the start.
const int kFields[] = { Roles::FileNameRole,    Roles::DimensionsRole,  Roles::FilePathRole,
                        Roles::CameraMakeRole,  Roles::CameraModelRole, Roles::CaptureTimeRole };

QString unknown()
{
    return MetadataRotator::tr("Unknown");
}

} // namespace

MetadataRotator::MetadataRotator(QObject* parent, qreal devicePixelRatio)
    : RotatorButton(parent)
{
    connect(this, &RotatorButton::valueChanged, this, &MetadataRotator::onValueChanged);
    for (int field : kFields)
        addItem(MediaItemsModel::roleDisplayName(field), QIcon(), QIcon(), field, devicePixelRatio);
}

void MetadataRotator::setModel(QAbstractItemModel* model)
{
    // Without this the previous model would go on refreshing the text. The text itself is not
    // renewed here; that happens with the next setIndex.
    if (model_)
        disconnect(model_, &QAbstractItemModel::dataChanged, this, &MetadataRotator::onDataChanged);
    model_ = model;
    if (model_)
        connect(model_, &QAbstractItemModel::dataChanged, this, &MetadataRotator::onDataChanged);
}

void MetadataRotator::setIndex(const QPersistentModelIndex& index)
{
    index_ = index;
    if (index_.isValid()) {
        updateText();
    } else {
        text_.clear();
        emit clear();
    }
}

void MetadataRotator::setShowCopyName(bool show)
{
    if (show == showCopyName_)
        return;
    showCopyName_ = show;
    if (index_.isValid())
        updateText();
}

void MetadataRotator::onValueChanged(int)
{
    if (index_.isValid())
        updateText();
}

void MetadataRotator::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QVector<int>& roles)
{
    // Row numbers compare only under the same parent. With rows 3 to 5 changed, an index in row 4
    // goes on and one in row 6 returns.
    if (!index_.isValid() || topLeft.parent() != index_.parent() || index_.row() < topLeft.row()
        || index_.row() > bottomRight.row())
        return;
    const int field = value();
    // Qt uses an empty role list for "anything may have changed". Some fields depend on more than
    // their own role: dimensions change with crop and render parameters, and both name fields
    // follow either name role and the copy name.
    const bool affected = roles.isEmpty() || roles.contains(field) || roles.contains(Roles::ItemFilledRole)
        || (field == Roles::DimensionsRole && (roles.contains(Roles::CropRotationRole) || roles.contains(Roles::RenderParamsRole)))
        || ((field == Roles::FileNameRole || field == Roles::FilePathRole)
            && (roles.contains(Roles::FileNameRole) || roles.contains(Roles::FilePathRole)
                || roles.contains(Roles::CopyNameRole)));
    if (affected)
        updateText();
}

void MetadataRotator::show(const QString& text)
{
    text_ = text;
    emit changeText(text);
}

void MetadataRotator::updateText()
{
    const int field = value();
    const QModelIndex index = index_;
    // The selectable flag serves as the sign that the item is loaded. Before that only the two
    // name fields can be shown; for the others the line stays as it is until a change with
    // ItemFilledRole brings control back here.
    const bool loaded = model_->flags(index) & Qt::ItemIsSelectable;
    if (!loaded) {
        if (field == Roles::FileNameRole || field == Roles::FilePathRole)
            show(model_->data(index, MediaItemsModel::sortRole(field)).toString());
        return;
    }
    switch (field) {
    case Roles::FileNameRole: {
        QString text = model_->data(index, MediaItemsModel::sortRole(field)).toString();
        // The cast gives null when the model is of another class, a proxy for example, and the
        // name then stays without its copy name.
        if (auto* items = qobject_cast<const MediaItemsModel*>(model_); items && showCopyName_)
            items->appendCopyName(index, text);
        show(text);
        return;
    }
    case Roles::FilePathRole:
        show(model_->data(index, MediaItemsModel::sortRole(field)).toString());
        return;
    case Roles::DimensionsRole: {
        const QSize size = model_->data(index, field).toSize();
        // A size of 6000 by 4000 reads "6000 x 4000". A missing size converts to an invalid QSize
        // of -1 by -1 and so counts as unknown.
        show(size.width() > 0 && size.height() > 0 ? QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())
                                                   : unknown());
        return;
    }
    case Roles::CameraMakeRole:
    case Roles::CameraModelRole: {
        const QString text = model_->data(index, field).toString();
        show(text.isEmpty() ? unknown() : text);
        return;
    }
    case Roles::CaptureTimeRole: {
        const QDateTime time = model_->data(index, field).toDateTime().toLocalTime();
        if (!time.isValid()) {
            show(unknown());
            return;
        }
        QString format = locale_.dateTimeFormat(QLocale::ShortFormat);
        // Adds seconds where a space follows the minutes: "h:mm AP" becomes "h:mm:ss AP", while a
        // format that ends in "mm" stays as it is.
        format.replace(QStringLiteral(":mm "), QStringLiteral(":mm:ss "));
        show(locale_.toString(time, format));
        return;
    }
    default:
        text_.clear();
        emit clear();
    }
}
