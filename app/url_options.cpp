/*
 * Turns a page's query string into option values in one pass: each '&'-separated pair is split at
 * its first '=', both halves are decoded, and the key selects the check its value must pass. An
 * option is written only after its value passes, so a refused one leaves what was there and adds a
 * message. When a key repeats, the last accepted value wins.
 */
#include "app/url_options.h"

#include <charconv>
#include <cstdint>

#include "game/scenes/registry.h"

namespace app {

namespace {

// Returns -1 for a character that is not a hex digit, which Decode tests before combining two
// digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding as browsers encode query values; a malformed escape stays as written.
std::string Decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      // Skips the two digits just used. Output is never decoded again, so "%2541" gives "%41", not
      // "A".
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

template <class T>
bool ParseNumber(const std::string& text, T& value) {
  if (text.empty()) return false;
  // from_chars takes no leading space or '+', and reports overflow through ec. The end check
  // refuses trailing text such as "12px".
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::vector<std::string> ParseUrlQuery(std::string_view query, Options& out) {
  std::vector<std::string> errors;
  if (out.sceneName.empty()) out.sceneName = game::kLevelScene;
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // Advances before the empty-pair check, so "a=1&&b=2" cannot loop for ever.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    // Decoding comes after splitting, so an escaped "%26" or "%3D" stays part of its key or value.
    const std::string key = Decode(pair.substr(0, eq));
    const bool hasValue = eq != std::string_view::npos;
    const std::string value = hasValue ? Decode(pair.substr(eq + 1)) : std::string();
    auto refuse = [&](const char* what) {
      errors.push_back("URL parameter " + key + "=" + value + " ignored: " + what);
    };
    if (key == "autoplay") {
      // A bare "autoplay" means true, but "autoplay=" has an empty value and is refused.
      if (!hasValue || value == "1" || value == "true")
        out.autoplay = true;
      else if (value == "0" || value == "false")
        out.autoplay = false;
      else
        refuse("expected 1 or 0");
    } else if (key == "seed") {
      uint64_t seed = 0;
      if (ParseNumber(value, seed))
        out.seed = seed;
      else
        refuse("expected a whole number from 0 to 18446744073709551615");
    } else if (key == "frames") {
      int frames = 0;
      if (ParseNumber(value, frames) && frames >= 0)
        out.frames = frames;
      else
        refuse("expected a whole number of frames, 0 or more");
    } else if (key == "scenePixels") {
      int64_t pixels = 0;
      if (ParseNumber(value, pixels) && pixels >= 0 && pixels <= int64_t{16384} * 16384)
        out.scenePixels = pixels;
      else
        refuse("expected a whole number of pixels from 0 to 268435456");
    } else if (key == "fixedResolution") {
      if (!hasValue || value == "1" || value == "true")
        out.fixedResolution = true;
      else if (value == "0" || value == "false")
        out.fixedResolution = false;
      else
        refuse("expected 1 or 0");
    } else if (key == "scene") {
      // Both "scene" and "scene=" are refused here, which keeps the name set earlier.
      if (!value.empty())
        out.sceneName = value;
      else
        refuse("expected a scene name");
    }
  }
  return errors;
}

}  // namespace app
