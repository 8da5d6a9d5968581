/*
 * Turns a Collection into JSON text and back. Encode writes the record as it stands, while Decode
 * checks field by field through small helpers that put the reason for a refusal into `why`. Decode
 * fills a local Collection and hands it over only at the very end, so a refused file leaves the
 * caller's record as it was. The purchases and unlocked skins have to be read before the worn
 * skin, because its check looks through both lists.
 */
#include "game/level/collection_file.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <set>

#include "game/level/razor_catalogue.h"

namespace game::CollectionFile {

namespace {

using nlohmann::ordered_json;

// Reads a whole number between `lo` and the int32 maximum. It is fetched as 64 bits first, so
// 3000000000 is refused instead of wrapping to a negative number. A value written as 2.0 is
// refused too, since the parser holds it as a float. `out` changes only on success.
bool Int(const ordered_json& obj, const char* key, int64_t lo, int32_t& out, std::string& why) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number_integer()) {
    why = std::string("\"") + key + "\" is missing or not a whole number";
    return false;
  }
  const int64_t v = it->get<int64_t>();
  if (v < lo || v > std::numeric_limits<int32_t>::max()) {
    why = std::string("\"") + key + "\" is out of range";
    return false;
  }
  out = static_cast<int32_t>(v);
  return true;
}

bool Str(const ordered_json& obj, const char* key, std::string& out, std::string& why) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) {
    why = std::string("\"") + key + "\" is missing or not a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// `out` points into the parsed document instead of copying the list, so it must not be used after
// that document is gone.
bool Array(const ordered_json& obj, const char* key, const ordered_json*& out, std::string& why) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_array()) {
    why = std::string("\"") + key + "\" is missing or not a list";
    return false;
  }
  out = &*it;
  return true;
}

// A skin of the catalogue other than the classic one (which is never bought or unlocked).
bool Skin(const std::string& id, std::string& why) {
  // Find gives a negative index for an unknown id, so one comparison turns away both unknown skins
  // and the classic one.
  const int i = RazorCatalogue::Find(id);
  if (i <= RazorCatalogue::kClassic) {
    why = "unknown razor skin \"" + id + "\"";
    return false;
  }
  return true;
}

}  // namespace

// ordered_json keeps keys in insertion order, so the order of the statements here is the order in
// the file.
std::string Encode(const Collection& c) {
  ordered_json j;
  j["version"] = kVersion;
  j["chosen"] = c.chosen;
  ordered_json purchases = ordered_json::array();
  // Each inner pair starts with a string, which makes the library build an object from the braces,
  // not a nested list.
  for (const auto& p : c.purchases)
    purchases.push_back({{"skin", p.skin}, {"price", p.price}, {"day", p.day}});
  j["purchases"] = std::move(purchases);
  j["unlocked"] = c.unlocked;
  ordered_json gifts = ordered_json::array();
  for (const auto& g : c.gifts) gifts.push_back({{"coins", g.coins}, {"day", g.day}});
  j["gifts"] = std::move(gifts);
  j["unlockStars"] = c.unlockStars;
  j["unlocksGiven"] = c.unlocksGiven;
  j["ratedDay"] = c.ratedDay;
  // The key is left out when no change is under way, and Decode reads its absence as an empty
  // `pending`.
  if (c.pending) {
    const auto& p = *c.pending;
    ordered_json pj;
    pj["kind"] = p.kind == Collection::Pending::Kind::Buy ? "buy" : "gift";
    // Only a purchase has a skin; Decode likewise asks for the key only when the kind is "buy".
    if (p.kind == Collection::Pending::Kind::Buy) pj["skin"] = p.skin;
    pj["delta"] = p.delta;
    pj["day"] = p.day;
    pj["coinsBefore"] = p.coinsBefore;
    j["pending"] = std::move(pj);
  }
  return j.dump(2) + "\n";
}

