// Sound cards made by the stand-in ALSA plugin built with the tests: each captures a tone at
// the rates of a USB audio interface (44100, 48000, 96000, 192000 Hz), paced by the clock, and
// can be told to overrun, stall or vanish. alsa-lib is pointed at a configuration of the
// test's own, so the machine's ALSA setup plays no part.
#pragma once

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace zv::testing {

// What a stand-in card does, written as its configuration fields.
struct CCardBehaviour {
    double tone = 0.0;  // Hz; 0: silence
    double level = 0.5;
    int toneChannel = -1;     // -1: every channel
    long overrunMs = -1;      // after each start, the capture overruns this late
    int overruns = 1;         // how many times; -1: every time
    long stallMs = -1;        // after each start, the card stops delivering this late
    bool stallWakes = false;  // stalled, it still wakes a waiter now and then with nothing
    long vanishMs = -1;       // after the first start, the card goes away for good this late
    int openError = 0;        // the errno opening the card fails with (EACCES...); 0: none
    std::string description;  // the hint device lists show; empty: no hint
};

class CStandInCards {
public:
    explicit CStandInCards(std::filesystem::path dir) : m_dir(std::move(dir)) {
        const char* old = std::getenv("ALSA_CONFIG_PATH");
        m_bHadOld = old != nullptr;
        if (m_bHadOld) {
            m_strOld = old;
        }
        Write();
    }
    ~CStandInCards() {
        if (m_bHadOld) {
            setenv("ALSA_CONFIG_PATH", m_strOld.c_str(), 1);
        } else {
            unsetenv("ALSA_CONFIG_PATH");
        }
        snd_config_update_free_global();
    }
    CStandInCards(const CStandInCards&) = delete;
    CStandInCards& operator=(const CStandInCards&) = delete;

    // Defines (or redefines) a card; a card that went away before stays away.
    void Add(const std::string& name, const CCardBehaviour& behaviour) {
        m_cards[name] = behaviour;
        Write();
    }
    // The file whose presence keeps a vanished card away.
    std::filesystem::path GoneMark(const std::string& name) const {
        return m_dir / (name + ".gone");
    }

private:
    // alsa-lib reloads its configuration when the file list changes, so every version of the
    // configuration gets a file of its own.
    void Write() {
        const std::filesystem::path path =
            m_dir / ("standin-" + std::to_string(++m_nVersion) + ".conf");
        std::ofstream out(path, std::ios::binary);
        out << "pcm_type.zvcard { lib \"" << ZEVODU_STANDIN_CARD << "\" }\n";
        for (const auto& [name, card] : m_cards) {
            out << "pcm." << name << " {\n    type zvcard\n    tone " << card.tone << "\n    level "
                << card.level << "\n    channel " << card.toneChannel << "\n    overrun_ms "
                << card.overrunMs << "\n    overruns " << card.overruns << "\n    stall_ms "
                << card.stallMs << "\n    stall_wakes " << (card.stallWakes ? 1 : 0)
                << "\n    vanish_ms " << card.vanishMs << "\n    open_error " << card.openError
                << "\n    gone \"" << GoneMark(name).string() << "\"\n";
            if (!card.description.empty()) {
                // A description's lines stay lines: alsa-lib drops an escaped "\n".
                out << "    hint { show on description \"" << card.description << "\" }\n";
            }
            out << "}\n";
        }
        out.close();
        setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    }

    std::filesystem::path m_dir;
    std::map<std::string, CCardBehaviour> m_cards;
    int m_nVersion = 0;
    bool m_bHadOld = false;
    std::string m_strOld;
};

}  // namespace zv::testing
