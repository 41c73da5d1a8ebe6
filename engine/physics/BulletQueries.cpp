// Casts and overlap tests against the Bullet world.
#include "engine/physics/BulletWorld.h"

namespace hw {

using namespace bullet;

namespace {

using Impl = BulletPhysics::Impl;
using Hit = Impl::Hit;

// Keeps the accepted colliders in a set because a contact test calls back once per contact point,
// so a collider touched at four points still counts once.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
  OverlapCallback(const Impl& impl, const btCollisionObject& probe, const QueryFilter& filter)
      : impl_(impl), probe_(probe), filter_(filter) {}
  // Every object is a candidate; each collider is judged in addSingleResult.
  bool needsCollision(btBroadphaseProxy*) const override { return true; }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int index0,
                           const btCollisionObjectWrapper* wrap1, int, int index1) override {
    // Bullet also reports near misses with a positive gap; a distance of exactly 0 counts as
    // overlap.
    if (cp.getDistance() > 0) return 0;
    // Bullet may put the probe on either side of the pair, so it is told apart by address.
    const bool firstIsProbe = wrap0->getCollisionObject() == &probe_;
    const ColliderEntry* hit = firstIsProbe ? ColliderAt(wrap1->getCollisionObject(), index1)
                                            : ColliderAt(wrap0->getCollisionObject(), index0);
    if (impl_.Accept(hit, filter_)) found.insert(const_cast<ColliderEntry*>(hit));
    return 0;
  }
  std::set<ColliderEntry*> found;

 private:
  const Impl& impl_;
  const btCollisionObject& probe_;
  const QueryFilter& filter_;
};

// The collider a ray or sweep result names (a mesh collider's triangle included), when
// the query's filter takes it; null otherwise.
ColliderEntry* AcceptedCollider(const Impl& impl, const QueryFilter& filter, const btCollisionObject* object,
                                const btCollisionWorld::LocalShapeInfo* shape) {
  // Bullet puts the child number of a compound in m_triangleIndex and gives no shape info for a
  // plain convex object, hence -1.
  ColliderEntry* entry = ColliderAt(object, shape ? shape->m_triangleIndex : -1);
  return impl.Accept(entry, filter) ? entry : nullptr;
}

// A direction only needs the object's rotation, so the origin of its transform is left out.
Vec3 WorldNormal(const btCollisionObject& object, const btVector3& normal, bool inWorldSpace) {
  return FromBt(inWorldSpace ? normal : object.getWorldTransform().getBasis() * normal);
}

struct RayCallback final : btCollisionWorld::RayResultCallback {
  // `nearest`: prune to the nearest hit beyond `skipFraction` (hits before it are the
  // ray's own start).
  RayCallback(const Impl& impl, const QueryFilter& filter, bool nearest, float skipFraction)
      : impl_(impl), filter_(filter), nearest_(nearest), skipFraction_(skipFraction) {}
  // Bullet's own group and mask test would refuse triggers, which are added with mask 0.
  bool needsCollision(btBroadphaseProxy*) const override { return true; }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderEntry* entry = AcceptedCollider(impl_, filter_, r.m_collisionObject, r.m_localShapeInfo);
    // Handing back the unchanged fraction lets the ray pass through a refused collider as if it
    // were not there.
    if (!entry) return m_closestHitFraction;
    const Vec3 normal = WorldNormal(*r.m_collisionObject, r.m_hitNormalLocal, normalInWorldSpace);
    hits.push_back({entry, static_cast<float>(r.m_hitFraction), Vec3(0), normal});
    // With a skip fraction of 0.001, a hit at 0 is recorded but does not shorten the ray, while
    // one at 0.4 does, so Bullet can drop another at 0.7. Shortening at 0 would hide the real hit.
    if (nearest_ && r.m_hitFraction > skipFraction_) m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;
  }
  std::vector<Hit> hits;

 private:
  const Impl& impl_;
  const QueryFilter& filter_;
  bool nearest_;
  float skipFraction_;
};

// Has no skip fraction as RayCallback does: Cast turns `nearest` on only when nothing overlaps the
// shape at its start.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  SweepCallback(const Impl& impl, const QueryFilter& filter, bool nearest)
      : impl_(impl), filter_(filter), nearest_(nearest) {}
  bool needsCollision(btBroadphaseProxy*) const override { return true; }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    ColliderEntry* entry = AcceptedCollider(impl_, filter_, r.m_hitCollisionObject, r.m_localShapeInfo);
    if (!entry) return m_closestHitFraction;
    const Vec3 normal = WorldNormal(*r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace);
    hits.push_back({entry, static_cast<float>(r.m_hitFraction), FromBt(r.m_hitPointLocal), normal});
    if (nearest_) m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }
  std::vector<Hit> hits;

 private:
  const Impl& impl_;
  const QueryFilter& filter_;
  bool nearest_;
};

}  // namespace

