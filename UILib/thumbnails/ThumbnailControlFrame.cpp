#include "ThumbnailControlFrame.h"

#include "HiDpiPixmap.h"
#include "StyleManager.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kEntries = 36;
QPixmap* entries[kEntries] = {};

const char* const kFiles[33] = {
    "rotate-left-normal-20x20",         "rotate-left-normal-12x12",       "rotate-left-20x20-orange",
    "rotate-left-12x12-orange",         "rotate-left-active-20x20",       "rotate-left-active-12x12",
    "rotate-left-active-20x20-orange",  "rotate-left-active-12x12-orange", "rotate-right-normal-20x20",
    "rotate-right-normal-12x12",        "rotate-right-20x20-orange",      "rotate-right-12x12-orange",
    "rotate-right-active-20x20",        "rotate-right-active-12x12",      "rotate-right-active-20x20-orange",
    "rotate-right-active-12x12-orange", "flip-h-20x20-normal",            "flip-h-12x12-normal",
    "flip-h-20x20-orange",              "flip-h-12x12-orange",            "flip-h-20x20-active",
    "flip-h-12x12-active",              "flip-h-20x20-orange-active",     "flip-h-12x12-orange-active",
    "flip-v-20x20-normal",              "flip-v-12x12-normal",            "flip-v-20x20-orange",
    "flip-v-12x12-orange",              "flip-v-20x20-active",            "flip-v-12x12-active",
    "flip-v-20x20-orange-active",       "flip-v-12x12-orange-active",     "modified",
};

QString resource(const char* name)
{
    return QStringLiteral(":/res/%1.png").arg(QLatin1String(name));
}

} // namespace

ThumbnailControlFrame::ThumbnailControlFrame(QGraphicsItem* parent) : QGraphicsWidget(parent)
{
    loadPixmaps();
}

void ThumbnailControlFrame::loadPixmaps()
{
    if (entries[0])
        return;
    for (int i = 0; i < 33; ++i)
        entries[i] = new QPixmap(loadHiDpiPixmap(resource(kFiles[i])));
    const QPixmap dogEar = loadHiDpiPixmap(resource("dog_ear"));
    const char* const backgrounds[3] = { "BackgroundUnselected", "BackgroundSelected", "BackgroundSelectedCurrent" };
    const char* const shipped[3] = { "#1d1d1d", "#777777", "#d8d8d8" };
    for (int i = 0; i < 3; ++i) {
        auto* composed = new QPixmap(dogEar.size());
        entries[33 + i] = composed;
        if (dogEar.isNull())
            continue;
        composed->setDevicePixelRatio(dogEar.devicePixelRatio());
        StyleManager* style = StyleManager::instance();
        composed->fill(style ? style->color(QLatin1String(backgrounds[i])) : QColor(shipped[i]));
        QPainter painter(composed);
        painter.drawPixmap(0, 0, dogEar);
        painter.end();
    }
}

const QPixmap* ThumbnailControlFrame::pixmap(int entry)
{
    return entry >= 1 && entry <= kEntries ? entries[entry - 1] : nullptr;
}

const QPixmap* ThumbnailControlFrame::buttonPixmap(Button button, bool active, bool reverse, bool small)
{
    // Eight entries a button: by size fastest, then colouring, then state.
    return pixmap(1 + 8 * int(button) + 4 * int(active) + 2 * int(reverse) + int(small));
}

const QPixmap* ThumbnailControlFrame::virtualCopyPixmap() const
{
    return pixmap(current_ ? 36 : selected_ ? 35 : 34);
}

void ThumbnailControlFrame::setCellSize(const QSizeF& size)
{
    cellSize_ = size;
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
}
