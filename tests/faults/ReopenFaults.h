#pragma once
// Faults injected into the report's reopening for section 2 or 3. The test
// binary is linked with --wrap=open, so the writer's calls to open come here
// first.

#include <functional>

namespace morvane::test {

// Makes the n-th reopen of a report from now on fail (EACCES); 0 turns it off.
void FailReopen(int n);

// Runs `action` once, just before the n-th reopen of a report from now on
// (between two sections); 0 turns it off.
void BeforeReopen(int n, std::function<void()> action);

}  // namespace morvane::test
