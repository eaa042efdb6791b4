#pragma once
// Fault injection for saving designs. The test binary is linked with
// --wrap=write,--wrap=fsync,--wrap=rename, so the design layer's calls come
// here first and pass through unless a failure is armed.

namespace morvane::test {

enum class TSaveCall { Write, Fsync, Rename };

// Makes the next call of `call` fail with `error` (an errno value), once.
void FailNextSaveCall(TSaveCall call, int error);

}  // namespace morvane::test
