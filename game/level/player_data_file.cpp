/*
 * Writes the progress record to a byte string and reads it back by comparing it with what is
 * expected. Encode appends the records in one fixed order, and Decode walks the same order with a
 * Reader, checking the constants and taking out just the day and the coins. Both use the constants
 * below, so changing one of them or the order makes existing files fail to decode, and the order
 * has to change in both functions together.
 */
#include "game/level/player_data_file.h"

#include <cstdint>

namespace game::PlayerDataFile {

namespace {

// Record types of the stream.
constexpr uint8_t kSerializationHeader = 0x00;
constexpr uint8_t kClassWithMembersAndTypes = 0x05;
constexpr uint8_t kMessageEnd = 0x0B;
constexpr uint8_t kBinaryLibrary = 0x0C;
constexpr uint8_t kBinaryTypePrimitive = 0x00;
constexpr uint8_t kPrimitiveInt32 = 0x08;

// Ids tie the records together: the header's root id is repeated in the class record, and the
// library id is repeated after the member types to refer back to the library record, so the two
// places must agree.
constexpr int32_t kRootId = 1;
constexpr int32_t kHeaderId = -1;
constexpr int32_t kLibraryId = 2;
constexpr std::string_view kClassName = "PlayerData";
constexpr std::string_view kMember1 = "currentDay";
constexpr std::string_view kMember2 = "coins";

// Least significant byte first whatever the machine's byte order: 300 (0x12C) becomes 2C 01 00 00.
// Shifting the unsigned copy gives negative values their two's complement bytes, so -1 becomes FF
// FF FF FF.
void PutInt32(std::string& out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// A length-prefixed string: the byte length as a 7-bit variable-length integer, then the bytes.
void PutString(std::string& out, std::string_view s) {
  size_t n = s.size();
  // Seven bits go out per byte, lowest first, with the high bit set while more follow: a length of
  // 200 gives C8 01, and the 63-byte library name gets the single byte 3F. Testing at the end lets
  // an empty string still write its zero length.
  do {
    uint8_t b = n & 0x7F;
    n >>= 7;
    if (n) b |= 0x80;
    out.push_back(static_cast<char>(b));
  } while (n);
  out.append(s);
}

// A cursor over bytes it does not own, so the viewed buffer must outlive it. The position moves
// past a part once that part has matched, which makes the offset in a failure message point at the
// offending one.
class Reader {
 public:
  Reader(std::string_view bytes, std::string* why) : b_(bytes), why_(why) {}

  bool Byte(uint8_t expect, const char* what) {
    if (!Need(1, what)) return false;
    const uint8_t got = static_cast<uint8_t>(b_[pos_]);
    if (got != expect) return Fail(what, "expected byte " + Hex(expect) + ", found " + Hex(got));
    ++pos_;
    return true;
  }

  bool Int32(int32_t& out, const char* what) {
    if (!Need(4, what)) return false;
    // The inner cast to uint8_t below keeps a char above 7F from sign-extending into the higher
    // bytes.
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
      u |= static_cast<uint32_t>(static_cast<uint8_t>(b_[pos_ + i])) << (8 * i);
    out = static_cast<int32_t>(u);
    pos_ += 4;
    return true;
  }

  bool Int32Is(int32_t expect, const char* what) {
    // Int32 has already stepped over the value when the comparison fails; going back makes the
    // message give the offset where the value starts.
    const size_t at = pos_;
    int32_t v = 0;
    if (!Int32(v, what)) return false;
    if (v != expect) {
      pos_ = at;
      return Fail(what, "expected " + std::to_string(expect) + ", found " + std::to_string(v));
    }
    return true;
  }

  // The expected strings are all shorter than 128 bytes, so their one canonical length prefix is
  // a single byte; any other prefix is not the record sequence.
  bool String(std::string_view expect, const char* what) {
    if (!Need(1, what)) return false;
    const uint8_t len = static_cast<uint8_t>(b_[pos_]);
    if (len != expect.size())
      return Fail(what, "expected length " + std::to_string(expect.size()) + ", found " + Hex(len));
    ++pos_;
    if (!Need(len, what)) return false;
    if (b_.substr(pos_, len) != expect) return Fail(what, "unexpected text");
    pos_ += len;
    return true;
  }

  bool End() {
    if (pos_ == b_.size()) return true;
    return Fail("end of file", std::to_string(b_.size() - pos_) + " bytes after the message end");
  }

 private:
  // pos_ does not pass the size, so the unsigned subtraction cannot wrap.
  bool Need(size_t n, const char* what) {
    if (b_.size() - pos_ >= n) return true;
    return Fail(what, "file ends after " + std::to_string(b_.size()) + " bytes");
  }

  bool Fail(const char* what, const std::string& detail) {
    if (why_) *why_ = std::string(what) + " at offset " + std::to_string(pos_) + ": " + detail;
    return false;
  }

  static std::string Hex(uint8_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[v >> 4], kDigits[v & 15]};
  }

  std::string_view b_;
  size_t pos_ = 0;
  std::string* why_;
};

}  // namespace

std::string Encode(const PlayerData& data) {
  std::string out;
  // The whole result is 77 + 63 = 140 bytes, with the day at offset 131 and the coins at 135.
  out.reserve(kFileSize);
  out.push_back(static_cast<char>(kSerializationHeader));
  PutInt32(out, kRootId);
  PutInt32(out, kHeaderId);
  PutInt32(out, 1);  // major version
  PutInt32(out, 0);  // minor version
  out.push_back(static_cast<char>(kBinaryLibrary));
  PutInt32(out, kLibraryId);
  PutString(out, kLibraryName);
  out.push_back(static_cast<char>(kClassWithMembersAndTypes));
  PutInt32(out, kRootId);
  PutString(out, kClassName);
  PutInt32(out, 2);  // member count
  PutString(out, kMember1);
  PutString(out, kMember2);
  out.push_back(static_cast<char>(kBinaryTypePrimitive));
  out.push_back(static_cast<char>(kBinaryTypePrimitive));
  out.push_back(static_cast<char>(kPrimitiveInt32));
  out.push_back(static_cast<char>(kPrimitiveInt32));
  PutInt32(out, kLibraryId);
  PutInt32(out, data.currentDay);
  PutInt32(out, data.coins);
  out.push_back(static_cast<char>(kMessageEnd));
  return out;
}

std::optional<PlayerData> Decode(std::string_view bytes, std::string* why) {
  Reader r(bytes, why);
  PlayerData d;
  // The chain stops at the first mismatch, so `why` keeps that reason and no later check reads
  // from a wrong position.
  const bool ok =
      r.Byte(kSerializationHeader, "serialization header") &&
      r.Int32Is(kRootId, "root object id") && r.Int32Is(kHeaderId, "header id") &&
      r.Int32Is(1, "major version") && r.Int32Is(0, "minor version") &&
      r.Byte(kBinaryLibrary, "library record") && r.Int32Is(kLibraryId, "library id") &&
      r.String(kLibraryName, "library name") && r.Byte(kClassWithMembersAndTypes, "class record") &&
      r.Int32Is(kRootId, "object id") && r.String(kClassName, "class name") &&
      r.Int32Is(2, "member count") && r.String(kMember1, "member name 1") &&
      r.String(kMember2, "member name 2") && r.Byte(kBinaryTypePrimitive, "member type 1") &&
      r.Byte(kBinaryTypePrimitive, "member type 2") &&
      r.Byte(kPrimitiveInt32, "primitive type 1") && r.Byte(kPrimitiveInt32, "primitive type 2") &&
      r.Int32Is(kLibraryId, "class library id") && r.Int32(d.currentDay, "currentDay") &&
      r.Int32(d.coins, "coins") && r.Byte(kMessageEnd, "message end") && r.End();
  // d may already hold a day here, as when the file is cut off inside the coins, so it is dropped
  // whole.
  if (!ok) return std::nullopt;
  return d;
}

}  // namespace game::PlayerDataFile
