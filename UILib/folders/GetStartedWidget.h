#pragma once

#include <QStandardPaths>
#include <QWidget>

class ClickableLabel;
class LinkButton;
class PicklistWidget;
class QLabel;

// The page shown instead of the thumbnails while the catalog has no folder:
// a greeting and the ways to bring images in, each a sentence ending in a
// link that unfolds a short instruction with a "Learn More" video. The
// instructions name the present shortcuts of the commands they describe and
// are folded again at every showing.
class GetStartedWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GetStartedWidget(QWidget* parent = nullptr);

    ClickableLabel* tutorialsLabel() const { return m_tutorials; }
    ClickableLabel* cameraCardLink() const { return m_cameraCardLink; }
    ClickableLabel* bookmarkLink() const { return m_bookmarkLink; }
    QWidget* cameraCardMessage() const { return m_cameraCardMessage; }
    QWidget* bookmarkMessage() const { return m_bookmarkMessage; }
    QLabel* cameraCardMessageLabel() const { return m_cameraCardText; }
    QLabel* bookmarkMessageLabel() const { return m_bookmarkText; }
    PicklistWidget* locationPicklist() const { return m_locations; }
    LinkButton* cameraCardLearnMoreButton() const { return m_cameraCardLearnMore; }
    ClickableLabel* cameraCardLearnMoreIcon() const { return m_cameraCardIcon; }

signals:
    void requestStandardRootFolder(QStandardPaths::StandardLocation location);

protected slots:
    void locationPicklistEdited(int currentIndex);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* addBlock(QWidget* parent, const QString& start, const QString& link, const QString& name,
                      ClickableLabel** linkLabel, QWidget** message, const QString& videoKey,
                      const QString& videoAddress, LinkButton** learnMore, ClickableLabel** icon);

    QString m_tutorialsText;
    QString m_cameraCardMessageText;
    QString m_bookmarkMessageText;
    ClickableLabel* m_tutorials = nullptr;
    ClickableLabel* m_cameraCardLink = nullptr;
    ClickableLabel* m_bookmarkLink = nullptr;
    QWidget* m_cameraCardMessage = nullptr;
    QWidget* m_bookmarkMessage = nullptr;
    QLabel* m_cameraCardText = nullptr;
    QLabel* m_bookmarkText = nullptr;
    PicklistWidget* m_locations = nullptr;
    LinkButton* m_cameraCardLearnMore = nullptr;
    LinkButton* m_bookmarkLearnMore = nullptr;
    ClickableLabel* m_cameraCardIcon = nullptr;
    ClickableLabel* m_bookmarkIcon = nullptr;
};