// The one filter shared by rays, sweeps and overlap tests. A null entry is allowed and refused.
bool BulletPhysics::Impl::Accept(const ColliderEntry* entry, const QueryFilter& filter) const {
  // Enabled state is read now, so switching a collider off hides it from the next query.
  if (!entry || entry->role == Role::None || !entry->collider->isActiveAndEnabled()) return false;
  // Any setting except Collide drops triggers here, so a global default must be resolved before
  // the filter arrives.
  if (entry->role == Role::Trigger && filter.triggers != QueryTriggerInteraction::Collide) return false;
  return filter.layers.Contains(entry->collider->gameObject().layer());
}

// Bullet's capsule height is the distance between the cap centres. Points (0,0,0) and (0,2,0) with
// radius 0.5 give height 2 centred at (0,1,0), 3 tall in all.
auto BulletPhysics::Impl::MakeProbe(const QueryShape& shape, float minimumRadius) -> Probe {
  Probe probe;
  const float radius = std::max(shape.radius, minimumRadius);
  const Vec3 segment = shape.point2 - shape.point1;
  const float length = shape.kind == QueryShape::Kind::Capsule ? glm::length(segment) : 0;
  // A capsule with hardly any segment has no direction to divide out, so it becomes a sphere at
  // point1.
  if (length > 1e-6f) {
    probe.shape = std::make_unique<btCapsuleShape>(radius, length);
    probe.pose = MakeTransform((shape.point1 + shape.point2) * 0.5f, TurnUpTo(segment / length));
  } else {
    probe.shape = std::make_unique<btSphereShape>(radius);
    probe.pose = MakeTransform(shape.point1, Quat(1, 0, 0, 0));
  }
  return probe;
}

// The probe object is never added to the world; it borrows the probe's shape, so `probe` must
// outlive it. The set is ordered by address, so callers wanting a repeatable order sort by
// `order`.
std::set<ColliderEntry*> BulletPhysics::Impl::Overlapping(const QueryShape& shape, const QueryFilter& filter,
                                                          float minimumRadius) {
  Probe probe = MakeProbe(shape, minimumRadius);
  btCollisionObject object;
  object.setCollisionShape(probe.shape.get());
  object.setWorldTransform(probe.pose);
  OverlapCallback callback(*this, object, filter);
  dynamics.contactTest(&object, callback);
  return std::move(callback.found);
}

void BulletPhysics::Impl::SyncForQuery() {
  // Step stores the same pair when it ends, so the first query after it in that frame skips the
  // full sync. Within one moment only the colliders in `pending` are looked at again.
  const std::pair<long, uint64_t> moment{world.time.frameCount, stepsTaken};
  if (moment != syncedMoment) {
    Sync(false, 0);
    syncedMoment = moment;
    pending.clear();
    return;
  }
  if (pending.empty()) return;
  std::vector<ColliderEntry*> changed(pending.begin(), pending.end());
  pending.clear();
  std::sort(changed.begin(), changed.end(), [](auto* a, auto* b) { return a->order < b->order; });
  for (ColliderEntry* entry : changed) SyncCollider(*entry);
  for (auto& [rb, entry] : bodies) {
    if (entry->dirty && BodyObject(*entry).activeInHierarchy()) {
      // RebuildCompound takes the rigid body out of the world and SyncBodySettings puts it back,
      // so this order matters.
      RebuildCompound(*entry);
      SyncBodySettings(*entry);
    }
  }
  retiredShapes.clear();
  retiredTriangles.clear();
  if (filtersChanged) ResetPairs();
}

