// A settings store held in memory, for tests of code that reads settings.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "analysis/engine_settings.h"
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

// Settings of the rate with each band placed where its name says, as the settings' refusal names
// it; a band the rate cannot carry is left as it is.
inline FakeProfile BandsPlacedAt(int rate) {
    FakeProfile profile;
    profile.Int("Input", "Rate", rate);
    for (int band = 0; band < 2; ++band) {
        const char* section = band == 0 ? "Test-12KHz" : "Test-25KHz";
        if (const std::optional<CBandBins> bins = BandPlacedAt(band, 1024, rate)) {
            profile.Int(section, "Index", bins->m_nFirst).Int(section, "Width", bins->m_nWidth);
        }
    }
    return profile;
}

}  // namespace zv::testing
