// Registered reference fields never outlive what they point at: when an object or a
// component is freed (at the end of the frame it was destroyed in, or at a scene change)
// every field, list entry and handler target pointing at it or at one of its components
// reads null; fields pointing at anything else keep their value.
#include "WorldFixture.h"
#include "support/ErrorLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace hw::test {
namespace {

using ::testing::ElementsAre;

class TestRefs : public Component {
 public:
  GameObject* object = nullptr;
  TestRefs* refs = nullptr;
  TestRecorder* recorder = nullptr;
  std::vector<GameObject*> objects;
  std::vector<TestRefs*> refsList;
  Handler onUse;
  /// Where its removal call writes the name of `object` (read then, while whatever was
  /// removed before it in the same frame must still be there to read).
  std::string* report = nullptr;
  void OnDestroy() override {
    if (report && object) *report = object->name();
  }
  static void Describe(ComponentType<TestRefs>& t) {
    t.Field("object", &TestRefs::object)
        .Field("refs", &TestRefs::refs)
        .Field("recorder", &TestRefs::recorder)
        .Field("objects", &TestRefs::objects)
        .Field("refsList", &TestRefs::refsList)
        .Field("onUse", &TestRefs::onUse);
  }
};
HW_REGISTER_COMPONENT(TestRefs);

/// Freed, it must clear fields that name its base type.
class TestLoudRecorder : public TestRecorder {};
HW_REGISTER_COMPONENT(TestLoudRecorder);

struct RefsScene : WorldFixture {
  TestRefs* holder = nullptr;
  TestRefs* unrelated = nullptr;
  GameObject* victim = nullptr;
  GameObject* victimChild = nullptr;
  GameObject* bystander = nullptr;

  RefsScene() {
    scenes.scenes["S"] = [this](World& w) {
      victim = &w.CreateObject("victim");
      victim->AddComponent<TestRecorder>();
      victimChild = &w.CreateObject("victim child", victim);
      victimChild->AddComponent<TestRefs>();
      bystander = &w.CreateObject("bystander");
      bystander->AddComponent<TestRefs>();
      holder = &w.CreateObject("holder").AddComponent<TestRefs>();
      unrelated = &w.CreateObject("unrelated").AddComponent<TestRefs>();
    };
    world.LoadSceneNow("S");
    Frames(1);
    holder->object = victim;
    holder->refs = victimChild->GetComponent<TestRefs>();
    holder->recorder = victim->GetComponent<TestRecorder>();
    holder->objects = {bystander, victimChild, victim};
    holder->refsList = {bystander->GetComponent<TestRefs>(), victimChild->GetComponent<TestRefs>()};
    holder->onUse = Handler{victim, "TestRecorder", "Note", {Value(victimChild), Value(bystander)}};
    unrelated->object = bystander;
    unrelated->refs = bystander->GetComponent<TestRefs>();
    unrelated->objects = {bystander};
  }
};

TEST(FreedReferences, FieldsPointingAtADestroyedTreeOrItsComponentsReadNullAfterTheFrame) {
  RefsScene s;
  TestRefs* bystanderRefs = s.bystander->GetComponent<TestRefs>();
  s.world.Destroy(*s.victim);
  EXPECT_EQ(s.holder->object, s.victim) << "until the frame ends the destroyed object is still there";
  s.Frames(1);

  EXPECT_EQ(s.holder->object, nullptr);
  EXPECT_EQ(s.holder->refs, nullptr) << "a component of the destroyed object's child";
  EXPECT_EQ(s.holder->recorder, nullptr) << "a component of the destroyed object";
  EXPECT_THAT(s.holder->objects, ElementsAre(s.bystander, nullptr, nullptr)) << "lists keep their places";
  EXPECT_THAT(s.holder->refsList, ElementsAre(bystanderRefs, nullptr));
  EXPECT_EQ(s.holder->onUse.target, nullptr);
  ASSERT_EQ(s.holder->onUse.args.size(), 2u);
  EXPECT_EQ(*s.holder->onUse.args[0].get<GameObject*>(), nullptr);
  EXPECT_EQ(*s.holder->onUse.args[1].get<GameObject*>(), s.bystander);
  {
    ErrorLines errors;
    EXPECT_FALSE(InvokeHandler(s.holder->onUse)) << "a handler whose target went is refused, not run on freed memory";
    EXPECT_EQ(errors.lines.size(), 1u);
  }

  EXPECT_EQ(s.unrelated->object, s.bystander);
  EXPECT_EQ(s.unrelated->refs, bystanderRefs);
  EXPECT_THAT(s.unrelated->objects, ElementsAre(s.bystander));
}

TEST(FreedReferences, ADestroyedComponentIsClearedWhileItsObjectStays) {
  RefsScene s;
  s.world.Destroy(*s.victim->GetComponent<TestRecorder>());
  s.Frames(1);
  EXPECT_EQ(s.holder->recorder, nullptr);
  EXPECT_EQ(s.holder->object, s.victim);
  EXPECT_NE(s.holder->refs, nullptr);
  EXPECT_EQ(s.holder->onUse.target, s.victim);
}

TEST(FreedReferences, AFieldOfABaseTypeIsClearedWhenAComponentOfADerivedTypeGoes) {
  RefsScene s;
  GameObject& loud = s.world.CreateObject("loud");
  s.holder->recorder = &loud.AddComponent<TestLoudRecorder>();
  s.Frames(1);
  s.world.Destroy(loud);
  s.Frames(1);
  EXPECT_EQ(s.holder->recorder, nullptr);
  EXPECT_EQ(s.holder->object, s.victim);
}

TEST(FreedReferences, ASceneChangeClearsWhatSurvivesItAndTheTemplatesOfTheOldScene) {
  RefsScene s;
  s.scenes.scenes["Next"] = [](World& w) { w.CreateObject("next"); };
  GameObject& keeper = s.world.CreateObject("keeper");
  TestRefs& kept = keeper.AddComponent<TestRefs>();
  s.world.DontDestroyOnLoad(keeper);
  kept.object = s.victim;
  kept.refs = s.bystander->GetComponent<TestRefs>();
  s.scenes.templates["T"] = [](World& w) { w.CreateObject("template").AddComponent<TestRefs>(); };
  TestRefs& inTemplate = *s.scenes.GetTemplate("T", s.world).GetComponent<TestRefs>();
  inTemplate.object = s.bystander;

  s.world.LoadSceneNow("Next");
  EXPECT_EQ(kept.object, nullptr);
  EXPECT_EQ(kept.refs, nullptr);
  EXPECT_EQ(inTemplate.object, nullptr) << "templates are looked at too";
}

TEST(FreedReferences, ARemovalCallStillReadsWhatWasRemovedBeforeItInTheSameFrame) {
  RefsScene s;
  std::string seen;
  TestRefs& watcher = *s.bystander->GetComponent<TestRefs>();
  watcher.object = s.victim;
  watcher.report = &seen;
  s.world.Destroy(*s.victim);
  s.world.Destroy(*s.bystander);
  s.Frames(1);
  // The watcher's OnDestroy ran after the victim's tree was taken out of the world, and
  // read it from memory not yet freed (the address sanitizer catches a read of freed memory).
  EXPECT_EQ(seen, "victim");
}

}  // namespace
}  // namespace hw::test
