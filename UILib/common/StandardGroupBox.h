#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Ties a section's header (a divider) to its content (the group box) so that
// both are shown and hidden together. Owns neither; either may be null.
class StandardGroupBox : public QObject
{
public:
    StandardGroupBox(QWidget* header, QWidget* content);

    void show();
    void hide();
    void setVisible(bool visible);
    QWidget* headerWidget() const { return header_; }
    QWidget* contentWidget() const { return content_; }
    // No spacing between the rows of a vertical content layout.
    void clearContentSpacing();

private:
    QPointer<QWidget> header_;
    QPointer<QWidget> content_;
};
