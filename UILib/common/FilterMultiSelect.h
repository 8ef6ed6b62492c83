#pragma once

#include <QSet>
#include <QWidget>

class QIcon;

// A row of toggle buttons, each standing for one value; the selection is the
// set of values whose buttons are checked, read from the buttons each time.
class FilterMultiSelect : public QWidget
{
    Q_OBJECT

public:
    explicit FilterMultiSelect(QWidget* parent = nullptr);

    QSet<int> selection() const;
    // Values no button has are ignored; selectionChanged follows always.
    void setSelection(const QSet<int>& selection);

signals:
    void selectionChanged(QSet<int> selection);
    // After a user click only.
    void clicked(QSet<int> selection);

protected:
    void addButton(const QIcon& icon, int value, const QString& name);

private slots:
    void onButtonClicked();
};
