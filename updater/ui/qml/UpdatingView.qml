import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    spacing: 16
    CircularProgress {
        objectName: "circularProgress"
        Layout.alignment: Qt.AlignHCenter
        visible: !homePage.progressIndeterminate
        value: homePage.progressFraction
    }
    BusyIndicator {
        objectName: "indeterminateProgress"
        Layout.alignment: Qt.AlignHCenter
        visible: homePage.progressIndeterminate
        running: visible
    }
    Label {
        objectName: "updatingText"
        Layout.alignment: Qt.AlignHCenter
        text: homePage.updatingText
    }
}
