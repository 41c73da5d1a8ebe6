// Trigger and collision calls after each step, in a fixed order.
#include "engine/physics/BulletWorld.h"

namespace hw {

using namespace bullet;

namespace {

using Impl = BulletPhysics::Impl;

struct TriggerCallback final : btCollisionWorld::ContactResultCallback {
  TriggerCallback(const Impl& impl, const ColliderEntry& trigger) : impl_(impl), trigger_(trigger) {}
  // A trigger without a body reports bodies only: skip testing it against scenery
  // (a zone lying on the level's floor mesh would cost a mesh test every step).
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Owner* owner = OwnerOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!owner) return false;
    return trigger_.body || owner->body || (owner->collider && owner->collider->body);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int index0,
                           const btCollisionObjectWrapper* wrap1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    const bool firstIsTrigger = wrap0->getCollisionObject() == trigger_.object.get();
    ColliderEntry* other = firstIsTrigger ? ColliderAt(wrap1->getCollisionObject(), index1)
                                          : ColliderAt(wrap0->getCollisionObject(), index0);
    if (other && impl_.ContactAllowed(trigger_, *other)) found.insert(other);
    return 0;
  }
  std::set<ColliderEntry*> found;

 private:
  const Impl& impl_;
  const ColliderEntry& trigger_;
};

}  // namespace

bool BulletPhysics::Impl::ContactAllowed(const ColliderEntry& trigger, const ColliderEntry& other) const {
  if (!Live(other) || other.role == Role::Trigger) return false;
  if (!trigger.body && !other.body) return false;
  if (trigger.body && trigger.body == other.body) return false;
  if (!matrix.Collides(trigger.layer, other.layer)) return false;
  return ignored.count(IgnoreKey(*trigger.collider, *other.collider)) == 0;
}

void BulletPhysics::Impl::Triggers() {
  std::vector<ColliderEntry*> triggers;
  for (auto& [collider, entry] : colliders) {
    if (entry->role == Role::Trigger || !entry->inside.empty()) triggers.push_back(entry.get());
  }
  std::sort(triggers.begin(), triggers.end(), [](auto* a, auto* b) { return a->order < b->order; });
  std::vector<TriggerEvent> events;
  for (ColliderEntry* trigger : triggers) {
    if (Gone(*trigger)) {
      trigger->inside.clear();
      continue;
    }
    std::vector<ColliderEntry*> now;
    if (trigger->role == Role::Trigger && trigger->object) {
      TriggerCallback callback(*this, *trigger);
      dynamics.contactTest(trigger->object.get(), callback);
      now.assign(callback.found.begin(), callback.found.end());
    }
    std::sort(now.begin(), now.end(), [](auto* a, auto* b) { return a->order < b->order; });
    for (ColliderEntry* before : trigger->inside) {
      if (!std::count(now.begin(), now.end(), before) && !Gone(*before))
        events.push_back({TriggerEvent::Exit, trigger, before});
    }
    for (ColliderEntry* other : now) {
      const bool was = std::count(trigger->inside.begin(), trigger->inside.end(), other) != 0;
      events.push_back({was ? TriggerEvent::Stay : TriggerEvent::Enter, trigger, other});
    }
    trigger->inside = std::move(now);
  }
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.kind < b.kind; });
  for (const TriggerEvent& e : events) {
    // An earlier call may have destroyed either side: then the rest of its calls go.
    if (Gone(*e.trigger) || Gone(*e.other)) continue;
    Collider& trigger = *e.trigger->collider;
    Collider& other = *e.other->collider;
    switch (e.kind) {
      case TriggerEvent::Exit:
        CallSide(trigger, "OnTriggerExit", [&](Component& c) { c.OnTriggerExit(other); });
        if (!Gone(*e.trigger) && !Gone(*e.other))
          CallSide(other, "OnTriggerExit", [&](Component& c) { c.OnTriggerExit(trigger); });
        break;
      case TriggerEvent::Enter:
        CallSide(trigger, "OnTriggerEnter", [&](Component& c) { c.OnTriggerEnter(other); });
        if (!Gone(*e.trigger) && !Gone(*e.other))
          CallSide(other, "OnTriggerEnter", [&](Component& c) { c.OnTriggerEnter(trigger); });
        break;
      case TriggerEvent::Stay:
        CallSide(trigger, "OnTriggerStay", [&](Component& c) { c.OnTriggerStay(other); });
        if (!Gone(*e.trigger) && !Gone(*e.other))
          CallSide(other, "OnTriggerStay", [&](Component& c) { c.OnTriggerStay(trigger); });
        break;
    }
  }
}

void BulletPhysics::Impl::Collisions() {
  std::map<std::pair<ColliderEntry*, ColliderEntry*>, Touch> now;
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& cp = manifold->getContactPoint(p);
      if (cp.getDistance() > kTouchDistance) continue;
      ColliderEntry* a = ColliderAt(manifold->getBody0(), cp.m_index0);
      ColliderEntry* b = ColliderAt(manifold->getBody1(), cp.m_index1);
      if (!a || !b || a == b || !Live(*a) || !Live(*b)) continue;
      Vec3 normalOnA = FromBt(cp.m_normalWorldOnB);  // from b toward a
      btVector3 pointA = cp.getPositionWorldOnA(), pointB = cp.getPositionWorldOnB();
      if (a->order > b->order) {
        std::swap(a, b);
        std::swap(pointA, pointB);
        normalOnA = -normalOnA;
      }
      auto [it, added] = now.try_emplace({a, b});
      Touch& touch = it->second;
      if (added) {
        touch.a = a;
        touch.b = b;
        FillSide(touch.forA, *b);
        FillSide(touch.forB, *a);
        const Vec3 relative = VelocityBefore(*b) - VelocityBefore(*a);
        touch.forA.relativeVelocity = relative;
        touch.forB.relativeVelocity = -relative;
      }
      const Vec3 impulse = normalOnA * cp.getAppliedImpulse();
      touch.forA.impulse += impulse;
      touch.forB.impulse -= impulse;
      touch.forA.contacts.push_back({FromBt(pointA), normalOnA, cp.getDistance(), a->collider, b->collider});
      touch.forB.contacts.push_back({FromBt(pointB), -normalOnA, cp.getDistance(), b->collider, a->collider});
    }
  }
  std::set<std::pair<ColliderEntry*, ColliderEntry*>> pairs;
  std::vector<Touch*> entered;
  for (auto& [key, touch] : now) {
    pairs.insert(key);
    if (!touching.count(key)) entered.push_back(&touch);
  }
  touching = std::move(pairs);
  for (Touch* touch : entered) {
    if (Gone(*touch->a) || Gone(*touch->b)) continue;
    CallSide(*touch->a->collider, "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(touch->forA); });
    if (Gone(*touch->a) || Gone(*touch->b)) continue;
    CallSide(*touch->b->collider, "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(touch->forB); });
  }
}

}  // namespace hw
