/*
 * Inserts an item at a flat row, which indexForFlatRow translates to an index.
 */
#include "SimpleMediaItemsModel.h"

SimpleMediaItemsModel::SimpleMediaItemsModel(QObject* parent)
    : LiteMediaItemsModel(parent)
{
}

void SimpleMediaItemsModel::insertMediaItemAtRow(int row, const MediaItemPtr& item)
{
    insertMediaItem(indexForFlatRow(row), item);
}
