#pragma once
// What the cloud client tests share: a recorder of every callback and a stepper that lets real
// time pass between frames (the clients' time-outs are in real time).
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/cloud/CloudClient.h"
#include "engine/testing/Harness.h"

/// Every answer a test's requests received, in arrival order.
struct Answers {
  std::vector<std::string> log;
  std::vector<engine::cloud::CloudError> errors;
  engine::cloud::CloudClient::ErrorCallback Error(const std::string& name) {
    return [this, name](const engine::cloud::CloudError& e) {
      log.push_back(name + ":error:" + engine::cloud::ErrorCodeName(e.code));
      errors.push_back(e);
    };
  }
};

/// Steps frames, sleeping a little between them, until the condition holds (at most ~10 s).
inline bool StepUntilReal(engine::testing::Harness& h, const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    h.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}
