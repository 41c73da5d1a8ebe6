// The game's zombie templates with their skinned models: body-part colliders ride on the
// bones a clip moves, a limp ragdoll moves the bones the skin is drawn from, and getting
// up after a knock-down starts from the pose the body lies in.
#include "ZombieFixture.h"
#include "engine/content/ContentLibrary.h"
#include "platform/Model.h"
#include "support/ContentRoots.h"

#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

#include <map>

namespace hw::test {
namespace {

/// The small level of ZombieFixture.h with the templates of the game's content/.
struct ModelLevel {
  ZombieLevel level;
  ContentLibrary content{SourceContent()};

  ModelLevel() { level.scenes.root = SourceContent(); }
  ~ModelLevel() {
    level.world.LoadSceneNow("Level");
    content.ForgetTemplates();
  }

  GameObject& Zombie(const char* templateName = "Zombie1", Vec3 at = {0, 0, 10}) {
    GameObject& z = level.world.Instantiate(content.GetTemplate(templateName, level.world), at,
                                            EulerToQuat({0, 180, 0}));
    level.Seconds(0.1);
    return z;
  }
  static ModelRenderer& Model(GameObject& z) { return *z.GetComponent<ModelRenderer>(); }
  static GameObject& Bone(GameObject& z, const char* name) {
    GameObject* bone = Model(z).FindBone(name);
    EXPECT_NE(bone, nullptr) << name;
    return *bone;
  }
  /// Where the skin is drawn for the node of that name.
  static Vec3 SkinNode(GameObject& z, const char* name) {
    std::vector<Mat4> nodes;
    EXPECT_TRUE(Model(z).NodeWorldMatrices(nodes));
    const auto all = Model(z).nodeObjects();
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] && all[i]->name() == name) return Vec3(nodes[i][3]);
    }
    ADD_FAILURE() << "no node " << name;
    return Vec3(0);
  }
  /// Holds the zombie where it stands, its clips alone moving it.
  static void HoldStill(GameObject& z) {
    z.GetComponent<AI>()->StopAllSequences();
    z.GetComponent<AI>()->SetEnabled(false);
    z.GetComponent<NavMeshAgent>()->SetEnabled(false);
  }
};

TEST(ZombieModel, EveryTemplateDrawsItsModelWithTheBodyPartsOnItsBones) {
  ModelLevel l;
  for (const char* name : {"Zombie1", "Zombie2", "Zombie3", "Zombie4", "Zombie5"}) {
    GameObject& z = l.Zombie(name);
    ASSERT_NE(z.GetComponent<ModelRenderer>(), nullptr) << name;
    EXPECT_FALSE(ModelLevel::Model(z).model.empty()) << name;
    EXPECT_TRUE(z.GetComponentsInChildren<MeshRenderer>(true).size() <= 1) << name << ": only the blood is a mesh";
    const std::map<std::string, std::string> boneOf{
        {"Hips", "hips"}, {"Chest", "chest"}, {"Head", "head"}, {"ArmL", "upperarm_L"}, {"ArmR", "upperarm_R"},
        {"ForearmL", "lowerarm_L"}, {"ForearmR", "lowerarm_R"}, {"LegL", "upperleg_L"}, {"LegR", "upperleg_R"},
        {"ShinL", "lowerleg_L"}, {"ShinR", "lowerleg_R"}};
    for (const auto& [part, bone] : boneOf) {
      GameObject& b = ModelLevel::Bone(z, bone.c_str());
      GameObject* p = b.FindChild(part);
      ASSERT_NE(p, nullptr) << name << ": " << part << " below " << bone;
      EXPECT_NE(p->GetComponent<LocationDamage>(), nullptr) << name << " " << part;
      EXPECT_EQ(p->GetComponent<Collider>()->attachedRigidbody(), b.GetComponent<Rigidbody>()) << name << " " << part;
      EXPECT_EQ(p->GetComponent<LocationDamage>()->thisRigidBody, b.GetComponent<Rigidbody>()) << name << " " << part;
      EXPECT_EQ(p->layer(), 13) << name << " " << part;
    }
    for (const char* clip : {"idle", "walk", "run", "shoot", "gshot", "die", "standup", "crawling", "crawlingattack",
                             "crawlingdead"}) {
      const AnimationState* state = z.GetComponent<Animation>()->GetState(clip);
      ASSERT_NE(state, nullptr) << name << " " << clip;
      EXPECT_GT(state->length(), 0.3f) << name << " " << clip << " is the model's own";
    }
    EXPECT_EQ(z.GetComponent<CharacterDamage>()->bodies.size(), 11u) << name;
    l.level.world.Destroy(z);
  }
}

TEST(ZombieModel, AShotAtTheWalkingModelsHeadLandsOnTheHeadPart) {
  ModelLevel l;
  GameObject& z = l.Zombie();
  ModelLevel::HoldStill(z);
  GameObject& head = ModelLevel::Bone(z, "head");
  const Vec3 rest = head.transform.position();
  Animation& animation = *z.GetComponent<Animation>();
  animation.Play("walk");
  l.level.Seconds(0.45);
  const Vec3 walking = head.transform.position();
  ASSERT_GT(glm::length(walking - rest), 0.03f) << "the walk moves the head";
  EXPECT_LT(glm::length(ModelLevel::SkinNode(z, "head") - walking), 1e-4f) << "the skin is drawn at the bone";

  // A shot from the player's side aimed where the skin's head is now.
  const Vec3 aim = head.transform.position() + head.transform.rotation() * Vec3(0, 0.1f, 0);
  const Vec3 from = aim + Vec3(0, 0, -6);
  const auto hit = PhysicsOf(l.level.world).Raycast(from, aim - from, 10, LayerMask(1u << 13));
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider->gameObject().name(), "Head");
  EXPECT_EQ(hit->collider->gameObject().parent(), &head);

  // The part it found is the head: the player's hit there scales by the head's multiplier.
  CharacterDamage& damage = *z.GetComponent<CharacterDamage>();
  const float before = damage.hitPoints;
  hit->collider->gameObject().GetComponent<LocationDamage>()->ApplyDamage(10, Vec3(0, 0, 1), from, l.level.player,
                                                                           true, false);
  EXPECT_FLOAT_EQ(before - damage.hitPoints, 30);
}

