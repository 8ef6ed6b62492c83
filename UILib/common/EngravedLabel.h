#pragma once

#include <QLabel>

// A label whose plain text is drawn with light copies around it: an
// engraved look on dark backgrounds.
class EngravedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit EngravedLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
