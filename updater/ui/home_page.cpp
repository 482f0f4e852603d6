/*
 * Backs the updater screen. User actions start Updater steps on one worker thread through runStep,
 * and each result returns as a queued call on this object's thread, where onLoaded or onUpdated
 * copy the engine's data into the shown texts and pick the app state. busy_ keeps a second step
 * from starting while one runs, and view derives the page from appState_, the load flags and the
 * engine's state.
 */
#include "ui/home_page.h"

#include <QMetaObject>

#include <cmath>

#include "ui/change_log.h"

namespace updater {

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QString updateFailureText(const std::optional<std::string>& message) {
  return fromUtf8(message.value_or("An unknown error has occured")) +
         "\nPlease consult the log file in the Resources/plugins/Quorin/updater directory.";
}

HomePageState::HomePageState(std::filesystem::path path, UpdaterOptions options, QObject* parent) : QObject(parent) {
  // The engine calls back on the worker thread; the state changes on ours.
  auto onDownload = [this](double percent) {
    // Queued so the progress setters and their signals run on this object's thread, not the
    // worker's.
    QMetaObject::invokeMethod(this, [this, percent] { onDownloadProgress(percent); }, Qt::QueuedConnection);
  };
  auto onExtract = [this](double percent) {
    QMetaObject::invokeMethod(this, [this, percent] { onExtractProgress(percent); }, Qt::QueuedConnection);
  };
  updater_ = std::make_unique<Updater>(onDownload, onExtract, std::move(path), std::move(options));
  refresh();
}

HomePageState::~HomePageState() {
  if (worker_.joinable()) {
    worker_.join();
  }
}

template <typename Work, typename Done>
void HomePageState::runStep(Work work, Done done) {
  // The thread ends right after posting its result, so this join waits at most for that.
  if (worker_.joinable()) {
    worker_.join();  // the previous step has already reported back
  }
  busy_ = true;
  worker_ = std::thread([this, work, done] {
    Result<bool> result;
    // A throwing step becomes a failed Result, so the completion handler still runs.
    try {
      result = work();
    } catch (const std::exception& e) {
      result = Result<bool>{false, e.what()};
    }
    QMetaObject::invokeMethod(
        this,
        [this, result, done] {
          busy_ = false;
          (this->*done)(result);
        },
        Qt::QueuedConnection);
  });
}

QString HomePageState::view() const {
  switch (appState_) {
    case AppState::connecting: return QStringLiteral("connecting");
    case AppState::downloading:
    case AppState::extracting: return QStringLiteral("updating");
    case AppState::error: return QStringLiteral("error");
    case AppState::home: break;
  }
  // While a load runs, and before the first result, the view is fetching; a failed load shows
  // empty until onLoaded switches to the error state.
  if (loadPending_ || !loadDataResult_) {
    return QStringLiteral("fetching");
  }
  if (loadDataResult_->message) {
    return QStringLiteral("empty");
  }
  switch (loadedState_) {
    case UpdateState::localInconsistency: return QStringLiteral("inconsistent");
    case UpdateState::updateAvailable: return QStringLiteral("updateAvailable");
    case UpdateState::upToDate: return QStringLiteral("upToDate");
    case UpdateState::dataNotLoaded: break;
  }
  return QStringLiteral("empty");
}

// Negative values, such as the engine's -1 for an unknown size, and non-finite ones show an
// indeterminate bar.
bool HomePageState::progressIndeterminate() const { return !std::isfinite(progress_) || progress_ < 0; }

double HomePageState::progressFraction() const {
  // E.g. 25 gives 0.25; values above 100 are capped at 1.
  return progressIndeterminate() ? 0.0 : std::min(progress_, 100.0) / 100.0;
}

QString HomePageState::updatingText() const {
  return appState_ == AppState::downloading ? QStringLiteral("Downloading data..") : QStringLiteral("Extracting data..");
}

void HomePageState::refresh() {
  if (busy_) {
    return;
  }
  // Invalidating first makes loadData fetch afresh instead of returning cached data.
  updater_->invalidateData();
  loadPending_ = true;
  loadDataResult_.reset();
  runStep([this] { return updater_->loadData(); }, &HomePageState::onLoaded);
  setAppState(AppState::home);
  // Emitted even when the app state was already home, because loadPending_ changed the view.
  emit viewChanged();
}

void HomePageState::onLoaded(const Result<bool>& result) {
  loadPending_ = false;
  loadDataResult_ = result;
  loadedState_ = updater_->state();
  const auto& latest = updater_->latestPackage();
  const auto& local = updater_->localVersion();
  availableVersionText_ = "Available version: " + (latest ? fromUtf8(latest->version.version) : QString());
  localVersionText_ = "Your version: " + (local ? fromUtf8(local->version) : QString());
  changeLog_ = fromUtf8(buildChangeLog(updater_->remoteVersions(), local));
  emit dataChanged();
  // A failure message, or a state still dataNotLoaded, leads to the error view; otherwise
  // appState_ stays home and view picks the page from loadedState_.
  if (result.message) {
    setErrorMessage(fromUtf8(*result.message));
    setAppState(AppState::error);
  } else if (loadedState_ == UpdateState::dataNotLoaded) {
    setAppState(AppState::error);
  }
  emit viewChanged();
  emit loadFinished();
}

void HomePageState::performUpdate() {
  if (busy_ || confirmationOpen_) {
    return;
  }
  confirmationOpen_ = true;
  emit confirmationOpenChanged();
}

void HomePageState::answerConfirmation(bool confirmed) {
  if (!confirmationOpen_) {
    return;
  }
  confirmationOpen_ = false;
  emit confirmationOpenChanged();
  if (!confirmed) {
    setAppState(AppState::home);
    return;
  }
  // Resets the bar so it does not show the previous update's value.
  setProgress(0);
  setAppState(AppState::downloading);
  runStep([this] { return updater_->performUpdate(); }, &HomePageState::onUpdated);
}

void HomePageState::onUpdated(const Result<bool>& result) {
  if (result.value) {
    // busy_ was cleared before this handler ran, so refresh starts the reload at once.
    refresh();
  } else {
    setErrorMessage(updateFailureText(result.message));
    setAppState(AppState::error);
  }
  emit updateFinished();
}

void HomePageState::onDownloadProgress(double percent) {
  // The first extraction report switches from downloading to extracting, so updatingText follows
  // the engine's phase.
  if (appState_ != AppState::downloading) {
    setAppState(AppState::downloading);
  }
  setProgress(percent);
}

void HomePageState::onExtractProgress(double percent) {
  if (appState_ != AppState::extracting) {
    setAppState(AppState::extracting);
  }
  setProgress(percent);
}

void HomePageState::setAppState(AppState state) {
  if (appState_ == state) {
    return;
  }
  appState_ = state;
  emit appStateChanged();
  emit viewChanged();
}

void HomePageState::setProgress(double percent) {
  if (progress_ == percent) {
    return;
  }
  progress_ = percent;
  emit progressChanged();
}

void HomePageState::setErrorMessage(const QString& message) {
  if (errorMessage_ == message) {
    return;
  }
  errorMessage_ = message;
  emit errorMessageChanged();
}

}  // namespace updater
