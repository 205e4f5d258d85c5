#include "platform/engine/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <typeinfo>

#include "platform/engine/Behaviour.h"
#include "platform/engine/CallbackGuard.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/ObjectTable.h"
#include "platform/engine/Ref.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"

namespace sixths {

namespace {

// Holds an id, not a pointer: if the object goes earlier by another way, the id resolves to null
// and the request does nothing. `time` is a point on the Time::timeAsDouble clock, not a remaining
// delay.
struct DelayedDestroy {
  ObjectId id;
  double time = 0.0;
};

// `objects` owns; the behaviour lists only borrow. Each entry's position is also stored in the
// object or behaviour itself, which makes removal a single write, so code that moves entries must
// rewrite those stored positions.
struct State {
  std::vector<std::unique_ptr<GameObject>> objects;
  std::size_t liveObjects = 0;
  std::vector<Behaviour*> behaviours;
  // The behaviours each frame phase (Update, LateUpdate) calls, in creation order; only those whose
  // class overrides that callback are listed.
  std::vector<Behaviour*> framePhase[2];
  std::size_t nullFramePhase[2] = {0, 0};
  // Goes up with changes to parent and child links. Only a difference between two readings
  // matters: DestroyTree uses it to tell whether callbacks touched the hierarchy.
  std::size_t treeEdits = 0;
  std::vector<ObjectId> pendingStart;
  std::vector<ObjectId> destroyQueue;
  std::vector<DelayedDestroy> delayedDestroys;
  int assemblyDepth = 0;
  // Objects made while an assembly is open, in creation order; EndAssembly releases and wakes
  // them.
  std::vector<ObjectId> assembled;
  // Null entries left in objects and behaviours by destruction, dropped by Compact.
  std::size_t nullObjects = 0;
  std::size_t nullBehaviours = 0;
};

// Constant-initialised, so reaching it costs no guard check on the hot paths.
constinit State state;
// Counts the behaviour callbacks on the stack: scene loads requested from one wait for the frame end.
constinit int callbackDepth = 0;

State& S() { return state; }


// Compaction walks every entry, so it waits until the null ones are a fair share of the list; until
// then they are skipped. The frame-phase lists are walked every frame, so their nulls are dropped
// early; the object and behaviour lists are walked only by look-ups, drawing and pause events, so
// theirs wait until they are a quarter of the list (at most four moves per destroyed entry).
constexpr std::size_t COMPACT_MIN_NULLS = 64;
// An eighth: 10 nulls among 80 entries qualify, 10 among 81 do not, and 64 nulls qualify at any
// size.
constexpr std::size_t COMPACT_SHARE = 8;
constexpr std::size_t RARE_WALK_MIN_NULLS = 256;
constexpr std::size_t RARE_WALK_SHARE = 4;

// The test for zero matters for an empty list, where 0 * 8 >= 0 would otherwise hold.
bool WorthCompacting(std::size_t nulls, std::size_t size) {
  return nulls > 0 && (nulls >= COMPACT_MIN_NULLS || nulls * COMPACT_SHARE >= size);
}

// Both limits must be met here: 256 nulls among 1024 entries qualify, 256 among 2000 do not, nor
// do 255 among 300.
bool WorthCompactingRarelyWalked(std::size_t nulls, std::size_t size) {
  return nulls >= RARE_WALK_MIN_NULLS && nulls * RARE_WALK_SHARE >= size;
}

// Tied to scope so the count drops again on every way out, exceptions included. A copy would count
// down twice, so copying is deleted.
struct CallbackScope {
  CallbackScope() { ++callbackDepth; }
  ~CallbackScope() { --callbackDepth; }
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;
};

// Vectors borrowed for the length of one call and kept with their capacity, so that the per-copy
// and per-destruction lists cost no allocation once warm. Calls may nest (a callback copying or
// destroying objects), hence one list per depth. The world is used from the main thread only.
template <typename T>
class Scratch {
 public:
  // The lists sit behind unique_ptr, so a nested Scratch that grows lists_ does not move the
  // vector an outer one is using. Two Scratch objects of the same T in one function get
  // neighbouring lists.
  Scratch() {
    if (depth_ == lists_.size()) lists_.push_back(std::make_unique<std::vector<T>>());
    items_ = lists_[depth_++].get();
  }
  // clear keeps the capacity and leaves the list empty for the next borrower. Borrowers must end
  // in the reverse order of their start, as local variables do.
  ~Scratch() {
    items_->clear();
    --depth_;
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::vector<T>& operator*() { return *items_; }
  std::vector<T>* operator->() { return items_; }

 private:
  std::vector<T>* items_;
  static inline std::vector<std::unique_ptr<std::vector<T>>> lists_;
  static inline std::size_t depth_ = 0;
};

}  // namespace

// The engine's families by their tag: the same answers as dynamic_cast, without the type walk.
struct World::Kinds {
  // Needs a non-null component, unlike AsGameObject, which passes null through.
  static Behaviour* AsBehaviour(Component* component) {
    return component->kind_ == Object::Kind::Behaviour ? static_cast<Behaviour*>(component) : nullptr;
  }
  static GameObject* AsGameObject(Object* object) {
    return object != nullptr && object->kind_ == Object::Kind::GameObject ? static_cast<GameObject*>(object) : nullptr;
  }
  static bool IsTransform(const Object* object) { return object->kind_ == Object::Kind::Transform; }
};

namespace {

Behaviour* AsBehaviour(Component* component) { return World::Kinds::AsBehaviour(component); }

// Gives nullptr both for an id whose object is gone and for an id that names something other than
// a game object.
GameObject* ObjectOf(ObjectId id) { return World::Kinds::AsGameObject(ObjectTable::Resolve(id)); }

// Lists a parent before its children and siblings in their order. DestroyTree depends on this:
// walking the list backwards reaches children before parents.
void CollectTree(GameObject& root, std::vector<GameObject*>& out) {
  out.push_back(&root);
  Transform* transform = root.transform();
  for (int i = 0; i < transform->childCount(); ++i) CollectTree(*transform->GetChild(i)->gameObject(), out);
}

// For a root A with children B and C, and D under B, `out` becomes A, B, D, C and `parentOf`
// becomes -1, 0, 1, 0. A parent's index is therefore lower than its children's.
void CollectTree(const GameObject& root, std::vector<const GameObject*>& out, std::vector<int>& parentOf,
                 int parentIndex) {
  const int self = static_cast<int>(out.size());
  out.push_back(&root);
  parentOf.push_back(parentIndex);
  const Transform* transform = root.transform();
  for (int i = 0; i < transform->childCount(); ++i) {
    CollectTree(*transform->GetChild(i)->gameObject(), out, parentOf, self);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------- access

const std::vector<std::unique_ptr<GameObject>>& World::Objects() { return S().objects; }

// Counts templates too, but not the null entries still in the list.
std::size_t World::ObjectCount() { return S().liveObjects; }

std::vector<Behaviour*>& World::Behaviours() { return S().behaviours; }

bool World::InCallback() { return callbackDepth > 0; }

const std::vector<std::unique_ptr<GameObject>>& AllObjects() { return S().objects; }

void World::ForEachAwakeBehaviour(const std::function<void(Behaviour&)>& fn) {
  auto& behaviours = S().behaviours;
  // Walks by index and reads the size each time, because fn may create behaviours and make the
  // vector reallocate. Disabled behaviours are visited as well; only Awake and the object's
  // activity are tested.
  for (std::size_t i = 0; i < behaviours.size(); ++i) {
    Behaviour* behaviour = behaviours[i];
    if (behaviour == nullptr || !behaviour->awakeCalled_ || behaviour->IsBeingDestroyed()) continue;
    if (!behaviour->gameObject()->activeInHierarchy()) continue;
    fn(*behaviour);
  }
}

// ------------------------------------------------------------------------------------------- lifecycle

namespace {

// Does not look at wakeDeferred_; callers test that flag beside this one.
bool CanWake(const GameObject& object) {
  return object.activeInHierarchy() && !object.IsBeingDestroyed();
}

}  // namespace

// The lifecycle steps, kept together; they work on the private state of objects and behaviours.
struct World::Lifecycle {
  static bool Deferred(const GameObject& object) { return object.wakeDeferred_; }

  static void QueueStart(Behaviour& behaviour) {
    // startCalled_ rules out a second Start for good. startQueued_ rules out a second entry when a
    // behaviour is switched off and on again before RunStarts.
    if (behaviour.startCalled_ || behaviour.startQueued_) return;
    behaviour.startQueued_ = true;
    S().pendingStart.push_back(behaviour.GetInstanceID());
  }

  // Awake once, then OnEnable when enabled: what an object active in the hierarchy owes a behaviour.
  static void Wake(Behaviour& behaviour) {
    // Taken before the callback, since Awake may destroy the behaviour and the reference could not
    // be asked afterwards.
    const ObjectId id = behaviour.GetInstanceID();
    if (!behaviour.awakeCalled_) {
      // Set before the call, so that an Awake which leads back here, for instance by enabling its
      // own behaviour, does not run twice.
      behaviour.awakeCalled_ = true;
      CallbackScope scope;
      GuardCallback(behaviour, "Awake", [&] { behaviour.Awake(); });
      if (!ObjectTable::IsAlive(id) || behaviour.IsBeingDestroyed()) return;
    }
    // Awake may have disabled the behaviour or deactivated its object, so everything is tested
    // afresh. A behaviour that starts disabled gets its Awake here, and its OnEnable later through
    // OnEnabledChanged.
    GameObject& object = *behaviour.gameObject();
    if (behaviour.enabled_ && !behaviour.enableCalled_ && CanWake(object) && !object.wakeDeferred_) {
      behaviour.enableCalled_ = true;
      {
        CallbackScope scope;
        GuardCallback(behaviour, "OnEnable", [&] { behaviour.OnEnable(); });
      }
      // An OnEnable that disables its own behaviour has cleared enableCalled_ by now, and no Start
      // is queued.
      if (ObjectTable::IsAlive(id) && behaviour.enableCalled_) QueueStart(behaviour);
    }
  }

  static void Disable(Behaviour& behaviour) {
    // OnDisable is only owed after an OnEnable. The flag is cleared before the call, so a nested
    // Disable returns at once.
    if (!behaviour.enableCalled_) return;
    behaviour.enableCalled_ = false;
    CallbackScope scope;
    GuardCallback(behaviour, "OnDisable", [&] { behaviour.OnDisable(); });
  }

  static void WakeObject(GameObject& object) {
    const ObjectId id = object.GetInstanceID();
    // By index: an Awake may add components to this very object (they wake as they are added).
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
      if (!ObjectTable::IsAlive(id) || !CanWake(object) || object.wakeDeferred_) return;
      if (auto* behaviour = AsBehaviour(object.components_[i].get())) Wake(*behaviour);
    }
  }

  static void DisableObject(GameObject& object) {
    const ObjectId id = object.GetInstanceID();
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
      if (!ObjectTable::IsAlive(id) || object.activeInHierarchy_) return;
      if (auto* behaviour = AsBehaviour(object.components_[i].get())) {
        Disable(*behaviour);
        // Routines belong to the active object: they end with its deactivation.
        if (behaviour->routineCount_ > 0) RoutineScheduler::StopOwner(behaviour->GetInstanceID());
      }
    }
  }

  // Updates the flags of a whole subtree and only notes the ids that changed; no callback runs in
  // here, so callbacks later see a settled hierarchy. It stops at an object whose state stays the
  // same, because its children depend on nothing else above it. A child with activeSelf_ false
  // under a parent switched on stays off, and its subtree is not visited.
  static void Recompute(GameObject& object, std::vector<ObjectId>& turnedOn, std::vector<ObjectId>& turnedOff) {
    Transform* parent = object.transform_->parent();
    const bool parentActive = parent == nullptr || parent->gameObject()->activeInHierarchy_;
    // A template counts as inactive whatever its own switch says, which keeps its behaviours from
    // waking.
    const bool now = object.activeSelf_ && !object.template_ && parentActive;
    if (now == object.activeInHierarchy_) return;
    object.activeInHierarchy_ = now;
    (now ? turnedOn : turnedOff).push_back(object.GetInstanceID());
    for (int i = 0; i < object.transform_->childCount(); ++i) {
      Recompute(*object.transform_->GetChild(i)->gameObject(), turnedOn, turnedOff);
    }
  }
};

void World::NoteTreeEdit() { ++S().treeEdits; }

// Flags first, callbacks second: Recompute settles the subtree, then the two lists of ids are
// worked through. Ids are used because a callback on one object may destroy another further down
// the list.
void World::RefreshActive(GameObject& object) {
  Scratch<ObjectId> turnedOn;
  Scratch<ObjectId> turnedOff;
  Lifecycle::Recompute(object, *turnedOn, *turnedOff);
  for (ObjectId id : *turnedOff) {
    GameObject* target = ObjectOf(id);
    // A callback may have switched it back on meanwhile; then it owes nothing.
    if (target != nullptr && !target->activeInHierarchy()) Lifecycle::DisableObject(*target);
  }
  for (ObjectId id : *turnedOn) {
    GameObject* target = ObjectOf(id);
    if (target != nullptr && CanWake(*target) && !target->wakeDeferred_) Lifecycle::WakeObject(*target);
  }
}

void World::OnEnabledChanged(Behaviour& behaviour) {
  if (behaviour.IsBeingDestroyed()) return;
  GameObject& object = *behaviour.gameObject();
  if (behaviour.enabled_) {
    // Enabling a behaviour on an inactive or deferred object runs nothing now. enabled_ is already
    // set, so OnEnable follows when the object wakes.
    if (CanWake(object) && !object.wakeDeferred_) Lifecycle::Wake(behaviour);
  } else {
    Lifecycle::Disable(behaviour);
  }
}

// -------------------------------------------------------------------------------------------- creation

GameObject* World::NewObject(std::string name, bool isTemplate, std::size_t componentCapacity) {
  SIXTHS_ASSERT_MAIN_THREAD();
  State& s = S();
  auto* object = new GameObject(std::move(name));
  // Room for at least one component, as every object gets a transform below.
  object->components_.reserve(std::max<std::size_t>(componentCapacity, 1));
  object->id_ = ObjectTable::Register(object);
  object->template_ = isTemplate;
  object->activeInHierarchy_ = !isTemplate;
  // The size before the insertion is the slot the object is about to take.
  object->worldIndex_ = s.objects.size();
  s.objects.emplace_back(object);
  ++s.liveObjects;
  // While a scene is being assembled, new objects hold back their callbacks, so no Awake sees a
  // half-built scene. Templates are left out because they do not wake at all.
  if (s.assemblyDepth > 0 && !isTemplate) {
    object->wakeDeferred_ = true;
    s.assembled.push_back(object->GetInstanceID());
  }
  // The transform goes in first and so sits at index 0. ReplaceTransform overwrites that slot, and
  // Instantiate starts its component loops at 1 to skip it.
  Attach(*object, std::make_unique<Transform>(), &detail::CloneComponent<Transform>);
  return object;
}

Component* World::Attach(GameObject& object, std::unique_ptr<Component> component, Component::Cloner cloner,
                         ObjectId reserved) {
  // The refused component is freed with its unique_ptr. An id reserved for it must be given back
  // too, or it would stay taken with nothing behind it.
  if (object.destroying_) {
    ReportAddToDestroyed(object);
    if (!reserved.IsNull()) ObjectTable::Unregister(reserved);
    return nullptr;
  }
  // Kept because `component` is empty after the move below.
  Component* raw = component.get();
  raw->gameObject_ = &object;
  // Lets Instantiate copy the component later without knowing its class.
  raw->cloner_ = cloner;
  // A null `reserved` means a new component, which gets its own id. Instantiate passes ids it
  // handed out beforehand, since Refs in the copies may already point at them.
  if (reserved.IsNull()) {
    raw->id_ = ObjectTable::Register(raw);
  } else {
    ObjectTable::Bind(reserved, raw);
    raw->id_ = reserved;
  }
  object.components_.push_back(std::move(component));
  if (object.transform_ == nullptr && Kinds::IsTransform(raw)) object.transform_ = static_cast<Transform*>(raw);
  if (auto* behaviour = AsBehaviour(raw)) {
    auto& behaviours = S().behaviours;
    behaviour->updateIndex_ = behaviours.size();
    behaviours.push_back(behaviour);
    for (int phase = 0; phase < 2; ++phase) {
      // Bit 0 stands for Update and bit 1 for LateUpdate: a value of 2 lists the behaviour for
      // LateUpdate only.
      if ((raw->framePhases_ & (1u << phase)) == 0) continue;
      auto& list = S().framePhase[phase];
      behaviour->framePhaseIndex_[phase] = list.size();
      behaviour->framePhaseListed_[phase] = true;
      list.push_back(behaviour);
    }
    // Waking comes last, once the id, owner and list positions are in place, since Awake may use
    // any of them. Deferred objects are woken later by WakeObject.
    if (CanWake(object) && !object.wakeDeferred_) Lifecycle::Wake(*behaviour);
  }
  return raw;
}

bool World::ReplaceTransform(GameObject& object, std::unique_ptr<Transform> replacement, Component::Cloner cloner) {
  Transform* old = object.transform_;
  const Transform& incoming = *replacement;
  // Only a plain Transform can be replaced, and only by a derived one. typeid compares exact
  // classes, so an object that already has a derived transform refuses another, and nothing has
  // been changed by then.
  if (typeid(*old) != typeid(Transform) || typeid(incoming) == typeid(Transform)) {
    Debug::LogError(fmt::format("AddComponent: '{}' already has a {}; an object has one transform",
                                object.name(), TypeRegistry::NameOf(*old)));
    return false;
  }
  Transform* fresh = replacement.get();
  fresh->CopyPlacementFrom(*old);
  fresh->parent_ = old->parent_;
  // The children move over and get the new parent pointer, since the old transform is freed at the
  // end of this function.
  fresh->children_ = std::move(old->children_);
  for (Transform* child : fresh->children_) child->parent_ = fresh;
  if (fresh->parent_ != nullptr) {
    // Swapped in place, so the object keeps its position among its siblings.
    std::replace(fresh->parent_->children_.begin(), fresh->parent_->children_.end(), old, fresh);
  }
  fresh->InvalidateTree();
  ++S().treeEdits;
  fresh->gameObject_ = &object;
  fresh->cloner_ = cloner;
  // The replacement keeps the id, so handles to the object's transform stay good.
  fresh->id_ = old->id_;
  ObjectTable::Bind(fresh->id_, fresh);
  object.transform_ = fresh;
  // Assigning to the first slot frees the old transform, so it must follow the last use of `old`.
  object.components_.front() = std::move(replacement);
  return true;
}

void World::ReportAddToDestroyed(const GameObject& object) {
  Debug::LogError(fmt::format("AddComponent: '{}' is being destroyed; add components to a live object",
                              object.name()));
}

// ------------------------------------------------------------------------------------------ destruction

struct World::Destroyer {
  static void DestroyComponent(Component& component) {
    if (component.destroying_) return;
    // Set before any callback, so a request from OnDisable or OnDestroy to destroy this component
    // again returns at once.
    component.destroying_ = true;
    if (auto* behaviour = AsBehaviour(&component)) {
      Lifecycle::Disable(*behaviour);
      // A behaviour that never had its Awake gets no OnDestroy either.
      if (behaviour->awakeCalled_) {
        CallbackScope scope;
        GuardCallback(*behaviour, "OnDestroy", [&] { behaviour->OnDestroy(); });
      }
      if (behaviour->routineCount_ > 0) RoutineScheduler::StopOwner(behaviour->GetInstanceID());
      // Set to null, not erased: the other behaviours keep their positions and a walk in progress
      // skips nobody.
      S().behaviours[behaviour->updateIndex_] = nullptr;
      ++S().nullBehaviours;
      UnlistFramePhases(*behaviour);
    }
    ObjectTable::Unregister(component.GetInstanceID());
    auto& owned = component.gameObject_->components_;
    // A component does not store its place in the object, so it is found by address. Erasing it
    // frees the component.
    auto found = std::find_if(owned.begin(), owned.end(), [&](const auto& c) { return c.get() == &component; });
    if (found != owned.end()) owned.erase(found);
  }

