#pragma once

// Makes every Qt warning of the running test function a failure, except the offscreen
// platform's notes on what it cannot do ("This plugin does not support raise()", "... grabbing
// the keyboard" when a menu opens), which say nothing about the code under test. Call it from
// init(): Qt forgets the rule after each test function. A test that expects a warning still
// names it with QTest::ignoreMessage().
void failOnUnexpectedWarnings();
