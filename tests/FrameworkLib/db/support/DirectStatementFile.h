#pragma once

#include "DBStatementCache.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A catalog-like file with one column of each affinity, on disk as the
// catalog is, and its connection's statement cache.
class DirectStatementFile : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir m_dir;
    QSqlDatabase m_database;
    DBStatementCache m_cache;
};
