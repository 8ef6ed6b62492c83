/*
 * Keeps the visible height and the content apart: spotter_ takes part in the section's layout,
 * while holder_ is positioned by hand over it. The collapseOffset property links the two, since
 * the animation drives it by name and each write resizes spotter_.
 */
#pragma once

#include <QFrame>

class LvPushButton;
class QHBoxLayout;
class QLabel;
class QPropertyAnimation;
class QVBoxLayout;

// A titled section whose content folds away under its title in 250 ms;
// while folded a summary stands beside the title.
class CollapsableSection : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int collapseOffset READ collapseOffset WRITE setCollapseOffset NOTIFY collapseOffsetChanged)

public:
    explicit CollapsableSection(QWidget* parent = nullptr);

    void setName(const QString& name);
    QString name() const;
    void setSummary(const QString& summary);
    QString summary() const;
    void setWidget(QWidget* content, bool collapsed);
    QWidget* widget() const { return content_; }
    // Accepted once; the widget shows only while the section is open.
    void setHeaderWidget(QWidget* widget);
    QWidget* headerWidget() const { return headerWidget_; }
    bool isCollapsed() const;
    // Pixels of content hidden: 0 when open, the full content height when folded.
    int collapseOffset() const { return collapseOffset_; }
    LvPushButton* nameButton() const { return nameButton_; }
    QLabel* summaryLabel() const { return summaryLabel_; }
    QWidget* spotter() const { return spotter_; }
    QWidget* holder() const { return holder_; }
    QPropertyAnimation* animation() const { return animation_; }

signals:
    void collapseOffsetChanged(int collapseOffset);

public slots:
    void setCollapseOffset(int collapseOffset);

protected slots:
    void onNameClicked(bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The height the content asks for, not the height now visible.
    int contentHeight() const;

    QHBoxLayout* header_;
    LvPushButton* nameButton_;
    QLabel* summaryLabel_;
    QWidget* headerWidget_ = nullptr;
    QWidget* spotter_;
    QWidget* holder_;
    QVBoxLayout* holderLayout_;
    QWidget* content_ = nullptr;
    // Stays -1 until setWidget folds the section or setCollapseOffset is called.
    int collapseOffset_ = -1;
    QPropertyAnimation* animation_;
};
