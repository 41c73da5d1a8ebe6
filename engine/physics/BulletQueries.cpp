// Casts and overlap tests against the Bullet world.
#include "engine/physics/BulletWorld.h"

namespace hw {

using namespace bullet;

namespace {

using Impl = BulletPhysics::Impl;
using Hit = Impl::Hit;

bool ByOrder(const ColliderEntry* a, const ColliderEntry* b) { return a->order < b->order; }

bool IsUnder(const GameObject& object, const GameObject* root) {
  for (const GameObject* o = &object; o; o = o->parent()) {
    if (o == root) return true;
  }
  return false;
}

// Whether the filter passes over the collider whatever the shape's contact (its layer,
// trigger or tree), as BulletPhysics::Impl::Accept would after the contact.
bool FilteredOut(const ColliderEntry* entry, const QueryFilter& filter) {
  if (!entry) return true;
  const GameObject& object = entry->collider->gameObject();
  if (!filter.layers.Contains(object.layer())) return true;
  if (entry->role == Role::Trigger && filter.triggers != QueryTriggerInteraction::Collide) return true;
  return filter.ignoredTree && IsUnder(object, filter.ignoredTree);
}

// Whether every collider of the Bullet object is one the filter passes over, so the
// object need not be tested at all (the player's own capsule inside a ground probe,
// the crowd's bodies on a layer the cast does not ask for).
bool WhollyIgnored(const btBroadphaseProxy* proxy, const QueryFilter& filter) {
  const Owner* owner = OwnerOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  if (!owner) return false;
  if (owner->group && owner->group->frameObject && filter.ignoredTree &&
      IsUnder(*owner->group->frameObject, filter.ignoredTree))
    return true;
  if (owner->collider) return FilteredOut(owner->collider, filter);
  const std::vector<ColliderEntry*>& parts = owner->group ? owner->group->parts : owner->body->parts;
  for (const ColliderEntry* part : parts) {
    if (part && !FilteredOut(part, filter)) return false;
  }
  return true;
}

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
  OverlapCallback(const Impl& impl, const btCollisionObject& probe, const QueryFilter& filter,
                  std::vector<ColliderEntry*>& found)
      : found(found), impl_(impl), probe_(probe), filter_(filter) {}
  // Every object is a candidate but the ignored ones; each collider is judged in addSingleResult.
  bool needsCollision(btBroadphaseProxy* proxy) const override { return !WhollyIgnored(proxy, filter_); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int index0,
                           const btCollisionObjectWrapper* wrap1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    const bool firstIsProbe = wrap0->getCollisionObject() == &probe_;
    const ColliderEntry* hit = firstIsProbe ? ColliderAt(wrap1->getCollisionObject(), index1)
                                            : ColliderAt(wrap0->getCollisionObject(), index0);
    if (impl_.Accept(hit, filter_)) found.push_back(const_cast<ColliderEntry*>(hit));
    return 0;
  }
  std::vector<ColliderEntry*>& found;

 private:
  const Impl& impl_;
  const btCollisionObject& probe_;
  const QueryFilter& filter_;
};

// The collider a ray or sweep result names (a mesh collider's triangle included), when
// the query's filter takes it; null otherwise.
ColliderEntry* AcceptedCollider(const Impl& impl, const QueryFilter& filter, const btCollisionObject* object,
                                const btCollisionWorld::LocalShapeInfo* shape) {
  ColliderEntry* entry = ColliderAt(object, shape ? shape->m_triangleIndex : -1);
  return impl.Accept(entry, filter) ? entry : nullptr;
}

Vec3 WorldNormal(const btCollisionObject& object, const btVector3& normal, bool inWorldSpace) {
  return FromBt(inWorldSpace ? normal : object.getWorldTransform().getBasis() * normal);
}

struct RayCallback final : btCollisionWorld::RayResultCallback {
  // `nearest`: prune to the nearest hit beyond `skipFraction` (hits before it are the
  // ray's own start).
  RayCallback(const Impl& impl, const QueryFilter& filter, bool nearest, float skipFraction, std::vector<Hit>& hits)
      : hits(hits), impl_(impl), filter_(filter), nearest_(nearest), skipFraction_(skipFraction) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return !WhollyIgnored(proxy, filter_); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderEntry* entry = AcceptedCollider(impl_, filter_, r.m_collisionObject, r.m_localShapeInfo);
    if (!entry) return m_closestHitFraction;
    const Vec3 normal = WorldNormal(*r.m_collisionObject, r.m_hitNormalLocal, normalInWorldSpace);
    hits.push_back({entry, static_cast<float>(r.m_hitFraction), Vec3(0), normal});
    if (nearest_ && r.m_hitFraction > skipFraction_) m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;
  }
  std::vector<Hit>& hits;

