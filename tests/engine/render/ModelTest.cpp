// glTF models from files the tests write: a skin of two bones with its clips, pictures
// found and missing, malformed files named in their errors; the skinning maths against
// poses worked out by hand; the model's clips played by name through Animation with
// cross-fades; and a pose taken over by a clip without a jump.
#include "../animation/AnimationFixture.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentPaths.h"
#include "engine/render/AssetData.h"
#include "engine/render/ModelData.h"
#include "engine/render/Renderers.h"
#include "support/GltfWriter.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <fstream>
#include <iterator>

namespace hw::test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// A content folder of the test's own; asset loads read from it while the test runs.
struct ModelFolder : AnimationFixture {
  // Declared before content, whose initializer reads this folder's path.
  TempDir root{"hellwave-models"};
  ContentRoot content{root.Path()};
  ErrorLines errors;

  ModelFolder() {
    scenes.root = content;  // copies of objects load their models from it
    TakeModelLoadErrors();  // only the errors of this test's files count
    TakeClipLoadErrors();
  }
  ~ModelFolder() override {
    // Loads are shared by path, so leftovers are let go before another test writes different bytes
    // under the same name, as the malformed cases do.
    ForgetUnusedModels();
    ForgetUnusedClips();
  }

  void Write(const std::string& path, const std::string& bytes) { GltfWriter::Write(root.Path() / path, bytes); }
  Model Load(const std::string& path) const { return Model::Load(content, AssetRef{path}); }
  // The flag picks the container but does not touch the path, so the caller has to pass an
  // extension that agrees with it.
  Model WriteAndLoad(const std::string& path, GltfWriter writer, bool binary = true) {
    Write(path, binary ? writer.Binary() : writer.Text());
    return Load(path);
  }
};

// The game's axes mirror glTF's x.
Vec3 FromGltf(Vec3 v) { return {-v.x, v.y, v.z}; }

// Gives each node's rest placement relative to the model's object. One forward pass is enough only
// because parents come before their children in the list; a negative parent marks a root.
std::vector<Mat4> RestWorld(const Model::Data& data) {
  std::vector<Mat4> world(data.nodes.size());
  for (size_t i = 0; i < data.nodes.size(); ++i) {
    const ModelNodeInfo& n = data.nodes[i];
    world[i] = (n.parent < 0 ? Mat4(1) : world[static_cast<size_t>(n.parent)]) * n.LocalMatrix();
  }
  return world;
}

// The model must have loaded, since data() is dereferenced; at() throws if it has no mesh or
// primitive instead of reading past the end.
const ModelPrimitive& Column(const Model& model) { return model.data()->meshes.at(0).primitives.at(0); }

// ---- the loader ------------------------------------------------------------------------------

