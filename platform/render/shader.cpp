/*
 * Keeps two process-wide registries: property names mapped to small integer ids, and custom shader
 * kinds added at run time. Both only grow, so ids, kinds and the references handed out stay valid.
 * Name lookups take a mutex in both directions, while finding a kind reads an atomic count and
 * takes no lock. The name and transparency queries try the custom registry first, then the
 * built-in kinds.
 */
#include "platform/render/shader.h"

#include "platform/core/log.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace eng {

namespace {
struct Interner {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;
  // Indexed by id. Each string has its own allocation, so a reference from PropertyName survives
  // the vector growing.
  std::vector<std::unique_ptr<std::string>> names;
};
Interner& GetInterner() {
  static Interner interner;
  return interner;
}
}  // namespace

// Ids are dense and follow the order of first use: the first name gets 0, asking for it again
// gives 0, and the next new name gets 1.
int Shader::PropertyToID(std::string_view name) {
  Interner& in = GetInterner();
  std::lock_guard<std::mutex> lock(in.mutex);
  auto it = in.ids.find(std::string(name));
  if (it != in.ids.end()) return it->second;
  int id = static_cast<int>(in.names.size());
  in.names.push_back(std::make_unique<std::string>(name));
  in.ids.emplace(std::string(name), id);
  return id;
}

const std::string& Shader::PropertyName(int id) {
  // Gives unknown ids something to refer to that outlives the call.
  static const std::string kEmpty;
  Interner& in = GetInterner();
  std::lock_guard<std::mutex> lock(in.mutex);
  if (id < 0 || id >= static_cast<int>(in.names.size())) return kEmpty;
  return *in.names[static_cast<size_t>(id)];
}

namespace {
// Entries are written once, before the count that publishes them, and never change after: readers
// (the renderer, every frame) take no lock.
struct KindRegistry {
  std::mutex mutex;
  std::array<std::unique_ptr<const ShaderKindDesc>, kMaxCustomShaderKinds> kinds;
  std::atomic<int> count{0};
};
KindRegistry& Kinds() {
  static KindRegistry registry;
  return registry;
}
}  // namespace

// Registering an identical description again returns the kind it already has, so callers may
// repeat it. The same name with different sources or transparency gives nullopt.
std::optional<ShaderKind> RegisterShaderKind(const ShaderKindDesc& desc) {
  if (desc.name.empty() || desc.fragmentSource.empty()) {
    Log::Error("shader kind '" + desc.name + "': a name and a fragment source are needed");
    return std::nullopt;
  }
  KindRegistry& r = Kinds();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Relaxed is enough here, since the count is only written under this mutex.
  const int n = r.count.load(std::memory_order_relaxed);
  for (int i = 0; i < n; ++i) {
    const ShaderKindDesc& k = *r.kinds[static_cast<size_t>(i)];
    if (k.name != desc.name) continue;
    if (k.vertexSource == desc.vertexSource && k.fragmentSource == desc.fragmentSource &&
        k.transparent == desc.transparent)
      return static_cast<ShaderKind>(kFirstCustomShaderKind + i);
    ENG_ASSERT(false, "shader kind '" + desc.name + "' is registered already, differently");
    return std::nullopt;
  }
  if (n == kMaxCustomShaderKinds) {
    Log::Error("shader kind '" + desc.name + "': no room for more than " +
               std::to_string(kMaxCustomShaderKinds) + " registered kinds");
    return std::nullopt;
  }
  r.kinds[static_cast<size_t>(n)] = std::make_unique<const ShaderKindDesc>(desc);
  // Release pairs with the acquire in FindShaderKind: a reader that sees n + 1 also sees entry n
  // complete. Storing the count before the entry would let it read a null pointer.
  r.count.store(n + 1, std::memory_order_release);
  return static_cast<ShaderKind>(kFirstCustomShaderKind + n);
}

const ShaderKindDesc* FindShaderKind(ShaderKind kind) {
  const int i = static_cast<int>(kind) - kFirstCustomShaderKind;
  KindRegistry& r = Kinds();
  if (i < 0 || i >= r.count.load(std::memory_order_acquire)) return nullptr;
  return r.kinds[static_cast<size_t>(i)].get();
}

bool IsCustomShaderKind(ShaderKind kind) { return FindShaderKind(kind) != nullptr; }

// The pointer stays valid for the registry's life, as entries are never replaced. A value neither
// registered nor built in gives "?".
const char* ShaderKindName(ShaderKind kind) {
  if (const ShaderKindDesc* d = FindShaderKind(kind)) return d->name.c_str();
  switch (kind) {
    case ShaderKind::Lit:
      return "Lit";
    case ShaderKind::Unlit:
      return "Unlit";
    case ShaderKind::Water:
      return "Water";
    case ShaderKind::Particle:
      return "Particle";
  }
  return "?";
}

bool IsTransparent(ShaderKind kind) {
  if (const ShaderKindDesc* d = FindShaderKind(kind)) return d->transparent;
  return kind == ShaderKind::Water || kind == ShaderKind::Particle;
}

}  // namespace eng
