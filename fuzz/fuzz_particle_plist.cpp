// Particle definitions from untrusted plist bytes: parse, clamp, then run and draw a second
// of the system.
#include <filesystem>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/particles/particle_system.h"
#include "engine/plist/plist.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // No asset folder: texture names from the input must not find files.
  const auto dir = std::filesystem::temp_directory_path() / "vexel-fuzz-empty";
  std::filesystem::create_directories(dir);
  vexel::FileUtils::instance().setAssetRoot(dir.string());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vexel::Value root;
  std::string error;
  if (!vexel::parsePlist(reinterpret_cast<const char*>(data), size, root, &error)) return 0;
  std::vector<std::string> problems;
  const vexel::ParticleDef def = vexel::ParticleDef::fromDictionary(root.asValueMap(), &problems);
  if (def.maxParticles < 0 || def.maxParticles > vexel::ParticleDef::kMaxParticlesCap) std::abort();
  if (!(def.emissionRate() <= vexel::ParticleDef::kMaxEmissionRate)) std::abort();
  vexel::RefPtr<vexel::ParticleSystemQuad> ps = vexel::ParticleSystemQuad::createWithDef(def);
  vexel::fuzz::CheckingRenderer r;
  for (int i = 0; i < 60; ++i) {
    ps->update(1.0f / 60.0f);
    if (ps->getParticleCount() > unsigned(vexel::ParticleDef::kMaxParticlesCap)) std::abort();
    if (i % 10 == 0) ps->visit(&r, vexel::AffineTransform::identity(), 255);
  }
  vexel::AutoreleasePool::instance().clear();
  return 0;
}
