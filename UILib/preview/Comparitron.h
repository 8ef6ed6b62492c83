#pragma once

#include "BFImageBuffer.h"

#include <QDialog>
#include <QImage>
#include <QPoint>

class MainWidget;
class QLabel;
class QScrollArea;
class QTimer;

// Shows live how the first two views of the preview area differ: the second
// aligned to the first (a searched shift plus one set with the arrow keys),
// coloured by the CIE 1976 colour difference or as the plain per-channel
// difference (Page Up switches).
class Comparitron : public QDialog
{
    Q_OBJECT

public:
    Comparitron(MainWidget* mainWidget, QWidget* parent = nullptr);
    ~Comparitron() override;

    // The comparison itself, for any two images: null when there is nothing
    // to show. calculated receives the searched shift.
    static BFImageBufferPtr compareImages(const QImage& first, const QImage& second, QPoint userOffset, int mode,
                                          QPoint* calculated);
    static BFImageBufferPtr imageToBuffer(const QImage& image);
    static QPoint calculateOffset(const BFImageBuffer& a, const BFImageBuffer& b);

    QPoint userOffset() const { return userOffset_; }
    QPoint calculatedOffset() const { return calculatedOffset_; }
    int mode() const { return mode_; }
    QPixmap resultPixmap() const;

public slots:
    void batchCompare();
    void compare();
    void updateTitle();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearPixmap();

    MainWidget* mainWidget_;
    QScrollArea* scrollArea_;
    QLabel* pixmap_;
    QTimer* timer_;
    QPoint userOffset_;
    QPoint calculatedOffset_;
    int mode_ = 0;
    QList<QMetaObject::Connection> watching_;
};
