/*
 * Keeps one preview row's settings and renders it when process() runs, picking the renderer by
 * film mode. Call setParameters first, since process() reads only the stored members. The
 * shared_ptr member keeps the pixel buffer alive until it is replaced.
 */
#include "UpdateGradientThread.h"

#include "ColorSplitToning.h"
#include "FilmToneFunctions.h"
#include "FourCharCode.h"

void UpdateGradientThread::setParameters(int filmMode, int position1, int position2, int strength1, int strength2,
                                         const QString& ink1, const QString& ink2, int width, Buffer buffer)
{
    filmMode_ = filmMode;
    position1_ = position1;
    position2_ = position2;
    strength1_ = strength1;
    strength2_ = strength2;
    ink1_ = ink1;
    ink2_ = ink2;
    width_ = width;
    buffer_ = std::move(buffer);
}

void UpdateGradientThread::process()
{
    // A row needs three bytes per pixel, so width 256 takes 768. With unsuitable input nothing is
    // drawn, yet complete() is still emitted below.
    if (buffer_ && width_ >= 2 && buffer_->size() >= std::size_t(3 * width_))
    {
        if (filmMode_ == fourCharCode("e4cf"))
            renderColorSplitToningStrip(position1_, position2_, strength1_, strength2_, ink1_, ink2_, width_,
                                        buffer_->data());
        else
            renderSplitToningStrip(position1_, position2_, strength1_, strength2_, ink1_, ink2_, width_,
                                   buffer_->data());
    }
    emit complete();
}