TEST_F(ModelFolder, ReadsTheSkinOfTwoBonesItsNodesAndItsClips) {
  // Both containers must give the same result, so the whole set of expectations runs for each.
  for (const bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "glb" : "gltf");
    const std::string path = binary ? "models/column.glb" : "models/column.gltf";
    const Model model = WriteAndLoad(path, TwoBoneModel(), binary);
    ASSERT_TRUE(model) << ::testing::PrintToString(errors.lines);
    const Model::Data& d = *model.data();
    ASSERT_EQ(d.nodes.size(), 4u);
    EXPECT_EQ(d.nodes[0].path, "Root");
    // Parents before children, paths from the model's object.
    std::vector<std::string> paths;
    for (const ModelNodeInfo& n : d.nodes) paths.push_back(n.path);
    EXPECT_THAT(paths, ::testing::UnorderedElementsAre("Root", "Root/Upper", "Root/Body", "Root/Upper/Lower"));
    EXPECT_THAT(model.boneNames(), ::testing::ElementsAre("Upper", "Lower"));
    ASSERT_EQ(d.skins.size(), 1u);
    EXPECT_EQ(d.skins[0].joints.size(), 2u);
    const ModelPrimitive& prim = Column(model);
    EXPECT_EQ(prim.geometry.vertices().size(), 6u);
    EXPECT_EQ(prim.geometry.triangleCount(), 4);
    ASSERT_EQ(prim.joints.size(), 6u);
    // The six vertices form three rows of two. Vertices 4 and 5 are the top row, held by slot 1,
    // which is Lower in the order of boneNames.
    EXPECT_EQ(prim.joints[4][0], 1u);
    EXPECT_NEAR(prim.weights[2].x + prim.weights[2].y, 1, 1e-6);
    // x is mirrored: glTF's (-0.1, 0, 0) is the game's (0.1, 0, 0).
    EXPECT_NEAR(prim.geometry.vertices()[0].x, 0.1f, 1e-6);
    // glTF's texture origin is the top-left, the engine's the lower-left.
    EXPECT_NEAR(prim.geometry.uvs()[0].y, 0, 1e-6);
    // Mirroring keeps every triangle facing where its normals say (the engine's winding).
    const auto v = prim.geometry.vertices();
    const auto n = prim.geometry.normals();
    const auto idx = prim.geometry.indices();
    for (size_t i = 0; i < idx.size(); i += 3) {
      // Negating one axis reverses the winding. Had the index order not been changed along with
      // it, this cross product would point against the normal and the dot product would be
      // negative.
      const Vec3 face = glm::cross(v[idx[i + 1]] - v[idx[i]], v[idx[i + 2]] - v[idx[i]]);
      EXPECT_GT(glm::dot(face, n[idx[i]]), 0) << "triangle " << i / 3;
    }
    ASSERT_EQ(model.materials().size(), 1u);
    EXPECT_EQ(model.materials()[0].shaderName(), "Standard");
    EXPECT_NEAR(model.materials()[0].color().y, 0.2f, 1e-6);
    std::vector<std::string> clips;
    for (const AnimationClip& clip : model.clips()) clips.push_back(clip.name());
    EXPECT_THAT(clips, ::testing::ElementsAre("bend", "lift", "stand"));
    const AnimationClip bend = model.FindClip("bend");
    ASSERT_TRUE(bend);
    EXPECT_FLOAT_EQ(bend.length(), 1);
    // File path, then # and the clip's name: the same form loads a clip on its own in a later
    // test.
    EXPECT_EQ(bend.asset().path, path + "#bend");
    ASSERT_EQ(bend.data()->curves.size(), 1u);
    EXPECT_EQ(bend.data()->curves[0].path, "Root/Upper/Lower");
    EXPECT_TRUE(model.FindClip("stand").data()->curves.empty()) << "a curve holding the rest pose is dropped";
    EXPECT_FALSE(model.FindClip("fly"));
    EXPECT_NEAR(model.bounds().size().y, 2, 1e-5);
  }
  EXPECT_TRUE(errors.lines.empty()) << ::testing::PrintToString(errors.lines);
  EXPECT_EQ(Load("models/column.glb"), Load("models/column.glb")) << "read once, shared";
}

TEST_F(ModelFolder, PicturesBesideTheModelAreItsTexturesAndAMissingOneIsNamed) {
  const std::vector<unsigned char> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  // Four RGBA pixels, saved in the model's own folder because the picture's name is looked up from
  // there. It has to exist before the model is loaded.
  ASSERT_TRUE(render::WritePng(root.Path() / "models" / "skin.png", 2, 2, red));
  const Model textured = WriteAndLoad("models/textured.gltf", TwoBoneModel("skin.png"), false);
  ASSERT_TRUE(textured);
  const Texture picture = textured.materials()[0].mainTexture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture.width(), 2);
  EXPECT_TRUE(TakeModelLoadErrors().empty());

  // A new file name, since loading the earlier path again could hand back the shared model.
  const Model missing = WriteAndLoad("models/untextured.gltf", TwoBoneModel("missing.png"), false);
  ASSERT_TRUE(missing) << "a missing picture leaves the rest of the model usable";
  EXPECT_FALSE(missing.materials()[0].mainTexture());
  // The list was emptied by the previous take, so the single entry comes from this load.
  const std::vector<std::string> reported = TakeModelLoadErrors();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_THAT(reported[0], HasSubstr("models/untextured.gltf"));
  EXPECT_THAT(reported[0], HasSubstr("missing.png"));
  // The folder-wide check has to find the problem for itself: the error list has just been
  // emptied.
  EXPECT_THAT(CheckModelFiles(content), HasSubstr("missing.png"));
}

