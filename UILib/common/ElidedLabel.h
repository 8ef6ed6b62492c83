#pragma once

#include <QFrame>

// A text that may not fit: wrapped over the lines that fit, the last one
// ending in an ellipsis, with word of whether anything was cut off.
class ElidedLabel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool isElided READ isElided)

public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    ElidedLabel(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return elideMode_; }
    bool isElided() const { return elided_; }

    // Extra space above the first line (the folder view sets 1).
    int topMargin = 0;

signals:
    void elisionChanged(bool elided);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool elided_ = false;
    Qt::TextElideMode elideMode_ = Qt::ElideRight;
    QString text_;
};
