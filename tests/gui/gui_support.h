// Shared by the window tests: the one QApplication of the test process (on Qt's
// offscreen platform unless the environment names another) and small helpers.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QString>

#include <functional>
#include <string>

class QWidget;

/// The application object; created on first use.
QApplication& TestApplication();

/// Runs pending events so queued work (timers at 0, deferred layouts) is done.
void ProcessEvents();

/// Folder of the screenshots: <build>/screenshots.
std::string ScreenshotFolder();

/// Runs action on the next modal dialog that appears (polls; generous limit). The
/// poll is returned so that a test that may see no dialog can stop it.
QPointer<QTimer> OnNextModal(std::function<void(QWidget*)> action);