TEST_F(ModelFolder, APictureInTheContainerIsReadOnlyWhileItsViewLiesInsideItsBuffer) {
  const std::vector<unsigned char> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  ASSERT_TRUE(render::WritePng(root.Path() / "skin.png", 2, 2, red));
  // The PNG is written only to be read back as raw bytes; binary mode keeps line-end translation
  // from altering them.
  std::ifstream in(root.Path() / "skin.png", std::ios::binary);
  const std::string png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto withPicture = [&](size_t claimedLength) {
    GltfWriter g = TwoBoneModel();
    const int view = g.Bytes(png);
    // Only the stated length changes. The buffer still holds exactly the picture's real bytes.
    g.doc["bufferViews"][static_cast<size_t>(view)]["byteLength"] = claimedLength;
    g.Add("images", {{"name", "inside"}, {"bufferView", view}, {"mimeType", "image/png"}});
    g.Add("textures", {{"source", 0}});
    g.doc["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
    return g;
  };
  const Model whole = WriteAndLoad("models/whole.glb", withPicture(png.size()));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole.materials()[0].mainTexture().width(), 2);
  EXPECT_TRUE(TakeModelLoadErrors().empty());

  // The view claims more bytes than the buffer holds: the picture is refused, named,
  // and the rest of the model loads.
  const Model past = WriteAndLoad("models/past.glb", withPicture(png.size() + 4096));
  ASSERT_TRUE(past);
  EXPECT_FALSE(past.materials()[0].mainTexture());
  const std::vector<std::string> reported = TakeModelLoadErrors();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_THAT(reported[0], AllOf(HasSubstr("models/past.glb"), HasSubstr("inside"), HasSubstr("past the end of its buffer")));
}

TEST_F(ModelFolder, APictureOutsideTheContentFolderIsNotRead) {
  const std::vector<unsigned char> pixel = {1, 2, 3, 255};
  // The picture really exists one level above the content folder, where ../../ leads from models,
  // so its absence cannot be the reason it is not used.
  ASSERT_TRUE(render::WritePng(root.Path().parent_path() / "hellwave-outside.png", 1, 1, pixel));
  const Model model = WriteAndLoad("models/escape.gltf", TwoBoneModel("../../hellwave-outside.png"), false);
  // This file lies outside the temporary folder, so it is removed by hand, and before any
  // assertion can end the test.
  std::filesystem::remove(root.Path().parent_path() / "hellwave-outside.png");
  ASSERT_TRUE(model);
  EXPECT_FALSE(model.materials()[0].mainTexture());
  EXPECT_FALSE(TakeModelLoadErrors().empty());
}

// A case holds a function rather than finished bytes, so its file is built when the test runs and
// not while the suite is being registered. The last field is a fragment the error must contain.
struct BadFile {
  const char* label;
  std::function<std::string()> bytes;
  const char* says;
};
// GoogleTest finds this by argument-dependent lookup and prints the label in place of the object's
// raw bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.label; }

// The fixture already derives from GoogleTest's Test class, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class MalformedModels : public ModelFolder, public ::testing::WithParamInterface<BadFile> {};

TEST_P(MalformedModels, GiveAnEmptyModelAndAnErrorNamingTheFile) {
  const BadFile& c = GetParam();
  Write("models/broken.glb", c.bytes());
  const Model model = Load("models/broken.glb");
  EXPECT_FALSE(model);
  const std::vector<std::string> reported = TakeModelLoadErrors();
  // Exactly one: a broken file is reported once, not once for each consequence of the damage.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_THAT(reported[0], HasSubstr("models/broken.glb"));
  EXPECT_THAT(reported[0], HasSubstr(c.says));
  EXPECT_THAT(CheckModelFiles(content), HasSubstr("broken.glb"));
}