  // Works in two parts. The loop marks the tree and runs the callbacks while all of it still
  // exists; then the lists are cleared, the root is unhooked from its parent, and the objects are
  // freed.
  static void DestroyTree(GameObject& root) {
    if (root.destroying_) return;
    const ObjectId rootId = root.GetInstanceID();
    // Callbacks may hang new children under the dying tree: repeat until a pass finds none.
    Scratch<GameObject*> tree;
    Scratch<GameObject*> fresh;
    State& s = S();
    bool treeKept = false;
    for (;;) {
      tree->clear();
      CollectTree(root, *tree);
      fresh->clear();
      for (GameObject* object : *tree) {
        // Objects handled in an earlier pass are already marked, so only newly hung ones get
        // callbacks.
        if (!object->destroying_) fresh->push_back(object);
      }
      if (fresh->empty()) break;
      const std::size_t editsBefore = s.treeEdits;
      for (GameObject* object : *fresh) {
        // The whole batch is marked before the first callback. Attach then refuses new components
        // and DestroyComponent returns at once for the marked ones, so the component lists hold
        // still during the loops below.
        object->destroying_ = true;
        for (auto& component : object->components_) component->destroying_ = true;
      }
      // All OnDisable first, then all OnDestroy, each in tree order.
      for (GameObject* object : *fresh) {
        for (std::size_t i = 0; i < object->components_.size(); ++i) {
          if (auto* behaviour = AsBehaviour(object->components_[i].get())) {
            Lifecycle::Disable(*behaviour);
          }
        }
      }
      for (GameObject* object : *fresh) {
        for (std::size_t i = 0; i < object->components_.size(); ++i) {
          auto* behaviour = AsBehaviour(object->components_[i].get());
          if (behaviour != nullptr && behaviour->awakeCalled_) {
            CallbackScope scope;
            GuardCallback(*behaviour, "OnDestroy", [&] { behaviour->OnDestroy(); });
          }
        }
      }
      // Callbacks that changed no child list cannot have hung anything new under the tree.
      if (s.treeEdits == editsBefore) {
        // `tree` still matches the hierarchy, which saves collecting it again.
        treeKept = true;
        break;
      }
    }
    if (!ObjectTable::IsAlive(rootId)) return;

    if (!treeKept) {
      tree->clear();
      CollectTree(root, *tree);
    }
    for (GameObject* object : *tree) {
      for (auto& component : object->components_) {
        // Every behaviour leaves the lists before any object is freed, so no list is left with a
        // pointer to freed memory.
        if (auto* behaviour = AsBehaviour(component.get())) {
          if (behaviour->routineCount_ > 0) RoutineScheduler::StopOwner(behaviour->GetInstanceID());
          s.behaviours[behaviour->updateIndex_] = nullptr;
          ++s.nullBehaviours;
          UnlistFramePhases(*behaviour);
        }
      }
    }
    // Only the root needs unhooking: links further down lead to objects that go with it. Without
    // this the parent would keep a pointer to a freed transform.
    if (Transform* parent = root.transform_->parent_) {
      auto& siblings = parent->children_;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), root.transform_), siblings.end());
      root.transform_->parent_ = nullptr;
      ++s.treeEdits;
      root.transform_->Invalidate();
    }
    // Backwards through a parent-first list, so children are freed before their parents. Ids are
    // unregistered before the reset, so they no longer resolve by the time the memory goes.
    for (auto it = tree->rbegin(); it != tree->rend(); ++it) {
      GameObject* object = *it;
      for (auto& component : object->components_) ObjectTable::Unregister(component->GetInstanceID());
      ObjectTable::Unregister(object->GetInstanceID());
      --s.liveObjects;
      s.objects[object->worldIndex_].reset();
      ++s.nullObjects;
    }
  }
};

