#pragma once

#include "ClickableWidget.h"

#include <QHash>

class Banner;
class QVBoxLayout;

// The column of banners under the main window's central views. It owns the
// banners filed in it, finds them by name and keeps one line between any two
// that are shown.
class BannerWidget : public ClickableWidget
{
    Q_OBJECT

public:
    explicit BannerWidget(QWidget* parent = nullptr);
    ~BannerWidget() override;

    // Files and shows a banner at the bottom; a null banner or a name
    // already filed is ignored, and the banner stays the caller's.
    void addBanner(Banner* banner);
    Banner* banner(const QString& name) const;
    // Unfiles a banner: it is the caller's from then on.
    Banner* takeBanner(const QString& name);
    // A debug aid: a plain banner named "test1", "test2", ...
    void addTestBanner();

private:
    void updateDividers();

    QHash<QString, Banner*> banners_;
    QVBoxLayout* layout_;
};