// Adds a new index accessor and points the primitive at it; the rest of the model stays valid, so
// only the indices can cause the failure.
GltfWriter WithIndicesOf(std::vector<std::uint16_t> indices) {
  GltfWriter g = TwoBoneModel();
  g.doc["meshes"][0]["primitives"][0]["indices"] = g.Shorts(indices, "SCALAR");
  return g;
}

// The labels become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Model, MalformedModels,
    ::testing::Values(
        BadFile{"NotGltf", [] { return std::string("this is not a model"); }, "not a readable glTF"},
        BadFile{"TruncatedGlb", [] { std::string b = TwoBoneModel().Binary(); return b.substr(0, b.size() / 2); }, "not a readable glTF"},
        BadFile{"IndexBeyondTheVertices", [] { return WithIndicesOf({0, 1, 99}).Binary(); }, "index 99 is beyond its 6 vertices"},
        BadFile{"JointSlotBeyondTheSkin",
                [] {
                  GltfWriter g = TwoBoneModel();
                  // Six vertices with four slots each make 24 values. The skin has two joints, so
                  // only slots 0 and 1 exist.
                  g.doc["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = g.Shorts(std::vector<std::uint16_t>(24, 7), "VEC4");
                  return g.Binary();
                },
                "joint slot 7"},
        BadFile{"AccessorPastItsBuffer",
                [] {
                  GltfWriter g = TwoBoneModel();
                  // The count alone grows, while the view and the buffer behind it keep their
                  // size.
                  g.doc["accessors"][0]["count"] = 600;
                  return g.Binary();
                },
                "run past the end"},
        // A few bytes of file must not make the game claim gigabytes: zeros without a
        // buffer view are taken only in small numbers.
        BadFile{"HugeAccessorWithoutABufferView",
                [] {
                  GltfWriter g = TwoBoneModel();
                  const int ibm = g.doc["skins"][0]["inverseBindMatrices"];
                  // glTF allows an accessor without a view and reads it as zeros, so no buffer
                  // bound can reject this one. The count asked for is 67,108,864 matrices of 64
                  // bytes, which is 4 GiB.
                  g.doc["accessors"][static_cast<size_t>(ibm)].erase("bufferView");
                  g.doc["accessors"][static_cast<size_t>(ibm)]["count"] = 1 << 26;
                  return g.Binary();
                },
                "too many"},
        BadFile{"KeysOutOfOrder",
                [] {
                  GltfWriter g = TwoBoneModel();
                  // Key times must increase in glTF; here they run from 1 back to 0.5.
                  g.doc["animations"][0]["samplers"][0]["input"] = g.Floats({1, 0.5f}, "SCALAR");
                  return g.Binary();
                },
                "animation \"bend\""},
        BadFile{"NodeWithTwoParents",
                [] {
                  GltfWriter g = TwoBoneModel();
                  // Node 0 claims the three other nodes, so Lower hangs both from it and from
                  // Upper.
                  g.doc["nodes"][0]["children"] = {1, 2, 3};
                  return g.Binary();
                },
                "more than one parent"}),
    [](const auto& p) { return std::string(p.param.label); });

// ---- skinning ------------------------------------------------------------------------------

