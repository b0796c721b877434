// Shared by the window tests: the one QApplication of the test process (on Qt's
// offscreen platform unless the environment names another) and small helpers.
#pragma once

#include <QApplication>
#include <QString>

#include <string>

/// The application object; created on first use.
QApplication& TestApplication();

/// Runs pending events so queued work (timers at 0, deferred layouts) is done.
void ProcessEvents();

/// Folder of the screenshots: <build>/screenshots.
std::string ScreenshotFolder();
