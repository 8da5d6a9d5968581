#include "platform/render/shader.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace eng {

namespace {
struct Interner {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;
  std::vector<std::unique_ptr<std::string>> names;
};
Interner& GetInterner() {
  static Interner interner;
  return interner;
}
}  // namespace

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
  static const std::string kEmpty;
  Interner& in = GetInterner();
  std::lock_guard<std::mutex> lock(in.mutex);
  if (id < 0 || id >= static_cast<int>(in.names.size())) return kEmpty;
  return *in.names[static_cast<size_t>(id)];
}

const char* ShaderKindName(ShaderKind kind) {
  switch (kind) {
    case ShaderKind::Lit:
      return "Lit";
    case ShaderKind::Unlit:
      return "Unlit";
    case ShaderKind::Water:
      return "Water";
    case ShaderKind::Fog:
      return "Fog";
    case ShaderKind::FogRainbow:
      return "FogRainbow";
    case ShaderKind::Cream:
      return "Cream";
    case ShaderKind::Particle:
      return "Particle";
    case ShaderKind::Backdrop:
      return "Backdrop";
    case ShaderKind::Vignette:
      return "Vignette";
  }
  return "?";
}

bool IsTransparent(ShaderKind kind) {
  return kind == ShaderKind::Water || kind == ShaderKind::Fog || kind == ShaderKind::FogRainbow ||
         kind == ShaderKind::Particle || kind == ShaderKind::Vignette;
}

}  // namespace eng
