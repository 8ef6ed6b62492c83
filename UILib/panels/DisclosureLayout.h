#pragma once

#include <QVBoxLayout>
#include <QVector>

class QHBoxLayout;

// A header row above a column of widgets. The column lives in its own
// widget so that a panel can find where the group's controls are.
class DisclosureLayout : public QVBoxLayout
{
    Q_OBJECT

public:
    DisclosureLayout(int identifier, QWidget* column);

    // Puts the layout into the header row, then the column below it.
    void setHeader(QLayout* layout);
    void addControlWidget(QWidget* widget, bool alwaysVisible);
    void setTopMargin(int margin);

    int identifier() const { return identifier_; }
    bool isOpen() const { return open_; }
    QWidget* column() const { return column_; }
    QVBoxLayout* innerColumn() const { return innerColumn_; }

private:
    int identifier_;
    QHBoxLayout* headerRow_ = nullptr;
    QWidget* column_;
    QVBoxLayout* innerColumn_;
    bool open_ = true;
    QVector<QWidget*> widgets_;
    QVector<bool> alwaysVisible_;
    int topMargin_ = 0;
};
