#pragma once

#include <QDialog>

namespace amplon {

class AboutBoxLabel;

// The product's logo, its version and Qt's, the credits and the legal
// notice; a left click anywhere closes it.
class AboutBox : public QDialog
{
public:
    explicit AboutBox(QWidget* parent);

    // The credits: "AboutBox/Credits.txt" of the machine-wide data folder
    // when it can be read, else the built-in text; Latin-1 up to the first
    // zero byte.
    static QString creditsText();
    static QString legalNoticeText();

    AboutBoxLabel* productLogo;
    AboutBoxLabel* versionLabel;
    AboutBoxLabel* qtVersionLabel;
    AboutBoxLabel* creditsLabel;
    AboutBoxLabel* legalNotice;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed = false;
};

} // namespace amplon
