#include "engine/content/ContentPaths.h"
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
  const ContentRoot root(content.Path());

  const Mesh ramp = Mesh::Load(root, AssetRef{"ramp.mesh"});
  ASSERT_FALSE(ramp.empty());
  EXPECT_EQ(ramp.vertices().size(), 3u);
  EXPECT_FLOAT_EQ(ramp.vertices()[2].z, 1.0f);
  // It knows its file, so a copy of its object (which reloads by path) keeps it, and
  // the file is read once while a handle holds it.
  EXPECT_EQ(ramp.asset().path, "ramp.mesh");
  EXPECT_EQ(Mesh::Load(root, AssetRef{"ramp.mesh"}), ramp);
  for (const char* bad : {"broken.mesh", "missing.mesh", "../ramp.mesh", "/etc/passwd"}) {
    EXPECT_TRUE(Mesh::Load(root, AssetRef{bad}).empty()) << bad;
  }
}

}  // namespace
}  // namespace hw
