#pragma once

#include "QuadValues.h"

#include <QHash>
#include <QLocale>
#include <QObject>

#include <functional>

class QHBoxLayout;
class QLineEdit;
class QValidator;
class QWidget;

// The four number fields of a quad range, "Range" above and "Feather"
// below: a typed number or an arrow key (Shift ten times, Alt a tenth) asks
// for a handle's new value; text the field cannot take shows the current
// value again on leaving.
class QuadValueFields : public QObject
{
    Q_OBJECT

public:
    using CurrentValue = std::function<double(QuadValues::Handle)>;

    // rangeValidator for the range handles, featherValidator for the
    // feathers; keepTyped: a typed number stays until the owner shows the
    // answer, else the field shows the current value at once.
    QuadValueFields(QWidget* parent, QValidator* rangeValidator, QValidator* featherValidator, CurrentValue current,
                    bool keepTyped);

    QLineEdit* field(QuadValues::Handle handle) const { return fields_.value(handle); }
    QHBoxLayout* rangeRow(QWidget* parent) const;
    QHBoxLayout* featherRow(QWidget* parent) const;
    void show(QuadValues::Handle handle, double value);
    // Forgets the fields: they no longer act or show.
    void detach();

signals:
    void requested(QuadValues::Handle handle, double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEditingFinished(QLineEdit* field);
    QHBoxLayout* row(QWidget* parent, QuadValues::Handle left, const QString& title, QuadValues::Handle right) const;
    QString currentText(QuadValues::Handle handle) const;

    QHash<int, QLineEdit*> fields_;
    CurrentValue current_;
    QLocale locale_;
    bool keepTyped_;
};
