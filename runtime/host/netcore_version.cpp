/*
 * Reads a major and minor number out of a folder name in stages: the prefix is dropped, the rest
 * is cut at its single dot, and each half must be plain digits. A name that fails at one stage is
 * refused with false, and the caller's version stays as it was.
 */
#include "netcore_version.h"

#include <cstring>

bool zubrel_isdigitstr(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A position past the end gives an empty string, where std::string::substr would throw, and the
// result stops before an embedded NUL.
std::string zubrel_substr(const std::string& text, size_t position, size_t count) {
    if (position >= text.size()) return std::string();
    std::string part = text.substr(position, count);
    size_t nul = part.find('\0');
    if (nul != std::string::npos) part.resize(nul);
    return part;
}

bool split(const std::string& text, std::string parts[2]) {
    size_t dot = text.find('.');
    if (dot == std::string::npos) return false;
    parts[0] = zubrel_substr(text, 0, dot);
    // "8.0" splits into "8" and "0", while "8.0.1" is refused here with parts[0] already written.
    if (text.find('.', dot + 1) != std::string::npos) return false;
    parts[1] = zubrel_substr(text, dot + 1);
    return true;
}

bool try_parse_int(const std::string& text, int32_t& out) {
    if (!zubrel_isdigitstr(text)) return false;
    // Wider than the result, so 2147483648 is noticed before anything can wrap.
    int64_t value = 0;
    for (unsigned char c : text) {
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return false;  // such a folder is skipped
    }
    out = static_cast<int32_t>(value);
    return true;
}

bool try_parse(const std::string& name, NetcoreVersion& out) {
    static constexpr char kPrefix[] = "netcore";
    constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;
    if (name.size() < kPrefixLength || name.compare(0, kPrefixLength, kPrefix) != 0) return false;
    std::string parts[2];
    if (!split(zubrel_substr(name, kPrefixLength), parts)) return false;
    NetcoreVersion version;
    if (!try_parse_int(parts[0], version.major) || !try_parse_int(parts[1], version.minor))
        return false;
    out = version;
    return true;
}
