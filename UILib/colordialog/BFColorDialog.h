#pragma once

#include "BFColor.h"

#include <QByteArray>
#include <QColor>
#include <QDialog>
#include <QPointer>

class BFColorLuminancePicker;
class BFColorPicker;
class BFColorShower;
class QDialogButtonBox;
class QPushButton;

// The program's colour chooser: a field and a strip along the chosen
// component, beside the panel of fields. getColor runs it and answers the
// chosen colour, or the initial one when the user cancelled. The chosen
// component ("Color Picker Component Id") is kept after an OK.
class BFColorDialog : public QDialog
{
    Q_OBJECT
public:
    BFColorDialog(const BFColor& initial, QWidget* parent = nullptr);
    BFColorDialog(const QColor& initial, QWidget* parent = nullptr);

    // CMYK ink fields are offered only when the program serves a host
    // plug-in; the application says so once at start-up.
    static void setCmykFieldsShown(bool shown);
    static bool cmykFieldsShown();

    BFColor getColor();
    bool wasRejected() const { return m_rejected; }
    // QDialog's open() stays callable beside the one that connects.
    using QDialog::open;
    void open(QObject* receiver, const char* member);
    void setCurrentColor(const QColor& color);
    void setCurrentColor(const BFColor& color);
    QColor selectedColor() const { return m_selected; }

    void setVisible(bool visible) override;

signals:
    void colorSelected(QColor color);

protected:
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    QDialogButtonBox* m_buttons = nullptr;
    BFColorPicker* m_field = nullptr;
    BFColorLuminancePicker* m_strip = nullptr;
    BFColorShower* m_panel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QColor m_selected;
    QPointer<QObject> m_receiver;
    QByteArray m_member;
    bool m_rejected = false;
};
