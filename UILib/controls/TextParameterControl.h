#pragma once

#include "ParameterControl.h"

class QTextEdit;

// Shows the value of one parameter as read-only plain text, 80 px high
// (longer texts scroll). It never edits or emits a value of its own.
class TextParameterControl : public ParameterControl
{
    Q_OBJECT

public:
    explicit TextParameterControl(int key, QWidget* parent = nullptr);

    QVector<int> GetParameterKeys() const override { return {key_}; }
    QString text() const;

signals:
    // Declared for the window's connection; never emitted.
    void AddUndoStep(QVariant description);

public slots:
    void SetValueWithKey(int key, QVariant value) override;

private:
    int key_;
    QTextEdit* textEdit_;
};