// Only notes the request. An object queued twice is destroyed once, because its id resolves to
// null the second time. A zero or negative delay puts it in the next flush.
void World::QueueDestroy(Object* object, float delay) {
  SIXTHS_ASSERT_MAIN_THREAD();
  if (object == nullptr) return;
  if (Kinds::IsTransform(object)) {
    Debug::LogError("Destroy: a Transform cannot be destroyed on its own; destroy its GameObject instead");
    return;
  }
  if (delay > 0.f) {
    // Asked for at time 10 with a delay of 2, it falls due at 12.
    S().delayedDestroys.push_back({object->GetInstanceID(), Time::timeAsDouble() + delay});
    return;
  }
  S().destroyQueue.push_back(object->GetInstanceID());
}

void World::DestroyNow(Object* object) {
  SIXTHS_ASSERT_MAIN_THREAD();
  if (object == nullptr) return;
  // Takes effect before returning, so the caller's pointer is no longer valid afterwards. The
  // transform test must come before the cast to Component, which would accept a transform too.
  if (auto* gameObject = Kinds::AsGameObject(object)) {
    Destroyer::DestroyTree(*gameObject);
  } else if (Kinds::IsTransform(object)) {
    Debug::LogError("DestroyImmediate: a Transform cannot be destroyed on its own; destroy its GameObject instead");
  } else if (auto* component = dynamic_cast<Component*>(object)) {
    Destroyer::DestroyComponent(*component);
  }
}

