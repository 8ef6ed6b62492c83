#pragma once

#include <QSplitter>

class PanelGroup;

// The splitter of a side's panel dock between its top and bottom panel
// groups. It keeps the top group as tall as its panels need, within the
// height the user gave it by dragging the handle (or, without that, a share
// of the dock's height), gives it 60 px more room while its last panel
// expands, reports the width the dock needs, and keeps the handle's position
// between runs ("PanelGroupSplitter-<id>" in the application settings).
class PanelGroupSplitter : public QSplitter
{
    Q_OBJECT

public:
    PanelGroupSplitter(const QString& identifier, const QString& displayName, QWidget* parent = nullptr);
    ~PanelGroupSplitter() override;

    const QString& identifier() const { return identifier_; }
    PanelGroup* topGroup() const { return topGroup_; }
    PanelGroup* bottomGroup() const { return bottomGroup_; }
    void setRightSide(bool right);
    bool isRightSide() const { return rightSide_; }
    void setTopShare(double share);
    double topShare() const { return topShare_; }
    // The handle position the user chose by dragging; -1 for none.
    int preferredPosition() const { return preferredPosition_; }
    void setPreferredPosition(int position);
    int minimumLayoutWidth() const { return minimumLayoutWidth_; }

    // The whole height to the bottom group.
    void collapseTopGroup();
    // Both groups show all panels without solo mode, the halves are equal
    // and the top group is fitted again (a workspace is applied).
    void reset();
    // Forgets the chosen position and fits the top group again.
    void refit();

signals:
    void minimumLayoutWidthChanged(int minimumLayoutWidth);
    void panelExpandedChanged(bool expanded, QString panelIdentifier);
    void dockOpen();

protected slots:
    void onSplitterMoved(int pos, int index);
    void topFitHeightChanged(int fitHeight);
    void topAnimationStarted(bool expanding, bool lastPanel);
    void topAnimationFinished();
    void groupMinimumLayoutWidthChanged(int minimumLayoutWidth);

protected:
    // Its tool tip (the object name) is never shown.
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void storeState();
    void loadState();
    void moveHandle(int position);

    QString identifier_;
    QString displayName_;
    bool rightSide_ = false;
    PanelGroup* topGroup_;
    PanelGroup* bottomGroup_;
    int minimumLayoutWidth_ = 0;
    int preferredPosition_ = -1;
    double topShare_ = 0.5;
    bool movingHandle_ = false;
    bool topScrollbarDisabled_ = false;
    bool lastPanelAnimating_ = false;
    int topSizeAtAnimationStart_ = -1;
    // Nothing was restored: the halves wait for the first real height.
    bool halvesPending_ = false;
    // Only a split the user has seen is stored: one never shown has no
    // real height, and storing it would collapse the next window's top.
    bool shown_ = false;
};
