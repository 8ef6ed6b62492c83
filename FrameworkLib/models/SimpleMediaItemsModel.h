#pragma once

#include "LiteMediaItemsModel.h"

// A lite model whose users insert, append and remove items themselves.
class SimpleMediaItemsModel : public LiteMediaItemsModel
{
    Q_OBJECT

public:
    explicit SimpleMediaItemsModel(QObject* parent = nullptr);

    void insertMediaItemAtRow(int row, const MediaItemPtr& item);
};
