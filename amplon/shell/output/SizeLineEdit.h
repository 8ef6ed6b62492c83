#pragma once

#include <QLineEdit>
#include <QSet>

namespace amplon {

// A size or resolution field: ASCII digits, the point and the editing keys
// are typed; other plain characters are dropped. Ctrl+Z / Ctrl+Y and the
// tool letters A, H and Z go to the widget around the field's parent, so
// they never edit the field's own text.
class SizeLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit SizeLineEdit(QWidget* parent = nullptr);
    // A key is being handed on to the widgets around a field.
    static bool handingOn();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSet<int> allowedKeys;
};

} // namespace amplon
