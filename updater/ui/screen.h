#pragma once

class QQmlApplicationEngine;

namespace updater {

class HomePageState;
class UiParams;

// Shows the updater's window for `homePage`; false when the QML did not load.
bool loadScreen(QQmlApplicationEngine& engine, HomePageState& homePage, UiParams& uiParams);

}  // namespace updater
