#pragma once

#include <QObject>
#include <QPointer>

class QBoxLayout;
class QWidget;

// Ties a section's header (a divider) to its content (the group box) so that
// both are shown and hidden together. Owns neither; either may be null.
class StandardGroupBox : public QObject
{
public:
    StandardGroupBox(QWidget* header, QWidget* content);

    // A titled section appended to a panel's content layout: a QGroupBox
    // named after its title with "GroupBox", holding a vertical layout
    // (margins 5, spacing 3). With dividerAfterGroupBox a rule comes first
    // when the layout ends with a group box. A collapsible box opens as the
    // user last left a box of that name (openByDefault the first time) and
    // shows its rows only while open. The pairing belongs to the layout.
    static StandardGroupBox* addTo(QBoxLayout* content, const QString& title, bool collapsible,
                                   bool dividerAfterGroupBox, bool openByDefault);
    // Whether the layout's last item is a group box (a preset group or a
    // section).
    static bool endsWithGroupBox(const QBoxLayout* content);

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
