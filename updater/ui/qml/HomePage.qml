import QtQuick
import QtQuick.Controls

// The body: one view per state of the view-model, and the confirmation dialog.
Item {
    FetchingView {
        objectName: "fetchingView"
        anchors.centerIn: parent
        visible: homePage.view === "fetching" || homePage.view === "connecting"
    }
    UpToDateView {
        objectName: "upToDateView"
        anchors.centerIn: parent
        visible: homePage.view === "upToDate"
    }
    InconsistentView {
        objectName: "inconsistentView"
        anchors.centerIn: parent
        visible: homePage.view === "inconsistent"
    }
    UpdateAvailableView {
        objectName: "updateAvailableView"
        anchors.centerIn: parent
        visible: homePage.view === "updateAvailable"
    }
    UpdatingView {
        objectName: "updatingView"
        anchors.centerIn: parent
        visible: homePage.view === "updating"
    }
    ErrorView {
        objectName: "errorView"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: homePage.view === "error"
    }
    ConfirmDialog {}
}
