/*
 * Builds the updater's Qt Quick window over a home page rooted one folder above the working
 * folder, with an English (United States) locale and the Basic style, then runs the event loop.
 */
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

#include <filesystem>

#include "model/ui_params.h"
#include "ui/home_page.h"
#include "ui/screen.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorin Updater"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QQuickStyle::setStyle(QStringLiteral("Basic"));

  updater::UiParams uiParams;
  // Started from "updater/linux" under the plug-in root: the base folder is "updater".
  updater::HomePageState homePage(std::filesystem::current_path() / "..");
  QQmlApplicationEngine engine;
  // Exit status 1 when the screen cannot load, before any event loop starts.
  if (!updater::loadScreen(engine, homePage, uiParams)) {
    return 1;
  }
  return QGuiApplication::exec();
}