void World::PromoteDueDestroys() {
  auto& delayed = S().delayedDestroys;
  auto& queue = S().destroyQueue;
  // The small allowance counts a request as due when its time lies just past the clock, so
  // rounding does not push it to a later frame.
  const double now = Time::timeAsDouble() + RoutineScheduler::TIME_EPSILON;
  // Due ones join the queue in the order they were asked for; the rest keep theirs.
  std::size_t kept = 0;
  // Filters in place. With times 5, 1 and 7 and the clock at 3, the 1 is queued while 5 and 7 move
  // to slots 0 and 1. `kept` never passes `i`, so no unread entry is overwritten.
  for (std::size_t i = 0; i < delayed.size(); ++i) {
    if (delayed[i].time > now) {
      delayed[kept++] = delayed[i];
    } else {
      queue.push_back(delayed[i].id);
    }
  }
  delayed.resize(kept);
}

void World::FlushDestroyQueue() {
  auto& queue = S().destroyQueue;
  // OnDestroy may queue more; those go in the same flush.
  while (!queue.empty()) {
    Scratch<ObjectId> batch;
    // Swapping leaves the queue empty, so callbacks can add to it while this batch is walked; the
    // outer loop then picks up what they added.
    batch->swap(queue);
    for (ObjectId id : *batch) DestroyNow(ObjectTable::Resolve(id));
  }
}

