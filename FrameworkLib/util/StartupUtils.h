#pragma once

#include <QString>

// The product version shown to the user and stored with the catalog: the
// application version set at start-up; empty when none was set.
QString bundleShortVersionString();
