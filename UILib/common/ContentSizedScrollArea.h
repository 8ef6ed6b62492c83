#pragma once

#include <QScrollArea>

// A scroll area whose size hint is its widget's whole, however large: a
// window opened at its hint shows the content unscrolled, and scrolls only
// when made smaller.
class ContentSizedScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override;
};
