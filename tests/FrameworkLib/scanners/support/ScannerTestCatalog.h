#pragma once

#include "DBManager.h"
#include "ProductFolders.h"
#include "ScannerTestApplication.h"

#include <QDir>

#include <gtest/gtest.h>

// The catalog the scanner tests share, opened once per test program in the
// temporary home. It is shut down when the tests end.
class ScannerTestCatalog : public ::testing::Environment
{
public:
    static bool open()
    {
        ensureScannerTestApplication();
        static bool opened = [] {
            QDir(folder()).removeRecursively();
            return DBManager::initialize(DBManager::WaitForThreads);
        }();
        return opened;
    }

    static QString folder() { return QDir(defaultProductDataFolder()).filePath(QStringLiteral("db")); }

    void TearDown() override
    {
        if (DBManager::isOpen())
            DBManager::shutdown();
    }
};

// Registered before the tests run.
inline ::testing::Environment* const kScannerTestCatalog =
    ::testing::AddGlobalTestEnvironment(new ScannerTestCatalog);