// Takes a game object or one of its components. DestroySceneObjects reads the mark on roots only,
// so a marked tree later hung under an unmarked root goes with that root.
void World::MarkDontDestroyOnLoad(Object* object) {
  if (object == nullptr) return;
  GameObject* gameObject = Kinds::AsGameObject(object);
  if (gameObject == nullptr) {
    if (auto* component = dynamic_cast<Component*>(object)) gameObject = component->gameObject();
  }
  if (gameObject == nullptr) return;
  // Survival is decided per tree, so the mark goes to the root.
  gameObject->transform()->root()->gameObject()->dontDestroyOnLoad_ = true;
}

// Moves entries to new positions, so it must not run while one of these lists is being walked by
// index.
void World::Compact() {
  State& s = S();
  if (WorthCompactingRarelyWalked(s.nullObjects, s.objects.size())) CompactObjects();
  if (WorthCompactingRarelyWalked(s.nullBehaviours, s.behaviours.size())) CompactBehaviours();
  for (int phase = 0; phase < 2; ++phase) {
    if (WorthCompacting(s.nullFramePhase[phase], s.framePhase[phase].size())) CompactFramePhase(phase);
  }
}

void World::CompactObjects() {
  State& s = S();
  std::erase_if(s.objects, [](const std::unique_ptr<GameObject>& o) { return !o; });
  // DestroyTree empties a slot by its stored index; a stale index would free some other object.
  for (std::size_t i = 0; i < s.objects.size(); ++i) s.objects[i]->worldIndex_ = i;
  s.nullObjects = 0;
}

