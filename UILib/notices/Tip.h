#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QToolButton;

// The content of a tip's notification: an icon, the tip's text, a "Don't
// show again" check box and a "Close" button.
class Tip : public QWidget
{
    Q_OBJECT

public:
    explicit Tip(QWidget* parent = nullptr);

    void setTip(const QString& identifier, const QString& text);
    QString identifier() const { return identifier_; }
    QString text() const;
    QCheckBox* dontShowAgainCheckBox() const { return dontShowAgain_; }
    QToolButton* closeButton() const { return closeButton_; }

signals:
    void close();
    void dontShowAgainChanged(bool dontShowAgain);

private:
    QString identifier_;
    QLabel* tipLabel_;
    QCheckBox* dontShowAgain_;
    QToolButton* closeButton_;
};
