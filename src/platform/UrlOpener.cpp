/*
 * Checks an address before handing it to the device's Launch, and makes addresses fit for a log
 * line. Open asks RefusalOf for a reason; only an empty one lets the address through.
 */
#include "platform/UrlOpener.h"

#include <cctype>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace {
std::string Lower(std::string s) {
    // The cast to unsigned char is required: tolower is undefined for negative values other than
    // EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

std::string UrlOpener::Printable(const std::string& text) {
    std::string out;
    // The limit counts input bytes, so escapes can make the result longer: a newline becomes the
    // four characters \x0a.
    for (unsigned char c : text.substr(0, 200)) {
        if (c < 0x20 || c == 0x7f)
            out += fmt::format("\\x{:02x}", c);
        else
            out += static_cast<char>(c);
    }
    if (text.size() > 200) out += "...";
    return "'" + out + "'";
}

std::string UrlOpener::RefusalOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "it has no scheme";
    // Lowercased for the comparison only, so "HTTP:" is accepted and Launch still gets the
    // original spelling.
    const std::string scheme = Lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https" && scheme != "mailto")
        return "only http, https and mailto addresses are opened";
    if (colon + 1 == url.size()) return "it is empty after the scheme";
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return "it contains control characters";
    return "";
}

bool UrlOpener::Open(const std::string& url) {
    if (const std::string why = RefusalOf(url); !why.empty()) {
        Log::Warning(fmt::format("OpenURL refused {}: {}", Printable(url), why));
        return false;
    }
    return Launch(url);
}