TEST_F(ModelFolder, SkinningMatchesPosesWorkedOutByHand) {
  const Model model = WriteAndLoad("models/pose.glb", TwoBoneModel());
  ASSERT_TRUE(model);
  const Model::Data& d = *model.data();
  std::vector<Mat4> world = RestWorld(d);
  std::vector<Mat4> joints;
  std::vector<Vec3> positions, normals;
  // A joint's matrix is its world matrix times its inverse bind matrix. In the rest pose the two
  // cancel, so skinning has to return the mesh unchanged.
  skinning::JointMatrices(d.skins[0], world, joints);
  skinning::SkinVertices(Column(model), joints, positions, normals);
  for (size_t i = 0; i < positions.size(); ++i) {
    EXPECT_NEAR(glm::distance(positions[i], Column(model).geometry.vertices()[i]), 0, 1e-5) << "the bind pose is the mesh";
  }
  // Lower turned 90° about glTF's z: the top row swings round the joint at (0, 1, 0).
  // In glTF's axes (x, y) -> (-y, x) about the joint: (-0.1, 2) -> (-1, 0.9), (0.1, 2) -> (-1, 1.1).
  size_t lower = 0;
  while (d.nodes[lower].name != "Lower") ++lower;
  // The arguments are w, x, y, z: the cosine and sine of 45°, half of the 90° turn.
  const Quat bent = Quat(0.70710678f, 0, 0, 0.70710678f);  // glTF's turn, then mirrored
  // Mirroring x keeps the quaternion's x part and flips y and z, so a turn about z runs the other
  // way.
  const Quat mirrored(bent.w, bent.x, -bent.y, -bent.z);
  world = RestWorld(d);
  // Only Lower's entry is rebuilt. That is enough because Lower has no children whose matrices
  // would depend on it.
  world[lower] = world[static_cast<size_t>(d.nodes[lower].parent)] * glm::translate(Mat4(1), d.nodes[lower].position) * glm::mat4_cast(mirrored);
  skinning::JointMatrices(d.skins[0], world, joints);
  skinning::SkinVertices(Column(model), joints, positions, normals);
  EXPECT_NEAR(glm::distance(positions[4], FromGltf({-1, 0.9f, 0})), 0, 1e-5);
  EXPECT_NEAR(glm::distance(positions[5], FromGltf({-1, 1.1f, 0})), 0, 1e-5);
  // The middle row is held half by each bone: the mean of both bones' placements.
  const Vec3 middle = FromGltf({-0.1f, 1, 0});
  // Upper has not moved, so its placement is the point itself. In glTF's axes Lower takes (-0.1,
  // 1) to (0, 0.9), and the mean is (-0.05, 0.95).
  const Vec3 byLower = Vec3(world[lower] * d.skins[0].inverseBind[1] * Vec4(middle, 1));
  EXPECT_NEAR(glm::distance(positions[2], (middle + byLower) * 0.5f), 0, 1e-5);
  EXPECT_NEAR(glm::distance(normals[4], Vec3(0, 0, 1)), 0, 1e-5) << "a turn about z keeps the normal";
}

// ---- on an object, through Animation --------------------------------------------------------

struct ModelOnObject : ModelFolder {
  // Both pointers stay null until Put has run, so a test calls Put before LowerTurn.
  ModelRenderer* renderer = nullptr;
  GameObject* lower = nullptr;

  // The order matters: the file must exist before it is loaded, the renderer needs its model
  // before Rebuild, and Rebuild makes the child objects among which FindBone looks.
  void Put(const std::string& path = "models/rig.glb") {
    Write(path, TwoBoneModel().Binary());
    renderer = &rig.AddComponent<ModelRenderer>();
    renderer->model = Load(path);
    renderer->Rebuild();
    lower = renderer->FindBone("Lower");
  }
  // The local rotation, so a turn of Upper does not count towards it.
  Quat LowerTurn() const { return lower->transform.localRotation(); }
};

TEST_F(ModelOnObject, NodesBecomeChildObjectsAndTheClipsPlayByName) {
  Put();
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(rig.FindChild("Root/Upper/Lower"), lower);
  EXPECT_NEAR(lower->transform.localPosition().y, 1, 1e-6);
  // The test adds no clips itself: putting the model on the object is what supplies them.
  EXPECT_EQ(anim.GetClipCount(), 3);
  ASSERT_TRUE(anim.Play("bend"));
  // Two frames of 0.25 s reach the middle of a clip that takes 1 s to turn 90°.
  Frames(2, 0.25);
  // glTF's turn about z is the game's turn about -z (x mirrored): half-way is 45°.
  EXPECT_NEAR(glm::degrees(glm::angle(LowerTurn())), 45, 0.5);
  // The tip of the bone moves with it: world matrices come from the objects.
  std::vector<Mat4> world;
  ASSERT_TRUE(renderer->NodeWorldMatrices(world));
  // Matrices and node objects share one order, so the bone's position in nodeObjects is also its
  // index in the matrices.
  const size_t slot = static_cast<size_t>(std::find(renderer->nodeObjects().begin(), renderer->nodeObjects().end(), lower) -
                                          renderer->nodeObjects().begin());
  EXPECT_NEAR(glm::distance(Vec3(world[slot][3]), lower->transform.position()), 0, 1e-5);
  // A node object that goes is forgotten: no pointer to it is kept.
  world.clear();
  GameObject* body = renderer->FindBone("Body");
  world.clear();
  world.shrink_to_fit();
  // The local vector hides the fixture's world, hence the explicit this.
  this->world.Destroy(*body);
  Frames(1, 0.25);
  EXPECT_EQ(renderer->FindBone("Body"), nullptr);
  // A destroyed node must not make the rest unusable: matrices are still to be had for the model.
  ASSERT_TRUE(renderer->NodeWorldMatrices(world));
}

