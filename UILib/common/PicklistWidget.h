#pragma once

#include "Picklist.h"

class QActionGroup;

// A picklist with its own menu of exclusive items, used like a combo box:
// items with a text and data, a current index and signals for changes,
// user edits and hovering. Indexes are positions in the menu, so
// separators take indexes too.
class PicklistWidget : public Picklist
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)

public:
    explicit PicklistWidget(QWidget* parent = nullptr);

    // -1 when no item is checked.
    int currentIndex() const;
    // Separators included.
    int count() const;
    // The first item added becomes current.
    QAction* addItem(const QString& text, const QVariant& data = QVariant());
    void addItems(const QStringList& texts);
    void addSeparator();
    // Empties the menu; the caption stays until it is next refreshed.
    void clear();
    // No item is current and the caption is empty; nothing is emitted.
    void clearCurrent();
    QString itemText(int index) const;
    QVariant itemData(int index) const;
    void setItemText(int index, const QString& text);
    void setItemData(int index, const QVariant& data);
    // A disabled item shows greyed in the menu and cannot be picked.
    void setItemEnabled(int index, bool enabled);
    bool isItemEnabled(int index) const;
    int findText(const QString& text) const;
    int findData(const QVariant& data) const;
    QString currentText() const;
    QVariant currentData() const;

signals:
    void aboutToShow();
    void aboutToHide();
    void currentIndexChanged(int currentIndex);
    // Only for the user's picks (and editCurrentIndex).
    void currentIndexEdited(int currentIndex);
    void indexHovered(int hoverIndex);

public slots:
    // A change made by the program: currentIndexChanged only.
    void setCurrentIndex(int currentIndex);
    // A change as if the user had picked the item.
    void editCurrentIndex(int currentIndex);

protected slots:
    void triggered(QAction* action);
    void hovered(QAction* action);

private:
    QAction* actionAt(int index) const;

    QActionGroup* m_group;
    QMenu* m_menu;
};
