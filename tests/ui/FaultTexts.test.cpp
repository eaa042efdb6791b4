// The test class lives in its header, where the toolkit's code generator
// reads it; this file only starts the tests.
#include "tests/ui/FaultTexts.test.h"

QTEST_MAIN(TestFaultTexts)
