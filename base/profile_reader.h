// Read access to the per-user settings, by section, key and default. The window layer
// implements it over its settings store; tests pass a map.
#pragma once

#include <string>

namespace zv {

class CProfileReader {
public:
    virtual ~CProfileReader() = default;
    virtual int GetProfileInt(const std::string& section, const std::string& key,
                              int defaultValue) const = 0;
    virtual std::string GetProfileString(const std::string& section, const std::string& key,
                                         const std::string& defaultValue) const = 0;
};

// Settings where none are set: every read gives its default.
class CDefaultProfile : public CProfileReader {
public:
    int GetProfileInt(const std::string&, const std::string&, int defaultValue) const override {
        return defaultValue;
    }
    std::string GetProfileString(const std::string&, const std::string&,
                                 const std::string& defaultValue) const override {
        return defaultValue;
    }
};

}  // namespace zv
