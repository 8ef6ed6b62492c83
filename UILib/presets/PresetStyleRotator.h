#pragma once

#include <QToolButton>

class RotatorButton;

// The preset browser's layout switch: names only, or tiles in one to three
// columns. A click steps to the next style (wrapping), a right click offers
// all four. The panel keeps the chosen style.
class PresetStyleRotator : public QToolButton
{
    Q_OBJECT

public:
    enum PresetStyle { PresetStyleText = 0, PresetStyleOneColumn = 1, PresetStyleTwoColumn = 2, PresetStyleThreeColumn = 3 };
    Q_ENUM(PresetStyle)

    explicit PresetStyleRotator(QWidget* parent = nullptr);

    PresetStyle presetStyle() const;
    RotatorButton* rotator() const { return rotator_; }

signals:
    void presetStyleChanged(PresetStyleRotator::PresetStyle presetStyle);

public slots:
    void setPresetStyle(PresetStyleRotator::PresetStyle presetStyle);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    RotatorButton* rotator_;
};
