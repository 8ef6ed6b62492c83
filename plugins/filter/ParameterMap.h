#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace hostplugin {

// A filter's parameters: four-character keys to text, int, double or bool.
using ParameterValue = std::variant<std::string, int32_t, double, bool>;

class ParameterMap
{
public:
    void set(int32_t key, ParameterValue value) { m_values[key] = std::move(value); }
    void remove(int32_t key) { m_values.erase(key); }
    bool contains(int32_t key) const { return m_values.count(key) != 0; }
    bool empty() const { return m_values.empty(); }
    std::size_t size() const { return m_values.size(); }

    // The value under key when it has type T; nullptr when absent or of
    // another type.
    template <class T>
    const T* get(int32_t key) const
    {
        const auto found = m_values.find(key);
        return found == m_values.end() ? nullptr : std::get_if<T>(&found->second);
    }

    const std::map<int32_t, ParameterValue>& values() const { return m_values; }
    bool operator==(const ParameterMap& other) const { return m_values == other.m_values; }

private:
    std::map<int32_t, ParameterValue> m_values;
};

} // namespace hostplugin
