#include "engine/render/AssetData.h"
#include "platform/Geometry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace hw {
namespace {

TEST(MeshFiles, ContentMeshFilesLoadAndBadOnesGiveAnEmptyMesh) {
  test::TempDir content("hellwave-meshes");
  std::ofstream(content.File("ramp.mesh")) << "# a ramp\nv 0 0 0\nv 1 0 0\nv 0 1 1\nf 0 1 2\n";
  std::ofstream(content.File("broken.mesh")) << "v 0 0 0\nf 0 1 2\n";
  const std::filesystem::path before = render::AssetRoot();
  render::SetAssetRoot(content.Path());

  const Mesh ramp = Mesh::Load(AssetRef{"ramp.mesh"});
  ASSERT_FALSE(ramp.empty());
  EXPECT_EQ(ramp.vertices().size(), 3u);
  EXPECT_FLOAT_EQ(ramp.vertices()[2].z, 1.0f);
  for (const char* bad : {"broken.mesh", "missing.mesh", "../ramp.mesh", "/etc/passwd"}) {
    EXPECT_TRUE(Mesh::Load(AssetRef{bad}).empty()) << bad;
  }
  render::SetAssetRoot(before);
}

}  // namespace
}  // namespace hw