bool Decode(std::string_view bytes, Collection& out, std::string& why) {
  // The last argument switches parse exceptions off; malformed text comes back as a discarded
  // value, tested next.
  const ordered_json j = ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  auto version = j.find("version");
  if (version == j.end() || !version->is_number_integer()) {
    why = "no \"version\"";
    return false;
  }
  if (version->get<int64_t>() != kVersion) {
    why = "unknown version " + version->dump();
    return false;
  }
  Collection c;
  // Shared by the purchases and the unlocked list, so a skin that stands once in each is refused
  // just like one listed twice in the same list.
  std::set<std::string> owned;
  const ordered_json* list = nullptr;
  if (!Array(j, "purchases", list, why)) return false;
  for (const ordered_json& p : *list) {
    Collection::Purchase purchase;
    if (!p.is_object()) {
      why = "a purchase is not an object";
      return false;
    }
    // The checks stop at the first failure, so `why` describes the earliest bad field. A price of
    // 0 is refused, while day 0 is accepted.
    if (!Str(p, "skin", purchase.skin, why) || !Skin(purchase.skin, why) ||
        !Int(p, "price", 1, purchase.price, why) || !Int(p, "day", 0, purchase.day, why))
      return false;
    if (!owned.insert(purchase.skin).second) {
      why = "razor skin \"" + purchase.skin + "\" is owned twice";
      return false;
    }
    c.purchases.push_back(std::move(purchase));
  }
  if (!Array(j, "unlocked", list, why)) return false;
  for (const ordered_json& u : *list) {
    if (!u.is_string()) {
      why = "an unlocked skin is not a string";
      return false;
    }
    std::string id = u.get<std::string>();
    if (!Skin(id, why)) return false;
    if (!owned.insert(id).second) {
      why = "razor skin \"" + id + "\" is owned twice";
      return false;
    }
    c.unlocked.push_back(std::move(id));
  }
  if (!Array(j, "gifts", list, why)) return false;
  for (const ordered_json& g : *list) {
    Collection::Gift gift;
    if (!g.is_object()) {
      why = "a gift is not an object";
      return false;
    }
    if (!Int(g, "coins", 1, gift.coins, why) || !Int(g, "day", 0, gift.day, why)) return false;
    c.gifts.push_back(gift);
  }
  if (!Str(j, "chosen", c.chosen, why)) return false;
  // Owns searches the lists just filled into `c`; run any earlier, this would refuse a bought
  // skin.
  if (RazorCatalogue::Find(c.chosen) < 0 || !c.Owns(c.chosen)) {
    why = "the razor skin worn, \"" + c.chosen + "\", is not owned";
    return false;
  }
  // ratedDay may be -1, its value before any level's stars were counted; a lower bound of 0 would
  // refuse a fresh record.
  if (!Int(j, "unlockStars", 0, c.unlockStars, why) ||
      !Int(j, "unlocksGiven", 0, c.unlocksGiven, why) || !Int(j, "ratedDay", -1, c.ratedDay, why))
    return false;
  if (auto pj = j.find("pending"); pj != j.end()) {
    if (!pj->is_object()) {
      why = "\"pending\" is not an object";
      return false;
    }
    Collection::Pending p;
    std::string kind;
    if (!Str(*pj, "kind", kind, why)) return false;
    if (kind == "buy") {
      p.kind = Collection::Pending::Kind::Buy;
      if (!Str(*pj, "skin", p.skin, why) || !Skin(p.skin, why)) return false;
    } else if (kind == "gift") {
      p.kind = Collection::Pending::Kind::Gift;
    } else {
      why = "unknown pending change \"" + kind + "\"";
      return false;
    }
    // A purchase stores its price negated, so a price of 300 is a delta of -300 and the lower
    // bound has to admit negative numbers.
    if (!Int(*pj, "delta", std::numeric_limits<int32_t>::min(), p.delta, why) ||
        !Int(*pj, "day", 0, p.day, why) ||
        !Int(*pj, "coinsBefore", std::numeric_limits<int32_t>::min(), p.coinsBefore, why))
      return false;
    c.pending = std::move(p);
  }
  out = std::move(c);
  return true;
}

}  // namespace game::CollectionFile
