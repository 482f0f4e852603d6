import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    spacing: 12
    ErrorIcon {
        objectName: "errorIcon"
        Layout.alignment: Qt.AlignHCenter
    }
    Label {
        objectName: "errorHeading"
        Layout.alignment: Qt.AlignHCenter
        text: "An error is encountered:"
        font.bold: true
    }
    Label {
        objectName: "errorMessageText"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: homePage.errorMessage
    }
    Button {
        objectName: "retryButton"
        Layout.alignment: Qt.AlignHCenter
        text: "Retry"
        onClicked: homePage.refresh()
    }
}
