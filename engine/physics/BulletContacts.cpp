// Trigger and collision calls after each step, in a fixed order.
#include "engine/physics/BulletWorld.h"

namespace hw {

using namespace bullet;

namespace {

using Impl = BulletPhysics::Impl;

// Gathers into the caller's list the colliders that touch one trigger during a ContactTest. A
// collider is appended once per accepted contact point, so the list may hold repeats and has no
// useful order; Triggers sorts it and drops the repeats.
struct TriggerCallback final : btCollisionWorld::ContactResultCallback {
  TriggerCallback(const Impl& impl, const ColliderEntry& trigger, std::vector<ColliderEntry*>& found)
      : found(found), impl_(impl), trigger_(trigger) {}
  // A trigger without a body reports bodies only: skip testing it against scenery
  // (a zone lying on the level's floor mesh would cost a mesh test every step).
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Owner* owner = OwnerOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!owner) return false;
    // A group is let through without looking for a body, because which of its colliders is touched
    // is known only once there is a contact; ContactAllowed then decides for that collider.
    return trigger_.body || owner->body || owner->group || (owner->collider && owner->collider->body);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int index0,
                           const btCollisionObjectWrapper* wrap1, int, int index1) override {
    // Bullet can also report points where the shapes are still apart. Only a distance of zero or
    // less is a touch or an overlap.
    if (cp.getDistance() > 0) return 0;
    // The trigger may arrive on either side of the pair, so it is found by comparing objects. The
    // index must come from the same side as the other object, or the wrong collider would be
    // looked up.
    const bool firstIsTrigger = wrap0->getCollisionObject() == trigger_.object.get();
    ColliderEntry* other = firstIsTrigger ? ColliderAt(wrap1->getCollisionObject(), index1)
                                          : ColliderAt(wrap0->getCollisionObject(), index0);
    if (other && impl_.ContactAllowed(trigger_, *other)) found.push_back(other);
    return 0;
  }
  std::vector<ColliderEntry*>& found;

 private:
  const Impl& impl_;
  const ColliderEntry& trigger_;
};

}  // namespace

bool BulletPhysics::Impl::ContactAllowed(const ColliderEntry& trigger, const ColliderEntry& other) const {
  // Two triggers never report each other. The role is tested on the other side only, since the
  // callers pass the trigger first.
  if (!Live(other) || other.role == Role::Trigger) return false;
  if (!trigger.body && !other.body) return false;
  // Colliders of one body move together, so a trigger does not report the other parts of its own
  // body.
  if (trigger.body && trigger.body == other.body) return false;
  if (!matrix.Collides(trigger.layer, other.layer)) return false;
  return ignored.count(IgnoreKey(*trigger.collider, *other.collider)) == 0;
}

