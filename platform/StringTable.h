#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

// Process-wide registry of localised texts, by bundle identifier, table name
// and key. The application fills it at start (from its resources); lookups
// may come from any thread.
class StringTable
{
public:
    static StringTable& instance();

    // Registers a bundle with no texts yet (a bundle may exist without entries).
    void AddBundle(const std::string& bundleId);
    // Sets one text, registering the bundle and the table when needed.
    void SetString(const std::string& bundleId, const std::string& table, const std::string& key,
                   const std::string& value);
    // Removes a bundle and all its tables.
    void RemoveBundle(const std::string& bundleId);

    bool HasBundle(const std::string& bundleId) const;
    // The text, or none when the bundle, the table or the key is missing.
    std::optional<std::string> Find(const std::string& bundleId, const std::string& table,
                                    const std::string& key) const;

private:
    StringTable() = default;

    using Table = std::map<std::string, std::string>;
    using Bundle = std::map<std::string, Table>;

    mutable std::mutex mutex_;
    std::map<std::string, Bundle> bundles_;
};
