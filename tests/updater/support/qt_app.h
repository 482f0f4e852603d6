#pragma once

#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace updater::testing {

// The process's one application object, off-screen with the software scene graph.
inline QGuiApplication& qtApp() {
  static int argc = 1;
  static char name[] = "quorin_updater_test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

}  // namespace updater::testing
