#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/level/player_data_file.h"

namespace game {
namespace {

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

constexpr size_t kL = PlayerDataFile::kLibraryName.size();

TEST(PlayerDataFile, NewRecordFileIsSeventySevenPlusLBytes) {
  EXPECT_EQ(kL, 63u);
  const std::string f = PlayerDataFile::Encode(PlayerData());
  EXPECT_EQ(f.size(), 77 + kL);
  EXPECT_EQ(PlayerDataFile::kFileSize, 140u);
  // Header and library records, up to the class record.
  EXPECT_EQ(Hex(f.substr(0, 23)),
            "00 01 00 00 00 FF FF FF FF 01 00 00 00 00 00 00 00 0C 02 00 00 00 3F");
  EXPECT_EQ(f.substr(23, kL), "ShaveRun, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
  EXPECT_EQ(PlayerDataFile::Decode(f), PlayerData(0, 0));
}

TEST(PlayerDataFile, ExampleRecordBytesFromTheClassRecordOn) {
  const std::string f = PlayerDataFile::Encode(PlayerData(3, 250));
  ASSERT_EQ(f.size(), 77 + kL);
  EXPECT_EQ(Hex(f.substr(23 + kL)),
            "05 01 00 00 00 0A 50 6C 61 79 65 72 44 61 74 61 02 00 00 00 0A 63 75 72 72 65 6E 74 "
            "44 61 79 05 63 6F 69 6E 73 00 00 08 08 02 00 00 00 03 00 00 00 FA 00 00 00 0B");
}

TEST(PlayerDataFile, ValuesRoundTripOverTheWholeRange) {
  for (PlayerData d : {PlayerData(5, 40), PlayerData(-1, 0), PlayerData(INT32_MAX, INT32_MIN),
                       PlayerData(0x12345678, -250)}) {
    const std::string f = PlayerDataFile::Encode(d);
    EXPECT_EQ(PlayerDataFile::Decode(f), d);
    EXPECT_EQ(PlayerDataFile::Encode(*PlayerDataFile::Decode(f)), f);
  }
  EXPECT_EQ(Hex(PlayerDataFile::Encode(PlayerData(-2, 0x01020304)).substr(68 + kL, 8)),
            "FE FF FF FF 04 03 02 01");
}

// Every fixed byte is part of the record sequence: changing any one of them is a foreign file.
TEST(PlayerDataFile, AnyChangeOutsideTheTwoValuesIsRejected) {
  const std::string good = PlayerDataFile::Encode(PlayerData(5, 40));
  for (size_t i = 0; i < good.size(); ++i) {
    if (i >= 68 + kL && i < 76 + kL) continue;  // the values themselves
    for (int delta : {1, 0x80}) {
      std::string bad = good;
      bad[i] = static_cast<char>(bad[i] ^ delta);
      std::string why;
      EXPECT_FALSE(PlayerDataFile::Decode(bad, &why)) << "byte " << i;
      EXPECT_FALSE(why.empty());
    }
  }
}

struct BadCase {
  const char* name;
  std::string bytes;
  const char* why;  // part of the reason given
};

TEST(PlayerDataFile, DamagedAndForeignFilesAreRejectedWithAReason) {
  const std::string good = PlayerDataFile::Encode(PlayerData(5, 40));
  std::string otherLibrary = good;
  otherLibrary.replace(23, 8, "Shave_Rn");
  // A valid stream of the same record from another library name (one byte shorter).
  std::string shorterName = good.substr(0, 22) + Bytes({62}) + good.substr(23, 7) + good.substr(31);
  std::string longPrefix = good.substr(0, 22) + Bytes({0xBF, 0x00}) + good.substr(23);
  std::string threeMembers = good;
  threeMembers[39 + kL] = 3;
  const std::vector<BadCase> cases = {
      {"empty", "", "file ends after 0 bytes"},
      {"truncated in the header", good.substr(0, 10), "file ends"},
      {"truncated before message end", good.substr(0, good.size() - 1), "message end"},
      {"trailing byte", good + "\x0B", "1 bytes after the message end"},
      {"twice the record", good + good, "after the message end"},
      {"text file", "currentDay=5\ncoins=40\n", "serialization header"},
      {"other library name", otherLibrary, "library name"},
      {"other library name length", shorterName, "library name"},
      {"non-canonical length prefix", longPrefix, "library name"},
      {"three members", threeMembers, "member count"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(PlayerDataFile::Decode(c.bytes, &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

// Bounded random mutation of valid files: the reader must never crash or read out of bounds
// (the sanitizer build checks that), and anything it accepts must be exactly the bytes the writer
// makes for the record it returns.
TEST(PlayerDataFile, RandomMutationsGiveTheExactRecordOrACleanRejection) {
  std::mt19937 rng(20261223);
  auto below = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  const size_t kLengthFields[] = {22, 28 + kL, 43 + kL, 54 + kL};
  int accepted = 0;
  for (int iter = 0; iter < 20000; ++iter) {
    std::string f = PlayerDataFile::Encode(
        PlayerData(static_cast<int32_t>(rng()), static_cast<int32_t>(rng())));
    const int edits = 1 + static_cast<int>(below(3));
    for (int e = 0; e < edits; ++e) {
      switch (below(7)) {
        case 0:  // bit flip
          if (!f.empty()) f[below(f.size())] ^= static_cast<char>(1 << below(8));
          break;
        case 1:  // random byte
          if (!f.empty()) f[below(f.size())] = static_cast<char>(rng());
          break;
        case 2:  // truncation
          f.resize(below(f.size() + 1));
          break;
        case 3:  // insertion of a few random bytes
          f.insert(below(f.size() + 1), std::string(1 + below(4), static_cast<char>(rng())));
          break;
        case 4:  // deletion
          if (!f.empty()) f.erase(below(f.size()), 1 + below(4));
          break;
        case 5: {  // a length prefix edited
          size_t at = kLengthFields[below(4)];
          if (at < f.size())
            f[at] = static_cast<char>(below(2) ? rng() : f[at] + (below(2) ? 1 : -1));
          break;
        }
        case 6:  // a value byte changed: still a valid record
          if (f.size() == PlayerDataFile::kFileSize)
            f[68 + kL + below(8)] = static_cast<char>(rng());
          break;
      }
    }
    std::string why;
    std::optional<PlayerData> d = PlayerDataFile::Decode(f, &why);
    if (d) {
      ++accepted;
      ASSERT_EQ(PlayerDataFile::Encode(*d), f) << "iteration " << iter;
    } else {
      ASSERT_FALSE(why.empty()) << "iteration " << iter;
    }
  }
  EXPECT_GT(accepted, 0);  // the value-only edits must still read
}

}  // namespace
}  // namespace game
