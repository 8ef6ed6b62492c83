#pragma once

// The keyword widgets' library over the real keyword manager: Places >
// Europe > Rome and Travel > Italy, and the sets Travel (Italy) and Colors
// (Blue). The pool is started afresh for it and reset when it goes.
#include "KeywordManager.h"
#include "KeywordTestPaths.h"
#include "VirtualPathsPoolPrivate.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

// The queued turns of the pool and the manager.
inline void deliverKeywordEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class SampleKeywordLibrary
{
public:
    SampleKeywordLibrary()
    {
        VirtualPathsPoolPrivate::reset();
        manager = std::make_unique<KeywordManager>(store.path(), nullptr);
        deliverKeywordEvents();
        manager->createKeywords({ kw({ "Places", "Europe", "Rome" }), kw({ "Travel", "Italy" }) });
        filled = manager->importKeywordSetText(QStringLiteral("Travel"), { QStringLiteral("Italy") })
                 && manager->importKeywordSetText(QStringLiteral("Colors"), { QStringLiteral("Blue") });
        deliverKeywordEvents();
    }
    ~SampleKeywordLibrary()
    {
        manager.reset();
        VirtualPathsPoolPrivate::reset();
    }

    QTemporaryDir store;
    std::unique_ptr<KeywordManager> manager;
    // Whether both sets were made.
    bool filled = false;
};
