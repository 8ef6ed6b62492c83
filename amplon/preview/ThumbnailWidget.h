#pragma once

#include <QFrame>
#include <QFutureWatcher>
#include <QImage>
#include <QRectF>

#include <memory>

#include "Image.h"
#include "IntRect.h"
#include "PixelOrganization.h"

namespace amplon {

class IHostAdapter;

// The navigator: the whole current image reduced to fit, never enlarged,
// with a red box round the part the preview shows. A press or a drag with
// the left button re-centres the preview there.
class ThumbnailWidget : public QFrame
{
    Q_OBJECT

public:
    explicit ThumbnailWidget(IHostAdapter* adapter);

    QRect placedThumbnail() const { return placed; }
    QRectF boxRectangle() const { return box; }
    bool hasImage() const { return !picture.isNull(); }

signals:
    void viewRecentered(double RelativeX, double RelativeY);

public slots:
    // The visible part of the image, in the current image's pixels.
    void setCurrentRectangle(QRectF Footprint);
    // Rebuilds the thumbnail from the host's current image.
    void NewImage();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void recentre(QMouseEvent* event);
    QImage DisplayPicture(Image<unsigned char>& pixels, PixelOrganization const& organization);
    // Shows the reduced pixels centred in a grey field of the area's size.
    void place(Image<unsigned char>& pixels, PixelOrganization const& organization, QSize const& area);
    void place(QImage const& shownPixels, QSize const& area);
    void reductionDone();
    void hostPixelsCame(int id);
    // Tells the user once per failed load; painting then loads no more.
    void ranOutOfMemory();

    IHostAdapter* host;
    QImage picture;
    QRectF box;
    QRect placed = QRect(QPoint(0, 0), QPoint(-1, -1));
    IntRect bounds = IntRect(0, 0, 0, 0);
    bool loadNeeded = true;
    bool loadFailed = false;
    // The reduction on the pool, shown only if no later NewImage came; with
    // its picture corrected there too where the host corrects on any thread.
    // It holds nothing of this widget: going, the widget leaves it to end
    // and its picture is dropped.
    struct Reduced
    {
        std::shared_ptr<Image<unsigned char>> pixels;
        QImage shown;
        bool outOfMemory = false;
    };
    QFutureWatcher<Reduced> reduction;
    int newImages = 0;
    int reductionOf = 0;
    QSize reductionArea;
    // The image whose pixels the host is handing over (-1 none).
    int awaitedImage = -1;
};

} // namespace amplon
