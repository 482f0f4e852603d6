/*
 * Publishes the home page state and UI parameters to QML by name, loads the main window from
 * resources, and reports success when a root object exists.
 */
#include "ui/screen.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QUrl>

#include "model/ui_params.h"
#include "ui/home_page.h"

namespace updater {

bool loadScreen(QQmlApplicationEngine& engine, HomePageState& homePage, UiParams& uiParams) {
  // Set before loading so Main.qml can use these names as soon as it is evaluated.
  engine.rootContext()->setContextProperty(QStringLiteral("homePage"), &homePage);
  engine.rootContext()->setContextProperty(QStringLiteral("uiParams"), &uiParams);
  engine.load(QUrl(QStringLiteral("qrc:/quorin_updater/ui/qml/Main.qml")));
  // An empty root list means the load failed.
  return !engine.rootObjects().isEmpty();
}

}  // namespace updater
