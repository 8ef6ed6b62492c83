#include "ThumbnailModel.h"

ThumbnailModel::ThumbnailModel(const QPersistentModelIndex& index, QObject* parent) : QObject(parent), m_index(index)
{
}

void ThumbnailModel::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    emit currentChanged(current);
}

void ThumbnailModel::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit selectedChanged(selected);
}
