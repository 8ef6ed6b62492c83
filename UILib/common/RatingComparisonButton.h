#pragma once

#include <QToolButton>

class RotatorButton;

// The narrow button before a star-rating filter: how an item's rating is
// compared with the chosen stars, shown as "=", "≥" or "≤". A click steps
// to the next comparison; the context menu offers all three.
class RatingComparisonButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(Comparison comparison READ comparison WRITE setComparison NOTIFY comparisonChanged)

public:
    enum Comparison { ComparisonEqual = 0, ComparisonAtLeast = 1, ComparisonAtMost = 2 };
    Q_ENUM(Comparison)

    explicit RatingComparisonButton(QWidget* parent);

    Comparison comparison() const;
    RotatorButton* rotator() const { return m_rotator; }

public slots:
    void setComparison(Comparison comparison);

signals:
    void comparisonChanged(Comparison comparison);
    // The user chose a comparison, by a click or from the menu.
    void clicked(Comparison comparison);

protected slots:
    void onValueChanged(int value);
    void onClicked(int value);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    RotatorButton* m_rotator;
};
