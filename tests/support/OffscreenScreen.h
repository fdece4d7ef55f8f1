#pragma once

class QTemporaryDir;

// Gives the offscreen platform one screen of this size (device pixel ratio 1), through a
// screen file written into config, which must outlive the application object. Call before the
// application object exists; false when the file cannot be written.
bool useOffscreenScreen(const QTemporaryDir& config, int width, int height);
