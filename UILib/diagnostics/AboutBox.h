#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// What the about box says of this build; the main window fills it in.
struct AboutBoxFacts {
    QString productVersion;  // the version, with the release tag when there is one
    QString copyrightNotice;
    // The licences of the components used; the link is hidden when the file
    // does not exist.
    QString acknowledgementsFile;
};

// The product banner, credits, versions and legal notice in a borderless,
// application-modal window. A click on the banner, a name, the notice, the
// logo or the background closes it; "Copy to Clipboard" copies a short
// system and version report.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(const AboutBoxFacts& facts, QWidget* parent = nullptr);
    ~AboutBox() override;

    // How n credit lines fill the two columns: the first (n + 1) / 2 on the
    // left, the rest on the right.
    static int creditRows(int lines) { return (lines + 1) / 2; }

public slots:
    void copyInfoToClipboard();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void addCredits(class QGridLayout* grid);

    QLabel* m_versionValue = nullptr;
    bool m_pressed = false;
};
