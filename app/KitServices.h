// The kit's services in the game scene: the native popup overlay, Firebase start-up with crash
// reporting, the remote configuration, the social SDK's event logger and sign-in dialog, the
// advertising id getter, the consent flow with its panel, the progress reports and the analytics
// events, and the chain of initialisers that starts the ads manager. GameScene calls Build after
// the board and the interface; each new kit service (ads, consent, analytics) is one more block here.
#pragma once

#include "app/Settings.h"

namespace sixths {

class KitServices {
 public:
  // Makes the services' objects inside the running scene load; they wake with the rest of the scene.
  static void Build(const Settings& settings);

 private:
  // The VPN, consent and app-dependent links that start the ads manager.
  static void BuildInitializerChain(const Settings& settings);
};

}  // namespace sixths
