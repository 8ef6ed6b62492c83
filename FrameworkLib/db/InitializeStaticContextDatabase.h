#pragma once

// Opens and closes an in-memory SQLite connection once, so the driver is
// loaded before the catalog starts. Called while the application object is
// constructed.
void initializeStaticContextDatabase();
