#pragma once

#include <QElapsedTimer>
#include <QTreeView>

// A tree that activates its current item on Return or Enter (and lets the
// key on to a dialog's default button), and ignores presses and drags that
// do not start on an item.
class CustomTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit CustomTreeView(QWidget* parent = nullptr);

    // Typed letters look for the item in the current item's neighbourhood
    // only: among its children when it is open, else among its siblings, as
    // a file manager looks in the folder on show. In a tree of the whole
    // disk a search through every open level lands in far folders.
    void setTypeAheadAmongSiblings(bool siblings) { typeAheadAmongSiblings_ = siblings; }
    void keyboardSearch(const QString& search) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool pressOnItem_ = false;
    bool typeAheadAmongSiblings_ = false;
    QString typed_;
    QElapsedTimer sinceTyped_;
};