// Hits are gathered, reduced to one per collider, sorted and appended to `out`. `direction` must
// have unit length, as distances are worked out as fraction times length.
void BulletPhysics::Impl::Cast(const QueryShape& shape, Vec3 direction, float maxDistance, const QueryFilter& filter,
                               bool nearestOnly, std::vector<RaycastHit>& out) {
  SyncForQuery();
  const float length = std::min(maxDistance, kQueryReach);
  std::set<ColliderEntry*> startInside;
  std::vector<Hit> hits;
  if (shape.kind == QueryShape::Kind::Ray) {
    // Bullet reports a ray that starts inside a convex shape at fraction 0 (or not at
    // all), and triangle meshes have no inside: dropping hits at the start suffices.
    const btVector3 from = ToBt(shape.point1), to = ToBt(shape.point1 + direction * length);
    // A zero-length ray gets skip fraction 1, which avoids the division.
    RayCallback callback(*this, filter, nearestOnly, length > 0 ? kPointProbe / length : 1);
    dynamics.rayTest(from, to, callback);
    for (Hit& h : callback.hits) {
      if (h.fraction * length <= kPointProbe) {
        // Remembering the collider also drops its farther hits in the loop below.
        startInside.insert(h.entry);
        continue;
      }
      h.point = shape.point1 + direction * (h.fraction * length);
      hits.push_back(h);
    }
  } else {
    startInside = Overlapping(shape, filter, 0);
    // Bullet tests every object whose box meets the whole sweep's box, so a long sweep
    // over a level is cut into growing legs; a nearest-hit sweep stops at the first
    // leg that hits something (every later hit lies beyond it).
    Probe probe = MakeProbe(shape, 0);
    float done = 0;
    // If the first leg were 4 and the length 20, the legs would run 0 to 4, 4 to 12 and 12 to 20.
    for (float leg = kFirstSweepLeg; done < length; leg *= 2) {
      const float end = std::min(length, done + leg);
      btTransform from = probe.pose, to = probe.pose;
      from.setOrigin(probe.pose.getOrigin() + ToBt(direction * done));
      to.setOrigin(probe.pose.getOrigin() + ToBt(direction * end));
      // When the shape starts inside something, that collider could be the nearest hit and cut the
      // sweep short of the real one, so all hits are kept.
      SweepCallback callback(*this, filter, nearestOnly && startInside.empty());
      dynamics.convexSweepTest(probe.shape.get(), from, to, callback, 0);
      bool found = false;
      for (Hit& h : callback.hits) {
        if (startInside.count(h.entry)) continue;
        // Turns a fraction of the leg into one of the whole sweep: 0.5 on the leg 4 to 12 of 20 is
        // (4 + 0.5 * 8) / 20 = 0.4.
        h.fraction = (done + h.fraction * (end - done)) / std::max(length, 1e-6f);
        hits.push_back(h);
        found = true;
      }
      done = end;
      if (found && nearestOnly) break;
    }
  }
  // One hit per collider, its nearest; none for colliders the cast starts inside.
  std::map<ColliderEntry*, Hit> nearest;
  for (const Hit& h : hits) {
    if (startInside.count(h.entry)) continue;
    auto [it, added] = nearest.try_emplace(h.entry, h);
    if (!added && h.fraction < it->second.fraction) it->second = h;
  }
  std::vector<Hit> sorted;
  for (auto& [entry, h] : nearest) sorted.push_back(h);
  // `nearest` iterates in address order, so equal fractions are settled by `order` to keep results
  // repeatable.
  std::sort(sorted.begin(), sorted.end(), [](const Hit& a, const Hit& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.entry->order < b.entry->order;
  });
  // erase, not resize(1): GCC 12 at -O3 takes resize's growing branch, which cannot run
  // here, for a write past the one element (a false -Warray-bounds).
  if (nearestOnly && sorted.size() > 1) sorted.erase(sorted.begin() + 1, sorted.end());
  for (const Hit& h : sorted) {
    RaycastHit hit;
    hit.point = h.point;
    hit.normal = Ray::Normalised(h.normal);
    if (hit.normal == Vec3(0)) hit.normal = -direction;
    // A triangle hit from behind may report a normal along the cast; it is turned to face the
    // caster.
    if (glm::dot(hit.normal, direction) > 0) hit.normal = -hit.normal;
    hit.distance = h.fraction * length;
    hit.collider = h.entry->collider;
    hit.rigidbody = h.entry->body ? h.entry->body->body : nullptr;
    out.push_back(hit);
  }
}

// Appends to `out` in the order the colliders became known.
void BulletPhysics::Impl::Overlap(const QueryShape& shape, const QueryFilter& filter, std::vector<Collider*>& out) {
  SyncForQuery();
  std::vector<ColliderEntry*> found;
  for (ColliderEntry* entry : Overlapping(shape, filter, 0)) found.push_back(entry);
  std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->order < b->order; });
  for (ColliderEntry* entry : found) out.push_back(entry->collider);
}

}  // namespace hw
