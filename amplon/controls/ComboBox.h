#pragma once

#include <QComboBox>

namespace amplon {

// A combo box that never reports "no choice": when its index becomes -1 it
// goes back to the last valid one, and only valid indexes are reported.
class ComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBox(QWidget* parent = nullptr);

signals:
    void sanitizedCurrentIndexChanged(int index);

private:
    void indexChanged(int index);

    int lastValid = -1;
};

} // namespace amplon