 private:
  const Impl& impl_;
  const QueryFilter& filter_;
  bool nearest_;
  float skipFraction_;
};

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  SweepCallback(const Impl& impl, const QueryFilter& filter, bool nearest, std::vector<Hit>& hits)
      : hits(hits), impl_(impl), filter_(filter), nearest_(nearest) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return !WhollyIgnored(proxy, filter_); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    ColliderEntry* entry = AcceptedCollider(impl_, filter_, r.m_hitCollisionObject, r.m_localShapeInfo);
    if (!entry) return m_closestHitFraction;
    const Vec3 normal = WorldNormal(*r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace);
    hits.push_back({entry, static_cast<float>(r.m_hitFraction), FromBt(r.m_hitPointLocal), normal});
    if (nearest_) m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }
  std::vector<Hit>& hits;

 private:
  const Impl& impl_;
  const QueryFilter& filter_;
  bool nearest_;
};

}  // namespace

bool BulletPhysics::Impl::Accept(const ColliderEntry* entry, const QueryFilter& filter) const {
  // Enabled state is read now, so switching a collider off hides it from the next query.
  if (!entry || entry->role == Role::None || !entry->collider->isActiveAndEnabled()) return false;
  if (entry->role == Role::Trigger && filter.triggers != QueryTriggerInteraction::Collide) return false;
  if (!filter.layers.Contains(entry->collider->gameObject().layer())) return false;
  return !filter.ignoredTree || !IsUnder(entry->collider->gameObject(), filter.ignoredTree);
}

btConvexShape& BulletPhysics::Impl::MakeProbe(const QueryShape& shape, float minimumRadius, btTransform& pose) {
  const float radius = std::max(shape.radius, minimumRadius);
  const Vec3 segment = shape.point2 - shape.point1;
  const float length = shape.kind == QueryShape::Kind::Capsule ? glm::length(segment) : 0;
  if (length > 1e-6f) {
    pose = MakeTransform((shape.point1 + shape.point2) * 0.5f, TurnUpTo(segment / length));
    return probeCapsule.emplace(radius, length);
  }
  pose = MakeTransform(shape.point1, Quat(1, 0, 0, 0));
  return probeSphere.emplace(radius);
}

namespace {
struct Candidates final : btBroadphaseAabbCallback {
  Candidates(std::vector<const btCollisionObject*>& out, const btCollisionObject* self) : out(out), self(self) {}
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object != self) out.push_back(object);
    return true;
  }
  std::vector<const btCollisionObject*>& out;
  const btCollisionObject* self;
};
}  // namespace

