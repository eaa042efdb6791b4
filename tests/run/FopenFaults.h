#pragma once
// Fault injection for the report's reopening. The test binary is linked with
// --wrap=fopen, so the core's calls to fopen come here first.

namespace morvane::test {

// Makes the n-th reopen of an existing report (mode "r+b") from now on fail;
// 0 turns the injection off.
void FailReopen(int n);

}  // namespace morvane::test
