#pragma once

#include "LvPushButton.h"

#include <QVariant>

class QMenu;

// The drop-down choice control: a flat button drawn as plain text with a
// menu arrow, whose caption is the checked action of its menu (or a fixed
// caption). It sizes itself to its caption: in fixed-width mode exactly,
// in flexible mode between 26 pixels and the caption's width.
class Picklist : public LvPushButton
{
    Q_OBJECT

public:
    explicit Picklist(QWidget* parent = nullptr);

    void setMenu(QMenu* menu);
    void updateText();
    void setFixedText(const QString& text);
    QString fixedText() const { return m_fixedText; }
    void setFlexibleWidth(bool flexible);
    bool isFlexibleWidth() const { return m_flexibleWidth; }
    // Sets the caption and sizes the button to it.
    void setButtonText(const QString& text);

    // Depth-first through sub-menus; null when there is none.
    QAction* checkedAction() const;
    static QAction* checkedAction(QMenu* menu);
    QAction* actionWithData(const QVariant& value) const;
    static QAction* actionWithData(QMenu* menu, const QVariant& value);
    void checkActionsWithData(const QVariant& value);
    static void checkActionsWithData(QMenu* menu, const QVariant& value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected slots:
    void menuTriggered(QAction* action);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_flexibleWidth = false;
    QString m_fixedText;
};