void World::CompactBehaviours() {
  State& s = S();
  std::erase(s.behaviours, nullptr);
  // Destruction writes null at this index, so it has to follow the entry to its new place.
  for (std::size_t i = 0; i < s.behaviours.size(); ++i) s.behaviours[i]->updateIndex_ = i;
  s.nullBehaviours = 0;
}

void World::CompactFramePhase(int phase) {
  State& s = S();
  auto& list = s.framePhase[phase];
  std::erase(list, nullptr);
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->framePhaseIndex_[phase] = i;
  s.nullFramePhase[phase] = 0;
}

void World::UnlistFramePhases(Behaviour& behaviour) {
  State& s = S();
  for (int phase = 0; phase < 2; ++phase) {
    // The flag makes a second call harmless: the slot may belong to another behaviour by then, and
    // the null would be counted twice.
    if (!behaviour.framePhaseListed_[phase]) continue;
    behaviour.framePhaseListed_[phase] = false;
    s.framePhase[phase][behaviour.framePhaseIndex_[phase]] = nullptr;
    ++s.nullFramePhase[phase];
  }
}

// ---------------------------------------------------------------------------------------------- copies

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
  // The copy is made in stages: check that everything can be copied, make the objects with their
  // transforms, reserve ids for the other components, clone them, place the root, and wake the
  // result last. The checks come first so that a refusal leaves nothing half made.
  SIXTHS_ASSERT_MAIN_THREAD();
  // The tree in depth-first order, each entry with the index of its parent's entry (-1: the root).
  Scratch<const GameObject*> sources;
  Scratch<int> parentOf;
  CollectTree(original, *sources, *parentOf, -1);
  for (const GameObject* source : *sources) {
    for (const auto& component : source->components_) {
      if (component->cloner_ == nullptr) {
        Debug::LogError(fmt::format(
            "Instantiate: cannot copy '{}': its component {} on '{}' has no copy constructor; give it one or "
            "build the object in code",
            original.name(), TypeRegistry::NameOf(*component), source->name()));
        return nullptr;
      }
    }
  }
  if (parent != nullptr && parent->gameObject()->destroying_) {
    Debug::LogError(fmt::format("Instantiate: the parent '{}' is being destroyed", parent->gameObject()->name()));
    return nullptr;
  }

  State& s = S();
  const std::size_t count = sources->size();
  Scratch<std::pair<ObjectId, ObjectId>> remap;
  Scratch<GameObject*> copies;
  for (std::size_t i = 0; i < count; ++i) {
    const GameObject* source = (*sources)[i];
    // Only the root's name changes: "Enemy" becomes "Enemy(Clone)", while its children keep their
    // names.
    GameObject* copy =
        NewObject(i == 0 ? source->name() + "(Clone)" : source->name(), false, source->components_.size());
    copy->transform_->children_.reserve(source->transform_->children_.size());
    // Keeps Attach from waking components one by one while the rest of the tree is still missing.
    copy->wakeDeferred_ = true;
    copy->activeSelf_ = source->activeSelf_;
    copy->transform_->CopyPlacementFrom(*source->transform_);
    remap->emplace_back(source->GetInstanceID(), copy->GetInstanceID());
    remap->emplace_back(source->transform_->GetInstanceID(), copy->transform_->GetInstanceID());
    if (i > 0) {
      // Parents come before children in `sources`, so the parent's copy is already in `copies`.
      Transform* copiedParent = (*copies)[static_cast<std::size_t>((*parentOf)[i])]->transform_;
      copy->transform_->parent_ = copiedParent;
      copiedParent->children_.push_back(copy->transform_);
    }
    copies->push_back(copy);
  }
  // Ids first, so that Refs between copied components can be pointed at the copies while copying.
  Scratch<ObjectId> reserved;
  for (const GameObject* source : *sources) {
    // Objects and components are visited in the same order as in the cloning loop below, where
    // `next` hands the ids out again. Both loops skip the transform at index 0, which was mapped
    // above; changing one order means changing the other.
    for (std::size_t i = 1; i < source->components_.size(); ++i) {
      ObjectId id = ObjectTable::Reserve();
      remap->emplace_back(source->components_[i]->GetInstanceID(), id);
      reserved->push_back(id);
    }
  }
  std::sort(remap->begin(), remap->end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Points at a borrowed list, so it is set back to null once cloning is done and before the list
  // is returned.
  detail::cloneRemap = &*remap;
  std::size_t next = 0;
  for (std::size_t at = 0; at < count; ++at) {
    const GameObject* source = (*sources)[at];
    GameObject* copy = (*copies)[at];
    // NewObject made a plain Transform; a derived one is cloned and put in its place. The id stays
    // the same, so the pair already in `remap` still holds.
    if (typeid(*source->transform_) != typeid(Transform)) {
      auto clone = source->transform_->cloner_(*source->transform_);
      std::unique_ptr<Transform> asTransform(static_cast<Transform*>(clone.release()));
      ReplaceTransform(*copy, std::move(asTransform), source->transform_->cloner_);
    }
    for (std::size_t i = 1; i < source->components_.size(); ++i) {
      const auto& component = source->components_[i];
      std::unique_ptr<Component> clone = component->cloner_(*component);
      // Must precede Attach, which reads the bits to choose the frame-phase lists.
      clone->framePhases_ = component->framePhases_;  // same class, same frame phases
      Attach(*copy, std::move(clone), component->cloner_, (*reserved)[next++]);
    }
  }
  detail::cloneRemap = nullptr;

  GameObject* root = copies->front();
  Transform* rootTransform = root->transform_;
  // Under a parent, the copied local placement now counts relative to that parent, and everything
  // cached below has to be worked out anew.
  if (parent != nullptr) {
    rootTransform->parent_ = parent;
    parent->children_.push_back(rootTransform);
    ++s.treeEdits;
    rootTransform->InvalidateTree();
  } else {
    // Without a parent, local and world placement are the same, so the original's world values go
    // in. An original at local (1, 0) under an unrotated, unscaled parent at (10, 0) gives a copy
    // at (11, 0).
    rootTransform->SetLocalPosition(original.transform_->position());
    rootTransform->SetLocalRotation(original.transform_->rotation());
    rootTransform->SetLocalScale(original.transform_->lossyScale());
  }
  // A root copy without a parent keeps the original's world placement instead.
  for (std::size_t i = parent == nullptr ? 1 : 0; i < count; ++i) {
    (*copies)[i]->transform_->CopyLayoutFrom(*(*sources)[i]->transform_);
  }
  // Runs parents first, so the flag read from above is already final, either here or in the given
  // parent.
  for (GameObject* copy : *copies) {
    Transform* up = copy->transform_->parent_;
    copy->activeInHierarchy_ = copy->activeSelf_ && (up == nullptr || up->gameObject()->activeInHierarchy_);
  }
  // Inside a scene assembly the copies wake with the rest of the scene.
  if (s.assemblyDepth > 0) return root;
  // The flags of all copies are cleared before the first one wakes, so an Awake that adds a
  // component to another copy is not held back. Ids are noted now because any of these callbacks
  // may destroy copies.
  Scratch<ObjectId> ids;
  for (GameObject* copy : *copies) {
    copy->wakeDeferred_ = false;
    ids->push_back(copy->GetInstanceID());
  }
  for (ObjectId id : *ids) {
    GameObject* copy = ObjectOf(id);
    if (copy != nullptr && CanWake(*copy) && !copy->wakeDeferred_) Lifecycle::WakeObject(*copy);
  }
  // Null when a callback destroyed the root copy while it was waking, so callers must allow for
  // that.
  return ObjectOf(ids->front());
}

