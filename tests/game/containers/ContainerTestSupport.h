#pragma once
// The stored test classes and a check of the containers' errors.
#include <gtest/gtest.h>

#include <string>

#include "framework/SR.h"
#include "framework/SerializableDictionary.h"
#include "framework/SerializableLookup.h"

/// The stored dictionary of the tests: string keys, int values.
class TestDictionary : public com::zorbel::vornaks::SerializableDictionary<std::string, int> {
 public:
  using SerializableDictionary::SerializableDictionary;
};

/// The stored lookup of the tests: string keys, int elements.
class TestLookup : public com::zorbel::vornaks::SerializableLookup<std::string, int> {
 public:
  using SerializableLookup::SerializableLookup;
};

/// Runs fn and checks that it throws E with that message name and parameter.
template <class E, class Fn>
void ExpectError(Fn fn, const std::string& message, const std::string& param = "") {
  try {
    fn();
    ADD_FAILURE() << "expected the error " << message;
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), message);
    EXPECT_EQ(e.ParamName(), param);
    EXPECT_EQ(std::string(e.what()), param.empty() ? message : message + " (Parameter '" + param + "')");
  }
}