TEST(ZombieModel, ALimpRagdollMovesTheBonesTheSkinIsDrawnFrom) {
  ModelLevel l;
  GameObject& z = l.Zombie();
  ModelLevel::HoldStill(z);
  GameObject& head = ModelLevel::Bone(z, "head");
  GameObject& hips = ModelLevel::Bone(z, "hips");
  const Vec3 start = z.transform.position();
  const float standingHead = head.transform.position().y;
  CharacterDamage& damage = *z.GetComponent<CharacterDamage>();
  damage.ApplyDamage(1000, Vec3(0, 0, 1), Vec3(0, 1.6f, 5), nullptr, false, false, head.GetComponent<Rigidbody>(), 2.75f);
  ASSERT_TRUE(damage.ragdollActive);
  l.level.Seconds(3);

  EXPECT_FALSE(head.GetComponent<Rigidbody>()->isKinematic);
  EXPECT_LT(head.transform.position().y, standingHead - 0.8f) << "the head fell with its body";
  EXPECT_LT(glm::length(ModelLevel::SkinNode(z, "head") - head.transform.position()), 1e-4f)
      << "the skin's head is where the limp body put the bone";
  EXPECT_LT(glm::length(ModelLevel::SkinNode(z, "hips") - hips.transform.position()), 1e-4f);
  // The body, not a clip, holds the bones now: a push moves them and they stay moved.
  GameObject& chest = ModelLevel::Bone(z, "chest");
  const Vec3 lying = chest.transform.position();
  chest.GetComponent<Rigidbody>()->AddForce(Vec3(80, 0, 0), ForceMode::Impulse);
  l.level.Seconds(1.5);
  EXPECT_GT(chest.transform.position().x - lying.x, 0.15f) << "the pushed chest slid along the floor";
  EXPECT_LT(glm::length(ModelLevel::SkinNode(z, "chest") - chest.transform.position()), 1e-4f);
  // Lying in one piece on the floor: nothing under it, nothing flung away.
  for (GameObject* bone : ModelLevel::Model(z).nodeObjects()) {
    if (!bone || !bone->GetComponent<Rigidbody>()) continue;
    const Vec3 at = bone->transform.position();
    EXPECT_GT(at.y, -0.05f) << bone->name();
    EXPECT_LT(at.y, 0.7f) << bone->name();
    EXPECT_LT(glm::length(Vec3(at.x - start.x, 0, at.z - start.z)), 3.5f) << bone->name();
  }
}

TEST(ZombieModel, AHeldRagdollFollowsTheClips) {
  ModelLevel l;
  GameObject& z = l.Zombie();
  ModelLevel::HoldStill(z);
  z.GetComponent<Animation>()->GetState("die")->wrapMode = WrapMode::ClampForever;
  z.GetComponent<Animation>()->Play("die");
  l.level.Seconds(1.8);
  GameObject& head = ModelLevel::Bone(z, "head");
  EXPECT_TRUE(head.GetComponent<Rigidbody>()->isKinematic);
  const Vec3 aim = head.transform.position() + head.transform.rotation() * Vec3(0, 0.1f, 0);
  const auto hit = PhysicsOf(l.level.world).Raycast(aim + Vec3(0, 3, 0), Vec3(0, -1, 0), 5, LayerMask(1u << 13));
  ASSERT_TRUE(hit.has_value()) << "the lying head is hit from above";
  EXPECT_EQ(hit->collider->gameObject().name(), "Head");
  EXPECT_LT(aim.y, 0.5f) << "the clip laid the head down";
}

TEST(ZombieModel, GettingUpAfterAKnockDownStartsFromThePoseTheBodyLiesIn) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    ModelLevel l;
    l.level.world.random.Seed(seed);
    GameObject& z = l.Zombie();
    CharacterDamage& damage = *z.GetComponent<CharacterDamage>();
    damage.ApplyDamage(60, Vec3(0), Vec3(0), nullptr, false, false, nullptr, 0);  // 150 -> 90: knocked down
    ASSERT_TRUE(damage.down);
    l.level.Seconds(5);
    // Something has shoved the body while it lay (a blast, another zombie walking over it).
    GameObject& hips = ModelLevel::Bone(z, "hips");
    hips.transform.SetLocalPosition(hips.transform.localPosition() + Vec3(0.3f, 0, 0));
    const Vec3 lying = hips.transform.position();
    l.level.Until([&] { return z.GetComponent<Animation>()->enabled(); }, 7);
    l.level.Seconds(ZombieLevel::kStep);
    const bool crawls = damage.crawling;
    // Two frames into a 0.4 s blend: a tenth of the way at most, where a clip played
    // from its own first key would have put the hips back by the whole shove.
    EXPECT_LT(glm::length(hips.transform.position() - lying), 0.12f)
        << "seed " << seed << (crawls ? " crawling" : " standing up") << ": the first frame is the lying pose";
    l.level.Seconds(1.5);
    EXPECT_GT(glm::length(hips.transform.position() - lying), 0.1f) << "seed " << seed << ": then the clip takes over";
  }
}

}  // namespace
}  // namespace hw::test