TEST_F(ModelOnObject, ACrossFadeBetweenModelClipsBlendsTheBones) {
  Put();
  // Holds the last pose once the clip's 1 s is over, so the fade below starts from a steady 90°
  // and the state does not end by itself.
  anim.GetState("bend")->wrapMode = WrapMode::ClampForever;
  anim.Play("bend");
  Frames(4, 0.25);  // fully bent: 90°
  EXPECT_NEAR(glm::degrees(glm::angle(LowerTurn())), 90, 0.5);
  // The stand clip has no curves left, so Lower can only fade towards its rest rotation; half of
  // 90° is the 45° expected after 0.5 s.
  ASSERT_TRUE(anim.CrossFade("stand", 1));
  Frames(2, 0.25);  // half-way through the fade: half bent, half straight
  EXPECT_NEAR(glm::degrees(glm::angle(LowerTurn())), 45, 1);
  EXPECT_TRUE(anim.IsPlaying("bend"));
  Frames(2, 0.25);
  EXPECT_NEAR(glm::degrees(glm::angle(LowerTurn())), 0, 0.5);
  // The whole second of the fade has passed, and the clip faded out must have stopped.
  EXPECT_FALSE(anim.IsPlaying("bend"));
}

TEST_F(ModelOnObject, AClipNamedInsideTheModelFileIsAClipAsset) {
  Write("models/named.glb", TwoBoneModel().Binary());
  // No object and no loaded model is needed first; the path alone leads to the file and the clip
  // in it.
  const AnimationClip lift = AnimationClip::Load(content, AssetRef{"models/named.glb#lift"});
  ASSERT_TRUE(lift);
  EXPECT_EQ(lift.name(), "lift");
  EXPECT_FALSE(AnimationClip::Load(content, AssetRef{"models/named.glb#crawl"}));
  const std::vector<std::string> clipErrors = TakeClipLoadErrors();
  ASSERT_EQ(clipErrors.size(), 1u);
  EXPECT_THAT(clipErrors[0], HasSubstr("models/named.glb"));
  EXPECT_THAT(clipErrors[0], HasSubstr("no clip \"crawl\""));
  // The error also lists the clips the file does have, so a misspelt name can be put right from
  // the message.
  EXPECT_THAT(clipErrors[0], HasSubstr("\"bend\", \"lift\", \"stand\""));
}

