#pragma once

#include "RotatorButton.h"

#include <QLocale>
#include <QPersistentModelIndex>
#include <QVector>

class QAbstractItemModel;

// One field of one item as a line of text, the field stepping on each
// click: file name, dimensions, path, camera make, camera model, capture
// time. It follows the item's changes in its model.
class MetadataRotator : public RotatorButton
{
    Q_OBJECT

public:
    explicit MetadataRotator(QObject* parent = nullptr, qreal devicePixelRatio = 1.0);

    void setModel(QAbstractItemModel* model);
    void setIndex(const QPersistentModelIndex& index);
    bool showsCopyName() const { return showCopyName_; }
    void setShowCopyName(bool show);
    QString text() const { return text_; }

signals:
    void changeText(QString text);
    void clear();

private slots:
    void onValueChanged(int value);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);

private:
    void updateText();
    void show(const QString& text);

    QLocale locale_;
    QAbstractItemModel* model_ = nullptr;
    QPersistentModelIndex index_;
    bool showCopyName_ = true;
    QString text_;
};
