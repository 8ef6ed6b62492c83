#pragma once

#include <QVariant>
#include <QVector>
#include <QWidget>

namespace amplon {

// A control of one or more filter parameters: it reports the user's changes
// by key and shows values pushed to it without reporting them back.
class ParameterControl : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    ~ParameterControl() override;

    virtual QVector<int> GetParameterKeys() const = 0;

signals:
    void ValueChanged(int key, QVariant value);

public slots:
    virtual void SetValueWithKey(int key, QVariant value) = 0;
};

} // namespace amplon
