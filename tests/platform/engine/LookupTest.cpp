/*
 * Checks how live objects, components and types are found, messaged and cloned. The registrations
 * at namespace scope run before the tests, so TypeRegistry already knows the small types declared
 * here when a test looks them up by name. Tests build GameObjects under EngineFixture, query them
 * through GameObject, Object or TypeRegistry, and compare the pointers that come back. The
 * expected search counts hold only while no matching objects from another test are alive. The
 * cloning tests use templates, which are searchable only through FindObjectsOfTypeAll and do not
 * wake, as sources for live copies.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "support/EngineFixture.h"
#include "support/Probe.h"

namespace sixths::testing {
namespace {

using ::testing::ElementsAre;

// Deliberately not derived from Behaviour, so finding a component by this type needs a cast across
// to a second base class.
class IService {
 public:
  virtual ~IService() = default;
  virtual std::string Answer() const = 0;
};

class BaseService : public Behaviour {};
class Service : public BaseService, public IService {
 public:
  std::string Answer() const override { return "service"; }
};
namespace other {
// Shares its simple name with the Service above, which makes a lookup of "Service" ambiguous on
// purpose.
class Service : public Behaviour {};
}  // namespace other
class Uncopyable : public Behaviour {
 public:
  // Declaring any constructor, even a deleted one, removes the implicit default constructor, and
  // AddComponent with no arguments needs it.
  Uncopyable() = default;
  Uncopyable(const Uncopyable&) = delete;
};

const TypeRegistration<BaseService> baseRegistration{"BaseService", "Test"};
// The second template argument is the base that TypeInfo::base() reports. Keep this line above the
// next registration: both use the simple name "Service", and the registry test expects this one to
// win.
const TypeRegistration<Service, BaseService> serviceRegistration{"Service", "Test"};
const TypeRegistration<other::Service> otherRegistration{"Service", "Other"};
// Registered so it can be searched for by name, although an abstract type can never be created as
// a component.
const TypeRegistration<IService> interfaceRegistration{"IService", "Test"};

class LookupTest : public EngineFixture {
 protected:
  // Probe components receive a pointer to this recorder and write their lifecycle events into it.
  EventRecorder rec;
};

// Three Service components exist in different states: inactive, active and on a template. The
// plain search counts 1, passing true adds the inactive one for 2, and FindObjectsOfTypeAll adds
// the template's for 3.
TEST_F(LookupTest, FindObjectOfTypeSeesActiveObjectsAndDerivedTypes) {
  GameObject* off = GameObject::Create("off");
  off->AddComponent<Service>();
  off->SetActive(false);
  GameObject* on = GameObject::Create("on");
  auto* service = on->AddComponent<Service>();
  GameObject* templateObject = GameObject::CreateTemplate("template");
  templateObject->AddComponent<Service>();

  EXPECT_EQ(Object::FindObjectOfType<BaseService>(), service);
  EXPECT_EQ(Object::FindObjectsOfType<Service>().size(), 1u);
  EXPECT_EQ(Object::FindObjectsOfType<Service>(true).size(), 2u);
  EXPECT_EQ(Object::FindObjectsOfTypeAll<Service>().size(), 3u);
  EXPECT_EQ(on->GetComponent<IService>()->Answer(), "service");
  Ref<IService> byInterface = on->GetComponent<IService>();
  EXPECT_TRUE(byInterface);
  Object::Destroy(on);
  // The Ref is checked after a full frame, once the destruction has taken effect.
  StepFrames(1);
  EXPECT_FALSE(byInterface);
  // The inactive and template services still exist here, so null shows that the default search
  // skips both.
  EXPECT_EQ(Object::FindObjectOfType<Service>(), nullptr);
}

TEST_F(LookupTest, FindByNameOnlySeesActiveObjectsAndFollowsPaths) {
  GameObject* screen = GameObject::Create("Screen");
  GameObject* text = GameObject::Create("Text", screen->transform());
  // A decoy with the same name; Find has to pass over it and return the live object.
  GameObject::CreateTemplate("Text");
  EXPECT_EQ(GameObject::Find("Text"), text);
  EXPECT_EQ(GameObject::Find("Screen/Text"), text);
  EXPECT_EQ(GameObject::Find("Screen/Nothing"), nullptr);
  // Only the parent is switched off. The child disappears from Find as well, because activity
  // counts through the whole hierarchy.
  screen->SetActive(false);
  EXPECT_EQ(GameObject::Find("Text"), nullptr);
}

TEST_F(LookupTest, GetComponentInChildrenHonoursInactiveChildren) {
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child", root->transform());
  auto* service = child->AddComponent<Service>();
  child->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Service>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Service>(true), service);
  // The search starts at the component's own object, so it yields the child's transform and not
  // the root's, even though the child is inactive.
  EXPECT_EQ(service->GetComponentInParent<Transform>(), child->transform());
}

TEST_F(LookupTest, TypeRegistryFindsTypesByClassName) {
  const TypeInfo* found = TypeRegistry::Find("Service");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->fullName, "Test.Service");  // the first registered of the two
  EXPECT_EQ(TypeRegistry::FindFull("Other.Service")->type, std::type_index(typeid(other::Service)));
  EXPECT_EQ(TypeRegistry::Find("Nothing"), nullptr);
  EXPECT_TRUE(TypeRegistry::IsA(*found, *TypeRegistry::Find("BaseService")));
  // IsA goes one way: a Service is a BaseService, but not the reverse.
  EXPECT_FALSE(TypeRegistry::IsA(*TypeRegistry::Find("BaseService"), *found));
  EXPECT_EQ(found->base(), TypeRegistry::Find("BaseService"));

  GameObject* object = GameObject::Create("holder");
  Component* made = TypeRegistry::AddComponent(*object, *found);
  ASSERT_NE(dynamic_cast<Service*>(made), nullptr);
  // Service was registered with BaseService as its only base, so the match with IService has to
  // come from the object itself.
  EXPECT_TRUE(TypeRegistry::IsInstance(*made, *TypeRegistry::Find("IService")));
  EXPECT_EQ(TypeRegistry::FindObjectOfType(*TypeRegistry::Find("IService")), made);
  EXPECT_EQ(TypeRegistry::FindObjectsOfType(*TypeRegistry::Find("BaseService")).size(), 1u);
  // An interface cannot be constructed, so adding it by type yields null instead of a component.
  EXPECT_EQ(TypeRegistry::AddComponent(*object, *TypeRegistry::Find("IService")), nullptr);
  // The pointer equals the one from Find, so a type can be compared by the address of its
  // TypeInfo.
  EXPECT_EQ(TypeRegistry::OfObject(*made), found);
}

// Equal simple names resolve by layer, then source path, then line, whatever order the registrations
// ran in (static initialisation follows the link order).
TEST_F(LookupTest, FirstMatchDoesNotDependOnRegistrationOrder) {
  struct TwinA {};
  struct TwinB {};
  struct TwinC {};
  struct TwinD {};
  // Registered first yet ranked last, since the tests layer comes after kit and platform.
  TypeRegistry::Register<TwinA>("LinkOrderTwin", "Tests", "tests/engine/Late.cpp", 1);
  TypeRegistry::Register<TwinB>("LinkOrderTwin", "Kit", "kit/b/Later.cpp", 30);
  EXPECT_EQ(TypeRegistry::Find("LinkOrderTwin")->fullName, "Kit.LinkOrderTwin");  // a layer before tests
  // The path "kit/b" sorts before "platform/z", so a platform winner shows that the layer is
  // compared before the path.
  TypeRegistry::Register<TwinC>("LinkOrderTwin", "PlatformLow", "platform/z/Late.cpp", 20);
  TypeRegistry::Register<TwinD>("LinkOrderTwin", "PlatformHigh", "platform/z/Late.cpp", 10);
  EXPECT_EQ(TypeRegistry::Find("LinkOrderTwin")->fullName, "PlatformHigh.LinkOrderTwin");  // same file: line
  EXPECT_EQ(TypeRegistry::FindFull("Tests.LinkOrderTwin")->type, std::type_index(typeid(TwinA)));
}

TEST_F(LookupTest, SendMessageReachesRegisteredHandlers) {
  struct Receiver : Behaviour {
    std::string got;
    void Awake() override {
      // The handler stores the text in a std::string because a string_view does not own its
      // characters. Awake has run by the time AddComponent returns, so the message sent below
      // finds the handler.
      RegisterMessage("SubmitGaid", [this](std::string_view value) { got = value; });
    }
  };
  auto* receiver = GameObject::Create("GAIDGetter")->AddComponent<Receiver>();
  EXPECT_TRUE(GameObject::Find("GAIDGetter")->SendMessage("SubmitGaid", "abc"));
  EXPECT_EQ(receiver->got, "abc");
  EXPECT_FALSE(receiver->gameObject()->SendMessage("SubmitError", "x"));
  EXPECT_TRUE(LogContains("SendMessage SubmitError has no receiver on 'GAIDGetter'"));
}

TEST_F(LookupTest, InstantiateCopiesTheTreeAndPointsInnerRefsAtTheCopy) {
  // Has no copy constructor of its own, so the implicit one copies the Refs and the value member
  // by member.
  struct Linked : Behaviour {
    Ref<GameObject> child;
    Ref<GameObject> outside;
    int value = 0;
  };
  GameObject* outside = GameObject::Create("outside");
  GameObject* original = GameObject::CreateTemplate("piece");
  original->transform()->SetLocalScale({2.f, 2.f, 1.f});
  GameObject* child = GameObject::Create("sixth", original->transform());
  child->transform()->SetLocalRotation(60.f);
  auto* linked = original->AddComponent<Linked>();
  linked->child = child;
  linked->outside = outside;
  linked->value = 7;
  // Update events are turned off so that the recorder holds only the lifecycle calls compared
  // below.
  child->AddComponent<Probe>(&rec, "sixth")->recordUpdates = false;
  EXPECT_TRUE(rec.events().empty());  // templates never wake

  GameObject* parent = GameObject::Create("slot");
  // The parent is a live object, and the copy must come out live as well although its source is a
  // template.
  GameObject* copy = Object::Instantiate(*original, parent->transform());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "piece(Clone)");
  EXPECT_FALSE(copy->isTemplate());
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_EQ(copy->transform()->parent(), parent->transform());
  EXPECT_EQ(copy->transform()->localScale(), Vector3(2.f, 2.f, 1.f));
  auto* copied = copy->GetComponent<Linked>();
  EXPECT_EQ(copied->value, 7);
  // The source's Ref named the template's child; the copy's must name the copied child, or changes
  // through it would reach the template.
  EXPECT_EQ(copied->child.Get(), copy->transform()->GetChild(0)->gameObject());
  // This object lies outside the copied tree, so its Ref is carried over unchanged.
  EXPECT_EQ(copied->outside.Get(), outside);
  EXPECT_EQ(copy->transform()->GetChild(0)->localRotation(), 60.f);
  EXPECT_THAT(rec.events(), ElementsAre("sixth.Awake", "sixth.OnEnable"));

  // Instantiating a component clones its whole GameObject and returns the matching component of
  // the clone. With no parent given, the clone becomes a root.
  Linked* viaComponent = Object::Instantiate(*linked);
  ASSERT_NE(viaComponent, nullptr);
  EXPECT_EQ(viaComponent->gameObject()->transform()->parent(), nullptr);
}

// A hand-written copy constructor that assigns or converts its Refs gets the same redirection to the
// copy's own objects as the default one.
TEST_F(LookupTest, InstantiatePointsAssignedAndConvertedRefsAtTheCopy) {
  struct Assigning : Behaviour {
    Ref<GameObject> child;
    Ref<Probe> probe;
    Ref<Behaviour> probeAsBase;
    Ref<GameObject> outside;
    Assigning() = default;
    // Only the base is copied in the initialiser list. The Refs start out empty and are assigned
    // in the body, so redirection has to work in assignment too.
    Assigning(const Assigning& other) : Behaviour(other) {
      child = other.child;
      probe = other.probe;
      // Converts Ref<Probe> to Ref<Behaviour>. The test never sets probeAsBase on the source, so
      // the value checked on the copy can only come from this line.
      probeAsBase = other.probe;
      outside = other.outside;
    }
  };
  GameObject* outside = GameObject::Create("outside");
  GameObject* original = GameObject::CreateTemplate("piece");
  GameObject* child = GameObject::Create("sixth", original->transform());
  auto* assigning = original->AddComponent<Assigning>();
  assigning->child = child;
  assigning->probe = child->AddComponent<Probe>(&rec, "sixth");
  assigning->outside = outside;

  GameObject* copy = Object::Instantiate(*original);
  ASSERT_NE(copy, nullptr);
  auto* copied = copy->GetComponent<Assigning>();
  GameObject* copiedChild = copy->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(copied->child.Get(), copiedChild);
  EXPECT_EQ(copied->probe.Get(), copiedChild->GetComponent<Probe>());
  EXPECT_EQ(copied->probeAsBase.Get(), copiedChild->GetComponent<Probe>());
  EXPECT_EQ(copied->outside.Get(), outside);
  // Outside a copy, assignment keeps the object it was given.
  Ref<GameObject> plain;
  plain = assigning->child;
  EXPECT_EQ(plain.Get(), child);
}

TEST_F(LookupTest, InstantiateRefusesAComponentThatCannotBeCopied) {
  GameObject* original = GameObject::Create("odd");
  original->AddComponent<Uncopyable>();
  // Counted before the attempt so that a refused copy can be shown to leave no partly built
  // objects in the world.
  const std::size_t before = World::ObjectCount();
  EXPECT_EQ(Object::Instantiate(*original), nullptr);
  EXPECT_EQ(World::ObjectCount(), before);
  EXPECT_TRUE(LogContains(
      "Instantiate: cannot copy 'odd': its component Uncopyable on 'odd' has no copy constructor; give it one or build "
      "the object in code"));
}

}  // namespace
}  // namespace sixths::testing
