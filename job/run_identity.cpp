/*
 * Gives runs their ids and times in the forms runs keep them. NewRunId draws a random id, and
 * DerivedRunId hashes a fixed namespace, the run's kind, tank number and samples with the local
 * SHA-1; both pass sixteen bytes through UuidText. IsRunId accepts exactly the text UuidText
 * writes, so TesterIdIn and IdentifyRuns only keep ids in that form. RunTime and RunTimeOfTank
 * both give "YYYY-MM-DDTHH:MM:SS", and IdentifyRuns pairs a derived id with the record's time.
 */
#include "run_identity.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <random>

#include "base/c_locale.h"
#include "base/profile_reader.h"
#include "job/tank_info.h"

namespace zv {
namespace {

using CUuidBytes = std::array<std::uint8_t, 16>;

// The namespace of derived run ids (RFC 4122 name-based ids are made within a namespace UUID).
// It never changes: every derived id depends on it.
constexpr CUuidBytes kRunNamespace = {0x6f, 0x0d, 0x3c, 0x52, 0x7b, 0x1e, 0x4c, 0x8a,
                                      0x9a, 0x41, 0x2e, 0x5d, 0x8f, 0x1b, 0x7c, 0x30};

// Callers pass only 1, 5 and 30; bits must stay within 1 to 31 so that neither shift reaches 32.
std::uint32_t RotateLeft(std::uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

// SHA-1 (FIPS 180-4), which name-based UUIDs of version 5 are made with. It only spreads a
// run's samples over an id; nothing relies on it for secrecy.
std::array<std::uint8_t, 20> Sha1(const std::string& message) {
    std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    // Padding is one 0x80 byte, then zero bytes until the length is 56 modulo 64, then the length
    // in bits as eight big-endian bytes. A 3-byte message fills one 64-byte block, but a 56-byte
    // one needs two, because 57 bytes pad up to 120.
    std::string padded = message;
    padded += static_cast<char>(0x80);
    while (padded.size() % 64 != 56) {
        padded += '\0';
    }
    const std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
    for (int shift = 56; shift >= 0; shift -= 8) {
        padded += static_cast<char>((bits >> shift) & 0xFF);
    }
    // Each block is read as sixteen big-endian words and expanded to eighty. It runs four sets of
    // twenty rounds, each set with its own function and constant, and its result is added into h
    // so that later blocks depend on earlier ones.
    for (std::size_t block = 0; block < padded.size(); block += 64) {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            const auto byte = [&](int k) {
                return static_cast<std::uint32_t>(static_cast<unsigned char>(
                    padded[block + static_cast<std::size_t>(4 * i + k)]));
            };
            w[i] = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        }
        for (int i = 16; i < 80; ++i) {
            w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f = 0;
            std::uint32_t k = 0;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const std::uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = RotateLeft(b, 30);
            b = a;
            a = next;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    std::array<std::uint8_t, 20> digest{};
    // Byte i comes from word i/4, highest byte first, so the digest is big-endian.
    for (std::size_t i = 0; i < 20; ++i) {
        digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
    }
    return digest;
}

// Sets the version in the high nibble of byte 6 and the variant bits 10 at the top of byte 8. It
// then writes lower-case hex with hyphens before bytes 4, 6, 8 and 10, giving 36 characters.
std::string UuidText(CUuidBytes bytes, int version) {
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | (version << 4));
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

// Digits only, one to most of them, the whole text.
bool Number(const std::string& text, std::size_t most, int& value) {
    // most is 2 or 4 here, which keeps value far inside int.
    if (text.empty() || text.size() > most) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

// Four draws from random_device each fill four bytes, low byte first. UuidText then overwrites the
// version and variant bits.
std::string NewRunId() {
    std::random_device device;
    CUuidBytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = device();
        for (std::size_t k = 0; k < 4; ++k) {
            bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
        }
    }
    return UuidText(bytes, 4);
}

std::string DerivedRunId(const std::string& kind, int tank, const CSampleList& samples) {
    // Six decimals, as the "ul" file keeps them: a run read back from its file derives the id
    // it derived before it was written.
    std::string name(kRunNamespace.begin(), kRunNamespace.end());
    // After the sixteen namespace bytes, kind "test", tank 2 and one sample (0.5, 1.25) give
    // "test\n2\n0.500000 1.250000\n". Changing a sixth decimal, the order of the samples, the kind
    // or the tank changes the id.
    name += kind + "\n" + std::to_string(tank) + "\n";
    for (const CSample& sample : samples) {
        name += FormatC("%.6f %.6f\n", sample.m_dBand12k, sample.m_dBand25k);
    }
    const std::array<std::uint8_t, 20> digest = Sha1(name);
    CUuidBytes bytes{};
    // Only the first 16 of the 20 digest bytes are used.
    std::copy(digest.begin(), digest.begin() + 16, bytes.begin());
    return UuidText(bytes, 5);
}

bool IsRunId(const std::string& text) {
    // Upper-case hex is refused, so an id written in capitals does not count as a run id.
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return false;
            }
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::string RunTime(std::time_t when) {
    std::tm local{};
    // If the conversion fails, the caller gets an empty time rather than a wrong one.
    if (localtime_r(&when, &local) == nullptr) {
        return {};
    }
    return FormatC("%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                   local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

std::string RunTimeOfTank(const CTankInfo& tank) {
    const std::string& date = tank.m_strTestDate;
    const std::string& time = tank.m_strTestTime;
    const std::size_t slash1 = date.find('/');
    const std::size_t slash2 = slash1 == std::string::npos ? slash1 : date.find('/', slash1 + 1);
    const std::size_t colon = time.find(':');
    // The time must be the hour, a colon, two minute digits and AM or PM, so its size is colon +
    // 5. For "02:05PM" the colon is at 2 and the size is 7, while "2:5PM" fails here.
    if (slash2 == std::string::npos || colon == std::string::npos || time.size() != colon + 5) {
        return {};
    }
    int month = 0;
    int day = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    if (!Number(date.substr(0, slash1), 2, month) ||
        !Number(date.substr(slash1 + 1, slash2 - slash1 - 1), 2, day) ||
        !Number(date.substr(slash2 + 1), 4, year) || !Number(time.substr(0, colon), 2, hour) ||
        !Number(time.substr(colon + 1, 2), 2, minute)) {
        return {};
    }
    const char half = static_cast<char>(std::toupper(static_cast<unsigned char>(time[colon + 3])));
    const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(time[colon + 4])));
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 1 || hour > 12 || minute > 59 ||
        (half != 'A' && half != 'P') || m != 'M') {
        return {};
    }
    // A one- or two-digit year is widened: "01" becomes 2001, "69" becomes 1969 and "68" becomes
    // 2068. A longer year stays as written.
    if (date.size() - slash2 - 1 <= 2) {
        year += year >= 69 ? 1900 : 2000;  // as the record's two-digit years are read
    }
    // Converts to 24 hours: 12AM gives 00, 12PM gives 12 and 02PM gives 14. Seconds are always
    // written as 00.
    hour = hour % 12 + (half == 'P' ? 12 : 0);
    return FormatC("%04d-%02d-%02dT%02d:%02d:00", year, month, day, hour, minute);
}

std::string TesterIdIn(const CProfileReader& profile) {
    const std::string id = profile.GetProfileString("Archive", "Tester", "");
    return IsRunId(id) ? id : std::string();
}

// A series is left alone if it has no samples or already holds a valid id. Otherwise any run it
// held, tester and replaces included, is overwritten by one that has only the derived id and the
// record's time, which may be empty.
void IdentifyRuns(CTankInfo& tank, int number) {
    const auto identify = [&tank, number](std::optional<CRunIdentity>& run, const char* kind,
                                          const CSampleList& samples) {
        if (samples.empty() || (run && IsRunId(run->m_strId))) {
            return;
        }
        CRunIdentity identity;
        identity.m_strId = DerivedRunId(kind, number, samples);
        identity.m_strStarted = RunTimeOfTank(tank);
        run = identity;
    };
    identify(tank.m_referenceRun, "reference", tank.m_listReference);
    identify(tank.m_testRun, "test", tank.m_listTest);
}

}  // namespace zv
