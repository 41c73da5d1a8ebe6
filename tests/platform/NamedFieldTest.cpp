// Another component's field or operation by its registered name: what a missing, null,
// unregistered or differently typed field reads as, and that the lookup kept per type
// never answers for another type.
#include "engine/world/WorldFixture.h"
#include "platform/NamedField.h"

#include <gtest/gtest.h>

#include <string>

namespace hw::test {
namespace {

/// A float `speed` as its second field.
class NamedProbeFloat : public Component {
 public:
  std::string label = "float";
  float speed = 2.5f;
  Component* other = nullptr;
  // The look-up goes by the names given here. `speed` comes second in this table and first in
  // NamedProbeInt's, so a place remembered from one type would hit the wrong field in the other.
  static void Describe(ComponentType<NamedProbeFloat>& t) {
    t.Field("label", &NamedProbeFloat::label).Field("speed", &NamedProbeFloat::speed).Field("other", &NamedProbeFloat::other);
  }
};
HW_REGISTER_COMPONENT(NamedProbeFloat);

/// An int `speed` as its first field, and an operation.
class NamedProbeInt : public Component {
 public:
  int speed = 7;
  int calls = 0;
  void Poke() { ++calls; }
  void PokeBy(int n) { calls += n; }
  static void Describe(ComponentType<NamedProbeInt>& t) {
    t.Field("speed", &NamedProbeInt::speed).Op("Poke", &NamedProbeInt::Poke).Op("PokeBy", &NamedProbeInt::PokeBy);
  }
};
HW_REGISTER_COMPONENT(NamedProbeInt);

/// Never registered: it has no field table at all.
class NamedProbeUnregistered : public Component {
 public:
  // Same name and type as the field of NamedProbeFloat, so only the lack of a registration can
  // make it unreadable. Were it read all the same, the 9 would show.
  float speed = 9;
};

// One object carries all three probes. The members are initialised in the order written, so
// `object` has to stay above the components that are added to it.
struct Probes : WorldFixture {
  GameObject& object = world.CreateObject("Probe");
  NamedProbeFloat& floats = object.AddComponent<NamedProbeFloat>();
  NamedProbeInt& ints = object.AddComponent<NamedProbeInt>();
  NamedProbeUnregistered& unregistered = object.AddComponent<NamedProbeUnregistered>();
};

TEST(NamedField, AMissingNullUnregisteredOrOtherKindOfFieldReadsAsTheFallback) {
  Probes p;
  // Four rows below share this one handle, so what it keeps from its last look-up has to be
  // dropped or told apart as the component's type changes.
  const NamedField<float> speed{"speed"};
  const NamedField<float> label{"label"};
  const NamedField<float> missing{"spede"};
  struct Case {
    const char* what;
    const NamedField<float>& field;
    const Component* component;
    float expected;
  };
  const Case cases[] = {
      {"a float field", speed, &p.floats, 2.5f},
      {"an int field reads as a float", speed, &p.ints, 7},
      {"no component", speed, nullptr, -1},
      {"a type never registered", speed, &p.unregistered, -1},
      {"a misspelt name", missing, &p.floats, -1},
      {"a field of another kind", label, &p.floats, -1},
  };
  // Twice round, so every row is also read after a row of another type.
  for (int round = 0; round < 2; ++round) {
    // The fallback -1 is none of the probes' own values (2.5, 7 and 9), so a row expecting it
    // cannot pass by reading a field.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.field.Get(c.component, -1), c.expected) << c.what;
  }
  // Has follows the same rule as Get: the int field counts as present for a float handle because
  // it converts.
  EXPECT_TRUE(speed.Has(&p.ints));
  EXPECT_FALSE(missing.Has(&p.floats));
  EXPECT_FALSE(speed.Has(&p.unregistered));
}

TEST(NamedField, OneHandleReadsEachTypesOwnFieldWhateverItReadBefore) {
  Probes p;
  const NamedField<float> speed{"speed"};
  // New values are written each time round (1, 2, 3 against 10, 11, 12), so a handle that kept the
  // value instead of the field's place would fail.
  for (int i = 0; i < 3; ++i) {
    p.floats.speed = 1.0f + static_cast<float>(i);
    p.ints.speed = 10 + i;
    EXPECT_FLOAT_EQ(speed.Get(&p.floats), p.floats.speed);
    EXPECT_FLOAT_EQ(speed.Get(&p.ints), static_cast<float>(p.ints.speed));
  }
}

TEST(NamedField, WritesConvertToTheDeclaredTypeOrWriteNothing) {
  Probes p;
  EXPECT_TRUE(NamedField<int>("speed").Set(&p.floats, 4)) << "an int into a float field";
  EXPECT_FLOAT_EQ(p.floats.speed, 4);
  // Set refuses instead of cutting 1.5 down to 1, and the field keeps its 7. The same handle type
  // could still read this field, as reading an int as a float loses nothing here.
  EXPECT_FALSE(NamedField<float>("speed").Set(&p.ints, 1.5f)) << "a fraction does not go into an int";
  EXPECT_EQ(p.ints.speed, 7);
  EXPECT_FALSE(NamedField<float>("label").Set(&p.floats, 1)) << "a float into a text";
  EXPECT_EQ(p.floats.label, "float");
  EXPECT_FALSE(NamedField<float>("speed").Set(nullptr, 1));
  EXPECT_FALSE(NamedField<float>("speed").Set(&p.unregistered, 1));
  // The refused write must also leave the member itself alone, so it still holds its initial 9.
  EXPECT_FLOAT_EQ(p.unregistered.speed, 9);

  const NamedField<Component*> other{"other"};
  EXPECT_TRUE(other.Set(&p.floats, &p.ints));
  EXPECT_EQ(other.Get(&p.floats), &p.ints);
  // NamedProbeInt has no `other`, so the second argument comes back unchanged.
  EXPECT_EQ(other.Get(&p.ints, &p.floats), &p.floats) << "no such field: the fallback";
}

TEST(NamedOperation, RunsARegisteredOperationAndRefusesWhatIsNotThere) {
  Probes p;
  const NamedOperation poke{"Poke"};
  EXPECT_TRUE(poke.Call(&p.ints));
  EXPECT_TRUE(poke.Call(&p.ints));
  EXPECT_EQ(p.ints.calls, 2);
  EXPECT_FALSE(poke.Call(&p.floats)) << "a type without it";
  EXPECT_FALSE(poke.Call(nullptr));
  EXPECT_FALSE(poke.Call(&p.unregistered));
  EXPECT_TRUE(poke.Has(&p.ints));
  EXPECT_FALSE(poke.Has(&p.floats));

  const NamedOperation pokeBy{"PokeBy"};
  // A registered operation is still refused when the argument count does not match. The refusal
  // must leave `calls` at 2, or the sum of 5 below would not come out.
  EXPECT_FALSE(pokeBy.Call(&p.ints)) << "its argument is missing";
  const Value three(3);
  // The arguments go in as a pointer and a count. `three` is a named local so that it is still
  // alive while the call reads it.
  EXPECT_TRUE(pokeBy.Call(&p.ints, {&three, 1}));
  EXPECT_EQ(p.ints.calls, 5);
}

}  // namespace
}  // namespace hw::test
