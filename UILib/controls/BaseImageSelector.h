#pragma once

#include "BFImageBuffer.h"
#include "ParameterControl.h"

#include <QSize>
#include <QTimer>

#include <memory>

class QDialog;
class QImage;
class QLabel;
class QListWidgetItem;
class QToolButton;

// A parameter whose value is the identifier of one image of a list (an
// aperture shape, say): the chosen image as a large button, "<" and ">" to
// step through the list, and on a click a grid of every image to choose
// from. A subclass supplies the identifiers, their images and names.
class BaseImageSelector : public ParameterControl
{
    Q_OBJECT

public:
    BaseImageSelector(int key, const QString& label, const QString& toolTip, const QSize& iconSize,
                      QWidget* extraWidget = nullptr);
    ~BaseImageSelector() override;

    QVector<int> GetParameterKeys() const override { return { parameterKey_ }; }
    const QString& currentId() const { return currentId_; }
    QToolButton* imageButton() const { return imageButton_; }
    QToolButton* previousButton() const { return previousButton_; }
    QToolButton* nextButton() const { return nextButton_; }
    QDialog* listDialog() const { return listDialog_.get(); }

    // A one-channel float image, 0..1, as a grey as opaque as it is bright.
    static QImage greyImage(const BFImageBuffer& image);

    // A single-channel float image of the identifier; null when it has none.
    virtual BFImageBufferPtr image(const QString& id) = 0;
    virtual QString displayName(const QString& id) = 0;
    virtual QStringList selectableIds() { return ids(); }
    virtual QStringList ids() { return {}; }

signals:
    void AddUndoStep(QVariant description);
    void ImageSelected(QString id);

public slots:
    void SetValueWithKey(int key, QVariant value) override;

protected slots:
    void SelectImage(const QString& id, bool emitUndo);
    void SelectImage(const QString& id);
    void MoveToNext();
    void MoveToPrevious();
    void ShowAll();
    void RefreshImage();
    void SelectionChangedOnList(QListWidgetItem* item);

private:
    QPixmap pixmapOf(const QString& id);

    int parameterKey_;
    QString currentId_;
    QSize iconSize_;
    QTimer refreshTimer_;
    QLabel* nameLabel_;
    QToolButton* imageButton_;
    QToolButton* previousButton_;
    QToolButton* nextButton_;
    std::shared_ptr<QDialog> listDialog_;
};
