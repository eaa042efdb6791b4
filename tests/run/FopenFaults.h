#pragma once
// Fault injection for the report's reopening. The test binary is linked with
// --wrap=open, so the writer's calls to open come here first.

#include <functional>

namespace morvane::test {

// Makes the n-th reopen of an existing report (for section 2 or 3) from now
// on fail; 0 turns the injection off.
void FailReopen(int n);

// Runs `action` once, just before the next reopen of a report.
void BeforeReopen(std::function<void()> action);

}  // namespace morvane::test
