#pragma once

#include <QWidget>

class PanelGroupSplitter;
class QVBoxLayout;

// What fills a left or right dock: a splitter of two panel groups, with
// room for a widget above or below it.
class PanelDock : public QWidget
{
    Q_OBJECT

public:
    PanelDock(const QString& identifier, const QString& displayName, QWidget* parent = nullptr);

    PanelGroupSplitter* splitter() const { return splitter_; }
    void insertTopWidget(QWidget* widget);
    void addBottomWidget(QWidget* widget);

signals:
    void minimumLayoutWidthChanged(int minimumLayoutWidth);

private:
    QVBoxLayout* layout_;
    PanelGroupSplitter* splitter_;
};