namespace {
// The colliders of a compound object, by child index; null when the object is no
// compound of ours (a lone collider, a body using its one part's shape directly).
const std::vector<ColliderEntry*>* PartsOf(const btCollisionObject* object) {
  if (!object->getCollisionShape()->isCompound()) return nullptr;
  const Owner* owner = OwnerOf(object);
  const std::vector<ColliderEntry*>* parts =
      !owner ? nullptr : owner->group ? &owner->group->parts : owner->body ? &owner->body->parts : nullptr;
  const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
  return parts && static_cast<int>(parts->size()) == compound->getNumChildShapes() ? parts : nullptr;
}

// Bullet's sweep callback's view of the path, for gathering what lies along it.
struct SweepCandidates final : btBroadphaseRayCallback {
  SweepCandidates(const btVector3& from, const btVector3& to, const btCollisionWorld::ConvexResultCallback& callback,
                  std::vector<const btCollisionObject*>& out)
      : out(out), callback(callback) {
    const btVector3 along = to - from;
    const btVector3 direction = along.fuzzyZero() ? btVector3(0, 0, 0) : along.normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = direction.dot(along);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (callback.m_closestHitFraction == 0) return false;
    if (callback.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
      out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  std::vector<const btCollisionObject*>& out;
  const btCollisionWorld::ConvexResultCallback& callback;
};
}  // namespace

void BulletPhysics::Impl::SweepTest(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                                    btCollisionWorld::ConvexResultCallback& callback) {
  // The cast shape's box, turning with the sweep, as Bullet's own sweep works it out.
  btVector3 castLow, castHigh;
  {
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(from, to, 1, linear, angular);
    btTransform turn = btTransform::getIdentity();
    turn.setRotation(from.getRotation());
    shape.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1, castLow, castHigh);
  }
  std::vector<const btCollisionObject*>& candidates = scratch.candidates;
  const size_t first = candidates.size();
  SweepCandidates collect(from.getOrigin(), to.getOrigin(), callback, candidates);
  broadphase.rayTest(from.getOrigin(), to.getOrigin(), collect, castLow, castHigh);
  // Every piece the swept shape may meet (a whole object, or one child of a compound:
  // a body of several colliders, a held ragdoll), nearest box first, so that once a hit
  // is found the pieces whose box lies beyond it need no test at all.
  std::vector<SweepPiece>& pieces = scratch.pieces;
  const size_t firstPiece = pieces.size();
  auto consider = [&](btCollisionObject* object, int child, const btTransform& pose, const btCollisionShape& shapeHit) {
    btVector3 low, high;
    shapeHit.getAabb(pose, low, high);
    const btVector3 bounds[2] = {low - castHigh, high - castLow};
    btScalar enter = 0;
    if (btRayAabb2(from.getOrigin(), collect.m_rayDirectionInverse, collect.m_signs, bounds, enter, 0,
                   collect.m_lambda_max))
      pieces.push_back({std::max(enter, btScalar(0)), object, child, pieces.size()});
  };
  for (size_t i = first; i < candidates.size(); ++i) {
    auto* object = const_cast<btCollisionObject*>(candidates[i]);
    const btCollisionShape* whole = object->getCollisionShape();
    const std::vector<ColliderEntry*>* parts = PartsOf(object);
    const auto* compound = whole->isCompound() ? static_cast<const btCompoundShape*>(whole) : nullptr;
    if (!compound || !parts) {
      consider(object, -1, object->getWorldTransform(), *whole);
      continue;
    }
    for (int k = 0; k < compound->getNumChildShapes(); ++k) {
      if ((*parts)[static_cast<size_t>(k)])
        consider(object, k, object->getWorldTransform() * compound->getChildTransform(k), *compound->getChildShape(k));
    }
  }
  std::sort(pieces.begin() + static_cast<long>(firstPiece), pieces.end(),
            [](const SweepPiece& a, const SweepPiece& b) { return a.enter != b.enter ? a.enter < b.enter : a.seq < b.seq; });
  for (size_t i = firstPiece; i < pieces.size(); ++i) {
    const SweepPiece& piece = pieces[i];
    // A nearest-hit sweep has found something before this piece's box begins.
    if (piece.enter > callback.m_closestHitFraction * collect.m_lambda_max) break;
    if (piece.child < 0) {
      btCollisionWorld::objectQuerySingle(&shape, from, to, piece.object, piece.object->getCollisionShape(),
                                          piece.object->getWorldTransform(), callback, 0);
      continue;
    }
    const auto* compound = static_cast<const btCompoundShape*>(piece.object->getCollisionShape());
    const btTransform pose = piece.object->getWorldTransform() * compound->getChildTransform(piece.child);
    btCollisionShape* child = const_cast<btCollisionShape*>(compound->getChildShape(piece.child));
    // The part on its own, standing for its collider as the compound's child does.
    btCollisionObject single;
    single.setCollisionShape(child);
    single.setWorldTransform(pose);
    single.setUserPointer(&(*PartsOf(piece.object))[static_cast<size_t>(piece.child)]->owner);
    btCollisionWorld::objectQuerySingle(&shape, from, to, &single, child, pose, callback, 0);
  }
  pieces.resize(firstPiece);
  candidates.resize(first);
}

void BulletPhysics::Impl::ContactTest(btCollisionObject& probe, btCollisionWorld::ContactResultCallback& callback) {
  btVector3 low, high;
  probe.getCollisionShape()->getAabb(probe.getWorldTransform(), low, high);
  std::vector<const btCollisionObject*>& candidates = scratch.candidates;
  const size_t first = candidates.size();  // a callback may not query, but stay safe
  Candidates collect(candidates, &probe);
  broadphase.aabbTest(low, high, collect);
  for (size_t i = first; i < candidates.size(); ++i) {
    auto* object = const_cast<btCollisionObject*>(candidates[i]);
    if (!callback.needsCollision(object->getBroadphaseHandle())) continue;
    // A compound (a body of several colliders, a held ragdoll) is tested child by child.
    const std::vector<ColliderEntry*>* parts = PartsOf(object);
    if (!parts) {
      dynamics.contactPairTest(&probe, object, callback);
      continue;
    }
    const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    for (int k = 0; k < compound->getNumChildShapes(); ++k) {
      ColliderEntry* part = (*parts)[static_cast<size_t>(k)];
      if (!part) continue;
      const btTransform pose = object->getWorldTransform() * compound->getChildTransform(k);
      btCollisionShape* child = const_cast<btCollisionShape*>(compound->getChildShape(k));
      btVector3 partLow, partHigh;
      child->getAabb(pose, partLow, partHigh);
      if (!TestAabbAgainstAabb2(low, high, partLow, partHigh)) continue;
      // The part on its own, standing for its collider as the compound's child does.
      btCollisionObject single;
      single.setCollisionShape(child);
      single.setWorldTransform(pose);
      single.setUserPointer(&part->owner);
      dynamics.contactPairTest(&probe, &single, callback);
    }
  }
  candidates.resize(first);
}

void BulletPhysics::Impl::Overlapping(const QueryShape& shape, const QueryFilter& filter, float minimumRadius,
                                      std::vector<ColliderEntry*>& out) {
  out.clear();
  btTransform pose;
  btConvexShape& probe = MakeProbe(shape, minimumRadius, pose);
  btCollisionObject object;
  object.setCollisionShape(&probe);
  object.setWorldTransform(pose);
  OverlapCallback callback(*this, object, filter, out);
  ContactTest(object, callback);
  std::sort(out.begin(), out.end(), ByOrder);
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void BulletPhysics::Impl::SyncForQuery() {
  const std::pair<long, uint64_t> moment{world.time.frameCount, stepsTaken};
  if (moment != syncedMoment || regroup) {
    Sync(false, 0);
    syncedMoment = moment;
    pending.clear();
    return;
  }
  if (pending.empty()) return;
  NoteHierarchy();
  std::sort(pending.begin(), pending.end(), ByOrder);
  for (size_t i = 0; i < pending.size(); ++i) SyncCollider(*pending[i]);
  pending.clear();
  for (BodyEntry* entry : bodyList) {
    if (entry->dirty && BodyObject(*entry).activeInHierarchy()) {
      RebuildCompound(*entry);
      if (entry->group) {
        entry->group->dirty = true;
        regroup = true;
      } else {
        SyncBodySettings(*entry);
      }
    }
  }
  if (regroup) {
    // A held ragdoll changed: the full walk settles it (and frees the retired shapes).
    Sync(false, 0);
    return;
  }
  retiredShapes.clear();
  retiredTriangles.clear();
  if (filtersChanged) ResetPairs();
}

void BulletPhysics::Impl::Cast(const QueryShape& shape, Vec3 direction, float maxDistance, const QueryFilter& filter,
                               bool nearestOnly, std::vector<RaycastHit>& out) {
  SyncForQuery();
  const float length = std::min(maxDistance, kQueryReach);
  std::vector<ColliderEntry*>& startInside = scratch.startInside;
  startInside.clear();
  std::vector<Hit>& hits = scratch.hits;
  hits.clear();
  auto inside = [&](const ColliderEntry* entry) {
    return std::binary_search(startInside.begin(), startInside.end(), entry, ByOrder);
  };
  if (shape.kind == QueryShape::Kind::Ray) {
    // Bullet reports a ray that starts inside a convex shape at fraction 0 (or not at
    // all), and triangle meshes have no inside: dropping hits at the start suffices.
    const btVector3 from = ToBt(shape.point1), to = ToBt(shape.point1 + direction * length);
    std::vector<Hit>& raw = scratch.legHits;
    raw.clear();
    RayCallback callback(*this, filter, nearestOnly, length > 0 ? kPointProbe / length : 1, raw);
    dynamics.rayTest(from, to, callback);
    for (Hit& h : raw) {
      if (h.fraction * length <= kPointProbe) {
        startInside.push_back(h.entry);
        continue;
      }
      h.point = shape.point1 + direction * (h.fraction * length);
      hits.push_back(h);
    }
    std::sort(startInside.begin(), startInside.end(), ByOrder);
  } else {
    Overlapping(shape, filter, 0, startInside);
    // Bullet tests every object whose box meets the whole sweep's box, so a long sweep
    // over a level is cut into growing legs; a nearest-hit sweep stops at the first
    // leg that hits something (every later hit lies beyond it).
    btTransform pose;
    btConvexShape& probe = MakeProbe(shape, 0, pose);
    std::vector<Hit>& leg = scratch.legHits;
    float done = 0;
    for (float step = kFirstSweepLeg; done < length; step *= 2) {
      const float end = std::min(length, done + step);
      btTransform from = pose, to = pose;
      from.setOrigin(pose.getOrigin() + ToBt(direction * done));
      to.setOrigin(pose.getOrigin() + ToBt(direction * end));
      leg.clear();
      SweepCallback callback(*this, filter, nearestOnly && startInside.empty(), leg);
      SweepTest(probe, from, to, callback);
      bool found = false;
      for (Hit& h : leg) {
        if (inside(h.entry)) continue;
        h.fraction = (done + h.fraction * (end - done)) / std::max(length, 1e-6f);
        hits.push_back(h);
        found = true;
      }
      done = end;
      if (found && nearestOnly) break;
    }
  }
  // One hit per collider, its nearest; none for colliders the cast starts inside.
  std::erase_if(hits, [&](const Hit& h) { return inside(h.entry); });
  for (size_t i = 0; i < hits.size(); ++i) hits[i].seq = i;
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    if (a.entry->order != b.entry->order) return a.entry->order < b.entry->order;
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.seq < b.seq;
  });
  hits.erase(std::unique(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.entry == b.entry; }),
             hits.end());
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.entry->order < b.entry->order;
  });
  // erase, not resize(1): GCC 12 at -O3 takes resize's growing branch, which cannot run
  // here, for a write past the one element (a false -Warray-bounds).
  if (nearestOnly && hits.size() > 1) hits.erase(hits.begin() + 1, hits.end());
  for (const Hit& h : hits) {
    RaycastHit hit;
    hit.point = h.point;
    hit.normal = Ray::Normalised(h.normal);
    if (hit.normal == Vec3(0)) hit.normal = -direction;
    if (glm::dot(hit.normal, direction) > 0) hit.normal = -hit.normal;
    hit.distance = h.fraction * length;
    hit.collider = h.entry->collider;
    hit.rigidbody = h.entry->body ? h.entry->body->body : nullptr;
    out.push_back(hit);
  }
}

void BulletPhysics::Impl::Overlap(const QueryShape& shape, const QueryFilter& filter, std::vector<Collider*>& out) {
  SyncForQuery();
  std::vector<ColliderEntry*>& found = scratch.found;
  Overlapping(shape, filter, 0, found);
  for (ColliderEntry* entry : found) out.push_back(entry->collider);
}

}  // namespace hw
