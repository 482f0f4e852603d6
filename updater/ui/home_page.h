#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "model/result.h"
#include "model/updater.h"

namespace updater {

// The error view's text after a failed update: the reason and where the log is.
QString updateFailureText(const std::optional<std::string>& message);

// The screen's state: which view shows, its texts, the progress and the confirmation
// dialog. It drives the engine on a worker thread, one step at a time, and takes the
// engine's data over on its own thread when a step is done; the QML only shows it.
class HomePageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(AppState appState READ appState NOTIFY appStateChanged)
  Q_PROPERTY(QString view READ view NOTIFY viewChanged)
  Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
  Q_PROPERTY(double progressFraction READ progressFraction NOTIFY progressChanged)
  Q_PROPERTY(bool progressIndeterminate READ progressIndeterminate NOTIFY progressChanged)
  Q_PROPERTY(QString updatingText READ updatingText NOTIFY appStateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
  Q_PROPERTY(QString availableVersionText READ availableVersionText NOTIFY dataChanged)
  Q_PROPERTY(QString localVersionText READ localVersionText NOTIFY dataChanged)
  Q_PROPERTY(QString changeLog READ changeLog NOTIFY dataChanged)
  Q_PROPERTY(bool confirmationOpen READ confirmationOpen NOTIFY confirmationOpenChanged)

 public:
  enum class AppState { home, connecting, downloading, extracting, error };
  Q_ENUM(AppState)

  // Creates the engine over `path` and starts the first load.
  explicit HomePageState(std::filesystem::path path, UpdaterOptions options = {}, QObject* parent = nullptr);
  ~HomePageState() override;

  QString title() const { return QStringLiteral("Quorin Updater"); }
  AppState appState() const { return appState_; }
  // "connecting", "fetching", "upToDate", "inconsistent", "updateAvailable", "updating",
  // "error", or "empty" while a failed load is being turned into the error view.
  QString view() const;
  double progress() const { return progress_; }
  double progressFraction() const;
  bool progressIndeterminate() const;
  QString updatingText() const;
  QString errorMessage() const { return errorMessage_; }
  QString availableVersionText() const { return availableVersionText_; }
  QString localVersionText() const { return localVersionText_; }
  QString changeLog() const { return changeLog_; }
  bool confirmationOpen() const { return confirmationOpen_; }
  bool busy() const { return busy_; }

  // Loads everything afresh.
  Q_INVOKABLE void refresh();
  // Asks for confirmation; the answer starts the update or returns home.
  Q_INVOKABLE void performUpdate();
  Q_INVOKABLE void answerConfirmation(bool confirmed);

 signals:
  void appStateChanged();
  void viewChanged();
  void progressChanged();
  void errorMessageChanged();
  void dataChanged();
  void confirmationOpenChanged();
  void loadFinished();
  void updateFinished();

 private:
  template <typename Work, typename Done>
  void runStep(Work work, Done done);
  void onLoaded(const Result<bool>& result);
  void onUpdated(const Result<bool>& result);
  void onDownloadProgress(double percent);
  void onExtractProgress(double percent);
  void setAppState(AppState state);
  void setProgress(double percent);
  void setErrorMessage(const QString& message);

  AppState appState_ = AppState::home;
  double progress_ = 0;
  QString errorMessage_ = QStringLiteral("Unknown error");
  std::unique_ptr<Updater> updater_;
  bool loadPending_ = false;
  std::optional<Result<bool>> loadDataResult_;
  UpdateState loadedState_ = UpdateState::dataNotLoaded;
  QString availableVersionText_;
  QString localVersionText_;
  QString changeLog_;
  bool confirmationOpen_ = false;
  bool busy_ = false;
  std::thread worker_;
};

}  // namespace updater
