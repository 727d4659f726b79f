// A settings store held in memory, for tests of code that reads settings.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "base/profile_reader.h"

namespace zv::testing {

class FakeProfile : public CProfileReader {
public:
    FakeProfile& Int(const std::string& section, const std::string& key, int value) {
        m_ints[{section, key}] = value;
        return *this;
    }
    FakeProfile& Text(const std::string& section, const std::string& key, std::string value) {
        m_texts[{section, key}] = std::move(value);
        return *this;
    }
    int GetProfileInt(const std::string& section, const std::string& key,
                      int defaultValue) const override {
        const auto it = m_ints.find({section, key});
        return it == m_ints.end() ? defaultValue : it->second;
    }
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const override {
        const auto it = m_texts.find({section, key});
        return it == m_texts.end() ? defaultValue : it->second;
    }

private:
    std::map<std::pair<std::string, std::string>, int> m_ints;
    std::map<std::pair<std::string, std::string>, std::string> m_texts;
};

}  // namespace zv::testing
