// Binding units queued at the module's load run at the first use of either registry, in order, once.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "soap/DeferredRegistration.h"
#include "soap/InvokeRegistry.h"
#include "soap/TypeRegistry.h"

namespace {

std::vector<int> ran;

TEST(DeferredRegistration, QueuedUnitsRunInOrderAtTheFirstUseOfARegistryAndOnce) {
  ran.clear();
  soap::RegisterOnFirstUse(+[] {
    ran.push_back(1);
    soap::RemClassRegistry();  // a unit registers through the registries it is run from
  });
  soap::RegisterOnFirstUse(+[] { ran.push_back(2); });
  EXPECT_TRUE(ran.empty());
  soap::InvRegistry();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  soap::RemClassRegistry();
  soap::InvRegistry();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(DeferredRegistration, AFailingUnitIsReportedAtThatUseAndTheRestRunAtTheNext) {
  ran.clear();
  soap::RegisterOnFirstUse(+[] { ran.push_back(1); });
  soap::RegisterOnFirstUse(+[] { throw std::runtime_error("registration refused"); });
  soap::RegisterOnFirstUse(+[] { ran.push_back(3); });
  EXPECT_THROW(soap::RemClassRegistry(), std::runtime_error);
  EXPECT_EQ(ran, (std::vector<int>{1}));
  soap::RemClassRegistry();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

}  // namespace
