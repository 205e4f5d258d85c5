// An advertising-id plugin that records each request. The test answers the last one itself with
// Answer, or sets `answerWith` to have every request answered with that id at the next frame, as the
// real plugin does, by the engine message to the named object.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/IAdvertisingIdPlugin.h"

namespace sixths::test {

class ScriptedAdvertisingIdPlugin final : public IAdvertisingIdPlugin {
 public:
  void GetGaid(const PlatformActivity& activity, const std::string& objectName) override {
    requests.push_back(activity.Name() + " -> " + objectName);
    lastObject = objectName;
    if (!answerWith) return;
    due_->push_back({objectName, *answerWith});
    if (!polling_) {
      polling_ = true;
      // The queue, not the plugin, is captured: the hook may outlive the plugin until Engine::Reset.
      Engine::AddPollHook([due = due_] {
        while (!due->empty()) {
          const auto [object, id] = due->front();
          due->pop_front();
          if (GameObject* target = GameObject::Find(object)) target->SendMessage(SUBMIT_GAID, id);
        }
      });
    }
  }

  // Sends `method` with `text` to the object named in the last request.
  void Answer(const char* method, const std::string& text) const {
    GameObject* target = GameObject::Find(lastObject);
    ASSERT_NE(target, nullptr) << lastObject;
    target->SendMessage(method, text);
  }

  std::optional<std::string> answerWith;
  std::vector<std::string> requests;
  std::string lastObject;

 private:
  struct Due {
    std::string object;
    std::string id;
  };
  std::shared_ptr<std::deque<Due>> due_ = std::make_shared<std::deque<Due>>();
  bool polling_ = false;
};

}  // namespace sixths::test