// Works in three passes: choose the triggers, compare what each one overlaps now with what it held
// after the last step, then make the calls. No component code runs until each trigger's list is up
// to date.
void BulletPhysics::Impl::Triggers() {
  std::vector<ColliderEntry*>& triggers = scratch.triggers;
  triggers.clear();
  for (ColliderEntry* entry : colliderList) {
    // A collider that is no longer a trigger but still holds others is taken too. It gets no
    // contact test below, so its current list stays empty and everything it held gets an Exit.
    if (entry->role == Role::Trigger || !entry->inside.empty()) triggers.push_back(entry);
  }
  std::vector<TriggerEvent>& events = scratch.events;
  events.clear();
  std::vector<ColliderEntry*>& now = scratch.overlapping;
  for (ColliderEntry* trigger : triggers) {
    // A trigger that is gone sends no Exit for what it held; its list is just emptied.
    if (Gone(*trigger)) {
      trigger->inside.clear();
      continue;
    }
    now.clear();
    if (trigger->role == Role::Trigger && trigger->object) {
      TriggerCallback callback(*this, *trigger, now);
      ContactTest(*trigger->object, callback);
    }
    // Sorting by order instead of by address keeps the calls in the same sequence from run to run.
    // It also brings repeats together for unique and gives the binary search below the ordering it
    // needs.
    std::sort(now.begin(), now.end(), [](auto* a, auto* b) { return a->order < b->order; });
    now.erase(std::unique(now.begin(), now.end()), now.end());
    for (ColliderEntry* before : trigger->inside) {
      // With A and B inside before and B and C found now, A gets Exit here, and the next loop
      // gives B Stay and C Enter. A collider that is gone gets no Exit.
      if (!std::binary_search(now.begin(), now.end(), before, [](auto* a, auto* b) { return a->order < b->order; }) &&
          !Gone(*before))
        events.push_back({TriggerEvent::Exit, trigger, before, events.size()});
    }
    for (ColliderEntry* other : now) {
      const bool was = std::count(trigger->inside.begin(), trigger->inside.end(), other) != 0;
      events.push_back({was ? TriggerEvent::Stay : TriggerEvent::Enter, trigger, other, events.size()});
    }
    // Stored before any call is made, so the next step compares with this step's overlaps whatever
    // the calls do.
    trigger->inside.assign(now.begin(), now.end());
  }
  // Events go out by kind across all triggers, in the order of the enumerators. std::sort is not
  // stable, so seq keeps events of one kind in the order they were found.
  std::sort(events.begin(), events.end(),
            [](const auto& a, const auto& b) { return a.kind != b.kind ? a.kind < b.kind : a.seq < b.seq; });
  // Calls below may start a query, which reuses nothing of this list.
  for (size_t i = 0; i < events.size(); ++i) {
    const TriggerEvent e = events[i];
    // An earlier call may have destroyed either side: then the rest of its calls go.
    if (Gone(*e.trigger) || Gone(*e.other)) continue;
    Collider& trigger = *e.trigger->collider;
    Collider& other = *e.other->collider;
    switch (e.kind) {
      case TriggerEvent::Exit:
        CallSide(trigger, "OnTriggerExit", [&](Component& c) { c.OnTriggerExit(other); });
        // The first side's call may have destroyed either collider, in which case the second side
        // is not called.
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
  // Every touching contact point of the step, then grouped by collider pair (in the
  // colliders' order, as the calls go), each pair's points in the order Bullet gave them.
  std::vector<ContactRecord>& records = scratch.records;
  records.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& cp = manifold->getContactPoint(p);
      // A manifold can keep points whose shapes have moved slightly apart; those beyond the
      // tolerance are not contacts.
      if (cp.getDistance() > kTouchDistance) continue;
      ColliderEntry* a = ColliderAt(manifold->getBody0(), cp.m_index0);
      ColliderEntry* b = ColliderAt(manifold->getBody1(), cp.m_index1);
      if (!a || !b || a == b || !Live(*a) || !Live(*b)) continue;
      ContactRecord r{a,
                      b,
                      FromBt(cp.getPositionWorldOnA()),
                      FromBt(cp.getPositionWorldOnB()),
                      FromBt(cp.m_normalWorldOnB),
                      cp.getDistance(),
                      cp.getAppliedImpulse(),
                      records.size()};
      // The collider with the lower order becomes a, so a pair has one form whichever way Bullet
      // held it. Points swap sides and the normal is negated, so it still points from b towards a.
      if (a->order > b->order) {
        std::swap(r.a, r.b);
        std::swap(r.pointA, r.pointB);
        r.normalOnA = -r.normalOnA;
      }
      records.push_back(r);
    }
  }
  // Sorts the records and also searches touching, which was built in this order on the step
  // before. Both uses must keep the same ordering.
  auto pairLess = [](const std::pair<ColliderEntry*, ColliderEntry*>& x,
                     const std::pair<ColliderEntry*, ColliderEntry*>& y) {
    return x.first->order != y.first->order ? x.first->order < y.first->order : x.second->order < y.second->order;
  };
  std::sort(records.begin(), records.end(), [&](const ContactRecord& x, const ContactRecord& y) {
    if (x.a != y.a || x.b != y.b) return pairLess({x.a, x.b}, {y.a, y.b});
    return x.seq < y.seq;
  });

  std::vector<Touch>& touches = scratch.touches;
  std::vector<std::pair<ColliderEntry*, ColliderEntry*>>& pairs = scratch.pairs;
  std::vector<size_t>& entered = scratch.entered;
  pairs.clear();
  entered.clear();
  size_t count = 0;
  // The inner loop moves i forward by a whole pair. It takes at least one record, since the first
  // always matches its own pair.
  for (size_t i = 0; i < records.size();) {
    ColliderEntry* a = records[i].a;
    ColliderEntry* b = records[i].b;
    // A touch keeps its contact lists' room for the next step.
    if (count == touches.size()) touches.emplace_back();
    Touch& touch = touches[count];
    touch.a = a;
    touch.b = b;
    FillSide(touch.forA, *b);
    FillSide(touch.forB, *a);
    // Velocity of b as seen from a: if a moves at 3 along x and b rests, side A gets -3 and side B
    // gets 3.
    const Vec3 relative = VelocityBefore(*b) - VelocityBefore(*a);
    touch.forA.relativeVelocity = relative;
    touch.forB.relativeVelocity = -relative;
    touch.forA.impulse = touch.forB.impulse = Vec3(0);
    touch.forA.contacts.clear();
    touch.forB.contacts.clear();
    for (; i < records.size() && records[i].a == a && records[i].b == b; ++i) {
      const ContactRecord& r = records[i];
      // Two points with an upward normal and impulses 2 and 3 add up to 5 upwards for a and 5
      // downwards for b.
      const Vec3 impulse = r.normalOnA * r.impulse;
      touch.forA.impulse += impulse;
      touch.forB.impulse -= impulse;
      touch.forA.contacts.push_back({r.pointA, r.normalOnA, r.distance, a->collider, b->collider});
      touch.forB.contacts.push_back({r.pointB, -r.normalOnA, r.distance, b->collider, a->collider});
    }
    pairs.emplace_back(a, b);
    // A pair missing from the last step's list has just begun to touch. Its index is kept instead
    // of a pointer, because touches may still grow and move its elements.
    if (!std::binary_search(touching.begin(), touching.end(), pairs.back(), pairLess)) entered.push_back(count);
    ++count;
  }
  // The new pairs replace the old before any call, and the old list's storage is reused next step.
  // A pair that has parted simply drops out, without a call.
  touching.swap(pairs);
  for (size_t i : entered) {
    Touch& touch = touches[i];
    if (Gone(*touch.a) || Gone(*touch.b)) continue;
    CallSide(*touch.a->collider, "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(touch.forA); });
    if (Gone(*touch.a) || Gone(*touch.b)) continue;
    CallSide(*touch.b->collider, "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(touch.forB); });
  }
}

}  // namespace hw
