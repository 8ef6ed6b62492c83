#pragma once

#include "QuadValues.h"

#include <QDialog>
#include <QPointer>

class QDoubleValidator;
class QuadValueFields;
class QuadWheel;

// A hue wheel enlarged: the dialog takes its owner's content (holding a
// quad wheel) into its own resizable window and adds the four value
// fields. It changes nothing itself: typed values leave as requests, and the
// fields follow the wheel. Its geometry is kept between openings.
class QuadWheelDialog : public QDialog
{
    Q_OBJECT

public:
    QuadWheelDialog(int leftMargin, QWidget* content, QWidget* parent, double period);
    ~QuadWheelDialog() override;

    // Hands the content back without its fields, and stops following the
    // wheel.
    QWidget* takeContent();
    QuadValueFields* fields() const { return fields_; }

signals:
    void valueChangeRequested(QuadValues::Handle handle, double value, Qt::KeyboardModifiers modifiers);

public slots:
    void setValue(QuadValues::Handle handle, double value);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> content_;
    QPointer<QuadWheel> wheel_;
    QWidget* editPanel_ = nullptr;
    QDoubleValidator* validator_;
    QuadValueFields* fields_ = nullptr;
};
