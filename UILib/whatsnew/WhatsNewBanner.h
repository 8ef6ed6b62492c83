#pragma once

#include "Banner.h"

// Invites the user to the introduction of this version's new features while
// its pages have not been seen.
class WhatsNewBanner : public Banner
{
    Q_OBJECT

public:
    explicit WhatsNewBanner(const QString& productName);
};