// ---------------------------------------------------------------------------------------------- phases

void World::RunStarts() {
  auto& pending = S().pendingStart;
  // By index: a Start may enable or create behaviours, whose Start then runs in this same phase.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    // The cast relies on QueueStart being the one place that fills this list, with ids of
    // behaviours only.
    auto* behaviour = static_cast<Behaviour*>(ObjectTable::Resolve(pending[i]));
    if (behaviour == nullptr) continue;
    // Cleared even when Start is skipped below. A behaviour disabled before its Start drops out
    // here and is queued again by its next OnEnable.
    behaviour->startQueued_ = false;
    if (behaviour->startCalled_ || !behaviour->enableCalled_ || behaviour->IsBeingDestroyed()) continue;
    behaviour->startCalled_ = true;
    CallbackScope scope;
    GuardCallback(*behaviour, "Start", [&] { behaviour->Start(); });
  }
  // Emptied after the loop, since removing entries inside it would shift the indices.
  pending.clear();
}

void World::RunFramePhase(int phase) {
  auto& list = S().framePhase[phase];
  // By index: callbacks may add behaviours (they wait for their Start) or destroy others (their
  // entries turn null).
  for (std::size_t i = 0; i < list.size(); ++i) {
    Behaviour* behaviour = list[i];
    // Start comes before the first Update: a behaviour created during this phase may be reached by
    // the loop but is passed over until RunStarts has served it.
    if (behaviour == nullptr || !behaviour->startCalled_ || !behaviour->enableCalled_ || behaviour->IsBeingDestroyed()) {
      continue;
    }
    CallbackScope scope;
    // Phase 0 is Update and 1 is LateUpdate, matching the bits tested in Attach.
    if (phase == 0) {
      GuardCallback(*behaviour, "Update", [&] { behaviour->Update(); });
    } else {
      GuardCallback(*behaviour, "LateUpdate", [&] { behaviour->LateUpdate(); });
    }
  }
}