TEST_F(ModelOnObject, APoseTakenOverByAClipMovesOnWithoutAJump) {
  Put();
  anim.GetState("bend")->wrapMode = WrapMode::ClampForever;
  // Something else (a ragdoll's bodies) has thrown the bones about.
  const Quat thrown = glm::angleAxis(glm::radians(70.0f), glm::normalize(Vec3(1, 0.3f, 0)));
  lower->transform.SetLocalRotation(thrown);
  renderer->FindBone("Upper")->transform.SetLocalRotation(glm::angleAxis(glm::radians(-40.0f), Vec3(0, 0, 1)));
  // Keeps the bones' present rotations as a state of their own, giving the cross-fade something to
  // fade from. It must come after the bones are turned and before CrossFade.
  anim.CapturePose("ragdoll");
  ASSERT_TRUE(anim.CrossFade("bend", 0.5f));
  Quat previous = LowerTurn();
  // No frame has run yet, so starting the fade must not have moved the bone.
  EXPECT_LT(glm::degrees(glm::angle(glm::inverse(thrown) * previous)), 0.01) << "posed where the bodies left it";
  float largest = 0;
  // Forty frames are 0.67 s: thirty for the 0.5 s fade and ten of the clip alone.
  for (int frame = 0; frame < 40; ++frame) {
    Frames(1, 1.0 / 60);
    // The angle of the rotation that leads from the last frame's pose to this one.
    const float turned = glm::degrees(glm::angle(glm::inverse(previous) * LowerTurn()));
    largest = std::max(largest, turned);
    previous = LowerTurn();
  }
  // 70° away from the clip's path, over a 0.5 s fade at 60 frames a second: a few degrees a frame.
  EXPECT_LT(largest, 6.0f);
  EXPECT_FALSE(anim.IsPlaying("ragdoll"));
  // The clip turns 90° a second, so 0.67 s gives 60°.
  EXPECT_NEAR(glm::degrees(glm::angle(LowerTurn())), 60, 1) << "the clip's own pose at 0.67 s";
  EXPECT_NEAR(glm::degrees(glm::angle(renderer->FindBone("Upper")->transform.localRotation())), 0, 0.5)
      << "a bone the clip does not move goes back to its rest pose";
}

TEST_F(ModelOnObject, ACopyOfTheObjectTakesTheCopiedNodes) {
  Put();
  GameObject& copy = world.Instantiate(rig);
  auto* copied = copy.GetComponent<ModelRenderer>();
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(copied->FindBone("Lower"), nullptr);
  // Looked up under the copy, so a pointer still leading to the original's bone would fail here.
  EXPECT_EQ(copied->FindBone("Lower"), copy.FindChild("Root/Upper/Lower"));
  int lowers = 0;
  copy.ForEachInTree([&](GameObject& o) { lowers += o.name() == "Lower"; });
  EXPECT_EQ(lowers, 1) << "the copy's nodes are taken, not made twice";
}

// ---- the content check ------------------------------------------------------------------------

struct CheckedModels : ModelFolder {
  CheckedModels() {
    for (const char* sub : {"scenes", "templates", "clips"}) std::filesystem::create_directories(root.Path() / sub);
    Write("models/zombie.glb", TwoBoneModel().Binary());
  }
  // Puts both texts into the scene's JSON as they are: clips is a list of names already in quotes,
  // and an empty text gives an empty list. Doubled braces are literal ones to fmt. An empty result
  // means the check found no problem.
  std::string CheckScene(const std::string& model, const std::string& clips) {
    Write("scenes/Street.json", fmt::format(R"({{"objects": [{{"name": "Zombie", "components": [
        {{"type": "ModelRenderer", "model": "{}"}}, {{"type": "Animation", "clips": [{}]}}]}}]}})",
                                            model, clips));
    return CheckContent(content);
  }
};

TEST_F(CheckedModels, PassesAModelWhoseClipsTheSceneFinds) {
  // The clip's bone exists only once the model's object is created: the check knows the model's nodes.
  EXPECT_EQ(CheckScene("models/zombie.glb", R"("models/zombie.glb#bend", "models/zombie.glb#lift")"), "");
}

TEST_F(CheckedModels, NamesTheFileAndTheClipAModelLacks) {
  EXPECT_THAT(CheckScene("models/zombie.glb", R"("models/zombie.glb#bend", "models/zombie.glb#crawl")"),
              AllOf(HasSubstr("scenes/Street.json"), HasSubstr("models/zombie.glb"), HasSubstr("no clip \"crawl\"")));
}

TEST_F(CheckedModels, NamesAMissingOrMalformedModel) {
  EXPECT_THAT(CheckScene("models/nobody.glb", ""), AllOf(HasSubstr("scenes/Street.json"), HasSubstr("models/nobody.glb")));
  // The text begins with the four letters that open a binary glTF file, so a look at those alone
  // would accept it. The file was valid during the check above, so the next one has to notice the
  // new bytes.
  Write("models/zombie.glb", "glTF but not really");
  EXPECT_THAT(CheckScene("models/zombie.glb", ""), AllOf(HasSubstr("models/zombie.glb"), HasSubstr("not a readable glTF")));
}

}  // namespace
}  // namespace hw::test
