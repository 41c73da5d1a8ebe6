#pragma once
// A world with Bullet physics and helpers that build small scenes in code.
#include "engine/physics/BulletPhysics.h"
#include "platform/Physics.h"
#include "platform/World.h"

#include <string>
#include <vector>

namespace hw::test {

/// Records the trigger and collision calls its object gets, as "object:Call:other".
class ContactRecorder : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(Collider& other) override { Note("Enter", other); }
  void OnTriggerStay(Collider& other) override { Note("Stay", other); }
  void OnTriggerExit(Collider& other) override { Note("Exit", other); }
  void OnCollisionEnter(const Collision& c) override {
    last = c;
    Note("Collision", *c.collider);
  }
  Collision last;

 private:
  void Note(const char* what, const Collider& other) {
    if (log) log->push_back(gameObject().name() + ":" + what + ":" + other.gameObject().name());
  }
};

struct PhysicsFixture {
  World world{World::Services{}};
  BulletPhysics physics{world};
  static constexpr float kStep = 0.02f;

  PhysicsFixture() { world.time.fixedDeltaTime = kStep; }

  /// Runs frames of one physics step each.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kStep);
  }

  GameObject& Object(const std::string& name, Vec3 position, int layer = 0, GameObject* parent = nullptr) {
    GameObject& o = world.CreateObject(name, parent);
    o.transform.SetPosition(position);
    o.SetLayer(layer);
    return o;
  }
  BoxCollider& Box(const std::string& name, Vec3 position, Vec3 size, int layer = 0, bool trigger = false) {
    GameObject& o = Object(name, position, layer);
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    return box;
  }
  SphereCollider& Sphere(const std::string& name, Vec3 position, float radius, int layer = 0) {
    auto& sphere = Object(name, position, layer).AddComponent<SphereCollider>();
    sphere.radius = radius;
    return sphere;
  }
  /// A dynamic ball of mass 1 without gravity unless asked.
  Rigidbody& Ball(const std::string& name, Vec3 position, float radius = 0.5f, bool gravity = false, int layer = 0) {
    GameObject& o = Sphere(name, position, radius, layer).gameObject();
    auto& body = o.AddComponent<Rigidbody>();
    body.useGravity = gravity;
    return body;
  }
  /// A floor whose top is at y = 0.
  BoxCollider& Floor(int layer = 0) { return Box("floor", {0, -0.5f, 0}, {40, 1, 40}, layer); }
};

}  // namespace hw::test