void World::MergeNextDue(FrameDue& due) {
  const State& s = S();
  if (!s.pendingStart.empty() || !s.destroyQueue.empty()) {
    due = FrameDue::Now();
    return;
  }
  for (const auto& list : s.framePhase) {
    for (const Behaviour* behaviour : list) {
      if (behaviour == nullptr || !behaviour->startCalled_ || !behaviour->enableCalled_ || behaviour->IsBeingDestroyed()) {
        continue;
      }
      due.Merge(behaviour->UpdateDue());
      if (due.IsNow()) return;
    }
  }
}

void World::MergeDelayedDestroys(FrameDue& due) {
  for (const DelayedDestroy& delayed : S().delayedDestroys) due.Merge(FrameDue::AtGameTime(delayed.time));
}

void World::RunUpdates() { RunFramePhase(0); }

void World::RunLateUpdates() { RunFramePhase(1); }

// ---------------------------------------------------------------------------------------------- scenes

void World::BeginAssembly() { ++S().assemblyDepth; }

void World::EndAssembly() {
  State& s = S();
  // Assemblies nest, and only the outermost end wakes the objects. An end without a beginning is
  // ignored.
  if (s.assemblyDepth == 0 || --s.assemblyDepth > 0) return;
  std::vector<ObjectId> assembled;
  // Taken out of the shared state first, because a callback below may open an assembly of its own
  // and fill that list again.
  assembled.swap(s.assembled);
  // All flags are cleared before the first wake, so callbacks find the whole scene released and
  // can add or enable components on any of its objects.
  for (ObjectId id : assembled) {
    if (GameObject* object = ObjectOf(id)) object->wakeDeferred_ = false;
  }
  for (ObjectId id : assembled) {
    GameObject* object = ObjectOf(id);
    if (object != nullptr && CanWake(*object) && !object->wakeDeferred_) Lifecycle::WakeObject(*object);
  }
}

// Roots are gathered before anything is destroyed, since callbacks may add objects to the list
// being walked. Objects created by those callbacks are not among the roots and stay.
void World::DestroySceneObjects() {
  std::vector<ObjectId> roots;
  for (const auto& object : S().objects) {
    if (!object || object->template_ || object->destroying_ || object->dontDestroyOnLoad_) continue;
    if (object->transform_->parent_ == nullptr) roots.push_back(object->GetInstanceID());
  }
  for (ObjectId id : roots) {
    if (GameObject* object = ObjectOf(id)) Destroyer::DestroyTree(*object);
  }
}

void World::Clear() {
  State& s = S();
  // Twice: OnDestroy of the first round may make objects (a singleton re-creating itself).
  for (int round = 0; round < 2; ++round) {
    std::vector<ObjectId> roots;
    for (const auto& object : s.objects) {
      // Unlike DestroySceneObjects, this takes templates and objects marked to survive a load as
      // well.
      if (object && object->transform_->parent_ == nullptr) roots.push_back(object->GetInstanceID());
    }
    for (ObjectId id : roots) {
      if (GameObject* object = ObjectOf(id)) Destroyer::DestroyTree(*object);
    }
  }
  // Emptied after the destruction, so that requests made by the dying objects' callbacks are
  // dropped too.
  s.destroyQueue.clear();
  s.delayedDestroys.clear();
  s.pendingStart.clear();
  s.assembled.clear();
  s.assemblyDepth = 0;
  // Called directly, without the thresholds in Compact, so that no null entries remain.
  CompactObjects();
  CompactBehaviours();
  CompactFramePhase(0);
  CompactFramePhase(1);
}

}  // namespace sixths
