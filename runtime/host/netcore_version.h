// Runtime folder names: "netcore" followed by major '.' minor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct NetcoreVersion {
    int32_t major = 0;
    int32_t minor = 0;

    friend bool operator<(const NetcoreVersion& a, const NetcoreVersion& b) {
        return a.major != b.major ? a.major < b.major : a.minor < b.minor;
    }
    friend bool operator==(const NetcoreVersion&, const NetcoreVersion&) = default;
};

struct NetcoreFolder {
    NetcoreVersion version;
    std::string name;
};

bool zubrel_isdigitstr(const std::string& text);
std::string zubrel_substr(const std::string& text, size_t position, size_t count = std::string::npos);
bool split(const std::string& text, std::string parts[2]);
// Base-10 digits only; false also when the number does not fit 32 bits.
bool try_parse_int(const std::string& text, int32_t& out);
bool try_parse(const std::string& name, NetcoreVersion& out);
