#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QToolButton>

class RotatorButton;

// An item's colour label: none, red, yellow, green, blue or purple, held in
// the catalog and in the items' data as its English name. The static
// functions are the conversions, names and icons every thumbnail, header
// and menu shares; the button shows one item's label, steps to the next on
// a click and offers all six on a right click.
class ColorLabelPicker : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(ColorLabel colorLabel READ colorLabel WRITE setColorLabel NOTIFY colorLabelChanged)

public:
    enum ColorLabel {
        ColorLabelUnset = 0,
        ColorLabelRed = 1,
        ColorLabelYellow = 2,
        ColorLabelGreen = 3,
        ColorLabelBlue = 4,
        ColorLabelPurple = 5
    };
    Q_ENUM(ColorLabel)

    explicit ColorLabelPicker(QWidget* parent = nullptr);

    // 1 to 5 for exactly "Red" ... "Purple"; 0 for anything else.
    static int colorLabelFromString(const QString& text);
    // Empty for 0 and anything outside 1 to 5.
    static QString colorLabelName(int label);
    static QString colorLabelDisplayName(int label);
    // Invalid for 0 and anything outside 1 to 5.
    static QColor colorLabelColor(int label);
    // The square of a label at 20 or 12 px, made once per run.
    static void initIcons();
    static QIcon colorLabelIcon(int label, bool small);
    // The six labels in value order, for any holder of a rotator.
    static void addItems(RotatorButton* rotator, qreal devicePixelRatio);

    ColorLabel colorLabel() const;
    RotatorButton* rotator() const { return rotator_; }
    void setReadOnly(bool readOnly);
    // Choosing the shown label again still counts as a change and a pick.
    void setNotifyUnchanged(bool notify);

public slots:
    // A label no item has changes nothing.
    void setColorLabel(ColorLabelPicker::ColorLabel colorLabel);

signals:
    void colorLabelChanged(ColorLabelPicker::ColorLabel colorLabel);
    // Only the user's picks, by click or menu.
    void clicked(ColorLabelPicker::ColorLabel colorLabel);

protected slots:
    void onValueChanged(int value);
    void onClicked(int value);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    RotatorButton* rotator_;
};
